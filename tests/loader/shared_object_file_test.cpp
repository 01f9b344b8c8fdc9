// The check a library file passes before the loader maps it, over copies of the real runtime
// library: whole, cut short, patched to another machine or kind, and things that are no file.
#include "platform/win32/shared_object_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

// A file that cannot be opened gives an empty result and no error; the size assertion in SetUp is
// what catches that.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Any earlier content is replaced, and empty bytes still create a file. The stream closes on
// return, so the data is written out before the check opens the path.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The reference points into the buffer, so assigning to a field patches the bytes. It needs a
// buffer of at least one whole header and is invalid once the buffer is resized.
ElfW(Ehdr) & HeaderOf(Bytes& bytes) {
  return *reinterpret_cast<ElfW(Ehdr)*>(bytes.data());
}

// The position comes from the buffer's own e_phoff, so call this before patching that field. With
// e_phoff 64 and entries of 56 bytes, index 2 lies at 64 + 112 = 176.
ElfW(Phdr) & ProgramHeader(Bytes& bytes, std::size_t index) {
  return *reinterpret_cast<ElfW(Phdr)*>(bytes.data() + HeaderOf(bytes).e_phoff +
                                        index * sizeof(ElfW(Phdr)));
}

// Index of the loadable segment whose file bytes end last.
std::size_t LastLoadableSegment(Bytes& bytes) {
  std::size_t last = 0;
  std::uint64_t lastEnd = 0;
  for (std::size_t i = 0; i < HeaderOf(bytes).e_phnum; ++i) {
    const auto& segment = ProgramHeader(bytes, i);
    // The end in the file decides, not the place in the table: ends of 4096, 20480 and 12288 pick
    // the second segment. Without a loadable segment the result stays 0.
    if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > lastEnd) {
      last = i;
      lastEnd = segment.p_offset + segment.p_filesz;
    }
  }
  return last;
}

// The parameter is a copy, so the caller's bytes keep their length. A size above the current one
// would pad with zeros, so the fixed cuts need a library longer than 4096 bytes.
Bytes Truncated(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// A machine this build never runs on.
constexpr std::uint16_t kOtherMachine = sizeof(void*) == 8 ? EM_386 : EM_X86_64;

struct FileCase {
  // It becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Puts the case at `path`, given the intact library's bytes.
  std::function<void(const fs::path& path, const Bytes& library)> make;
  // A part of the refusal, or nullopt when the file is to be accepted.
  std::optional<std::string> refusal;
};

void PrintTo(const FileCase& c, std::ostream* out) {
  *out << c.name;
}

// Turns a change of bytes into a maker of files. The change receives its own copy, so it may patch
// or shorten it freely.
auto Bytes_(std::function<Bytes(Bytes)> change) {
  return [change](const fs::path& path, const Bytes& library) { WriteFile(path, change(library)); };
}

// A refusal text is matched as a part of the message. The plain cuts name only the common ending,
// so they pass whichever table or segment is found past the end first.
const FileCase kCases[] = {
    {"intact", Bytes_([](Bytes b) { return b; }), std::nullopt},
    {"cut_to_1000_bytes", Bytes_([](Bytes b) { return Truncated(b, 1000); }),
     "beyond the end of the file"},
    {"cut_to_4096_bytes", Bytes_([](Bytes b) { return Truncated(b, 4096); }),
     "beyond the end of the file"},
    {"cut_to_half", Bytes_([](Bytes b) { return Truncated(b, b.size() / 2); }),
     "beyond the end of the file"},
    {"last_byte_missing", Bytes_([](Bytes b) { return Truncated(b, b.size() - 1); }),
     "section header table beyond the end of the file"},
    {"empty", Bytes_([](Bytes) { return Bytes{}; }), "too short for an ELF header"},
    {"shorter_than_a_header", Bytes_([](Bytes b) { return Truncated(b, 20); }),
     "too short for an ELF header"},
    // Without a section table, the segment check alone must catch the cut.
    {"last_segment_one_byte_short", Bytes_([](Bytes b) {
       HeaderOf(b).e_shoff = 0;
       HeaderOf(b).e_shnum = 0;
       const auto& last = ProgramHeader(b, LastLoadableSegment(b));
       // The last segment's final byte is cut off: offset 12288 with 1280 bytes in the file leaves
       // 13567 of the 13568 needed. Truncated works on a copy of b, so the reference into b stays
       // valid while the size is computed.
       return Truncated(b, last.p_offset + last.p_filesz - 1);
     }),
     "loadable segment"},
    {"segment_offset_overflows", Bytes_([](Bytes b) {
       // In 64 bits this is 2^64 - 17, so adding a file size of 1280 wraps round to 1263, which
       // looks well inside the file. A bound check that simply adds the two would accept it.
       ProgramHeader(b, LastLoadableSegment(b)).p_offset = ~std::uint64_t{0} - 16;
       return b;
     }),
     "loadable segment"},
    {"segment_size_overflows", Bytes_([](Bytes b) {
       // The same wrap from the other side: offset 12288 plus this size comes out as 12271.
       ProgramHeader(b, LastLoadableSegment(b)).p_filesz = ~std::uint64_t{0} - 16;
       return b;
     }),
     "loadable segment"},
    {"program_headers_past_the_end", Bytes_([](Bytes b) {
       // The table starts inside the file, with 8 bytes left, so checking only its start would not
       // be enough.
       HeaderOf(b).e_phoff = b.size() - 8;
       return b;
     }),
     "program header table beyond the end of the file"},
    // The table's last byte one past the end, for an off-by-one in the bound.
    {"program_headers_one_byte_past_the_end", Bytes_([](Bytes b) {
       // With 10000 bytes and 9 entries of 56, the table starts at 10000 - 504 + 1 = 9497 and ends
       // at 10001.
       HeaderOf(b).e_phoff = b.size() - HeaderOf(b).e_phnum * sizeof(ElfW(Phdr)) + 1;
       return b;
     }),
     "program header table beyond the end of the file"},
    {"program_header_entry_size", Bytes_([](Bytes b) {
       HeaderOf(b).e_phentsize = 32;
       return b;
     }),
     "program header entries of the wrong size"},
    {"section_headers_past_the_end", Bytes_([](Bytes b) {
       HeaderOf(b).e_shoff = b.size() - 8;
       return b;
     }),
     "section header table beyond the end of the file"},
    {"not_elf", Bytes_([](Bytes b) {
       // Only the first ten bytes change and the length stays, so the refusal has to come from the
       // content.
       std::memcpy(b.data(), "#!/bin/sh\n", 10);
       return b;
     }),
     "not an ELF file"},
    {"other_class", Bytes_([](Bytes b) {
       HeaderOf(b).e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
       return b;
     }),
     "ELF class"},
    {"other_byte_order", Bytes_([](Bytes b) {
       // The two constants are 1 and 2, so taking the current value from their sum of 3 gives the
       // other one.
       HeaderOf(b).e_ident[EI_DATA] = ELFDATA2MSB + ELFDATA2LSB - HeaderOf(b).e_ident[EI_DATA];
       return b;
     }),
     "other byte order"},
    {"other_machine", Bytes_([](Bytes b) {
       HeaderOf(b).e_machine = kOtherMachine;
       return b;
     }),
     "built for ELF machine " + std::to_string(kOtherMachine)},
    {"executable", Bytes_([](Bytes b) {
       HeaderOf(b).e_type = ET_EXEC;
       return b;
     }),
     "not a shared object"},
    {"relocatable_object", Bytes_([](Bytes b) {
       HeaderOf(b).e_type = ET_REL;
       return b;
     }),
     "not a shared object"},
    {"missing", [](const fs::path&, const Bytes&) {}, "No such file or directory"},
    {"directory", [](const fs::path& path, const Bytes&) { fs::create_directory(path); },
     "not a regular file"},
    // Opening a FIFO for reading would wait for a writer.
    {"fifo", [](const fs::path& path, const Bytes&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
     "not a regular file"},
    {"device", [](const fs::path& path, const Bytes&) { fs::create_symlink("/dev/zero", path); },
     "not a regular file"},
    {"symlink_to_the_library",
     [](const fs::path& path, const Bytes& library) {
       // The target sits beside the link in the scratch directory, so TearDown removes both. The
       // verdict must be about the target, not the link.
       WriteFile(path.string() + ".target", library);
       fs::create_symlink(path.string() + ".target", path);
     },
     std::nullopt},
    {"symlink_to_a_cut_library",
     [](const fs::path& path, const Bytes& library) {
       WriteFile(path.string() + ".target", Truncated(library, 4096));
       fs::create_symlink(path.string() + ".target", path);
     },
     "beyond the end of the file"},
    {"dangling_symlink",
     [](const fs::path& path, const Bytes&) { fs::create_symlink(path.string() + ".gone", path); },
     "No such file or directory"},
};

class SharedObjectFile : public ::testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/shared-object-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    library_ = ReadFile(RUNTIME_LIBRARY_PATH);
    // Cases patch header fields through HeaderOf without a length check, so a whole header must be
    // there first.
    ASSERT_GT(library_.size(), sizeof(ElfW(Ehdr)));
  }
  void TearDown() override { fs::remove_all(directory_); }

  fs::path directory_;
  Bytes library_;
};

TEST_P(SharedObjectFile, IsAcceptedOrRefusedBeforeMapping) {
  const fs::path path = directory_ / "libd3d8.so";
  GetParam().make(path, library_);
  const std::optional<std::string> refusal = win32::RefuseSharedObject(path);
  if (!GetParam().refusal) {
    EXPECT_EQ(refusal, std::nullopt);
    // What the check accepts, the loader loads.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Binding every symbol at once makes an unresolved one fail here and not at a later call.
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "Direct3DCreate8"), nullptr);
    dlclose(handle);
  } else {
    // This has to be a fatal assertion, as the next line dereferences the refusal.
    ASSERT_TRUE(refusal.has_value()) << "accepted";
    EXPECT_NE(refusal->find(*GetParam().refusal), std::string::npos) << *refusal;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SharedObjectFile, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
