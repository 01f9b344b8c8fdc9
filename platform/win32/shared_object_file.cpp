/*
 * Decides whether a library file is fit to load by reading only its headers, and answers with the
 * first reason against it or nullopt. The path is checked, opened and checked again on the
 * descriptor, and the size taken there bounds all later checks. The ELF header is then read once
 * and handed through identification, tables and segments in that order, since each step relies on
 * fields the one before has vetted. Reads go through one positional read loop that the rest of the
 * program can call too.
 */
#include "platform/win32/shared_object_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace win32 {
namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using SectionHeader = ElfW(Shdr);

// The ELF identification the loader of this build accepts.
#if __SIZEOF_POINTER__ == 8
constexpr unsigned char kClass = ELFCLASS64;
#else
constexpr unsigned char kClass = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif
#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr std::uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr std::uint16_t kMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t kMachine = EM_RISCV;
#else
#error "unknown machine: add its ELF machine code"
#endif

class File {
 public:
  // Non-blocking, so a FIFO put in the library's place cannot hang the open.
  explicit File(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after the number had been given
  // to another file.
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int fd() const { return fd_; }

  bool ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const {
    return win32::ReadAt(fd_, buffer, size, offset);
  }

 private:
  int fd_;
};

// True when [offset, offset + count * entrySize) lies within a file of `fileSize` bytes,
// without overflowing on hostile header values.
bool WithinFile(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
                std::uint64_t fileSize) {
  // Must come first: the subtraction below would wrap for an offset past the end. Dividing the
  // room left avoids a product that could overflow. With a 5000-byte file, offset 4096 and 56-byte
  // entries, 904 bytes remain, so 16 entries fit and 17 are refused. An entry size of 0 needs only
  // the offset to be in range.
  if (offset > fileSize) return false;
  if (entrySize != 0 && count > (fileSize - offset) / entrySize) return false;
  return true;
}

std::string Number(std::uint64_t value) {
  return std::to_string(value);
}

// The single-byte e_ident fields come first because class and byte order decide how the wider
// fields after them are laid out; e_type or e_machine would be misread in a file of the other
// kind.
std::optional<std::string> CheckIdentification(const Header& header) {
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not an ELF file";
  if (header.e_ident[EI_CLASS] != kClass)
    return "ELF class " + Number(header.e_ident[EI_CLASS]) + ", this machine uses " +
           Number(kClass);
  if (header.e_ident[EI_DATA] != kByteOrder) return "ELF file of the other byte order";
  if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
    return "unknown ELF version";
  if (header.e_type != ET_DYN)
    return "not a shared object (ELF type " + Number(header.e_type) + ")";
  if (header.e_machine != kMachine)
    return "built for ELF machine " + Number(header.e_machine) + ", this machine is " +
           Number(kMachine);
  return std::nullopt;
}

std::optional<std::string> CheckTables(const Header& header, std::uint64_t fileSize) {
  // PN_XNUM marks a count too large for this field and kept elsewhere; refusing it means e_phnum
  // is the true count from here on.
  if (header.e_phnum == 0 || header.e_phnum == PN_XNUM) return "no usable program header table";
  if (header.e_phentsize != sizeof(ProgramHeader))
    return "program header entries of the wrong size";
  if (!WithinFile(header.e_phoff, header.e_phnum, sizeof(ProgramHeader), fileSize))
    return "program header table beyond the end of the file";
  // An offset of 0 means the file has no section header table, which is no reason to refuse it.
  if (header.e_shoff != 0) {
    if (header.e_shentsize != sizeof(SectionHeader))
      return "section header entries of the wrong size";
    // A count of 0 with a table present means the count sits in the first entry: that entry,
    // at least, must be there.
    const std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : 1;
    if (!WithinFile(header.e_shoff, count, sizeof(SectionHeader), fileSize))
      return "section header table beyond the end of the file";
  }
  return std::nullopt;
}

std::optional<std::string> CheckSegments(const File& file, const Header& header,
                                         std::uint64_t fileSize) {
  bool anyLoadable = false;
  for (std::uint16_t i = 0; i < header.e_phnum; ++i) {
    ProgramHeader segment{};
    // The offset cannot wrap, as CheckTables has already placed the whole table inside the file.
    if (!file.ReadAt(&segment, sizeof segment, header.e_phoff + std::uint64_t{i} * sizeof segment))
      return "unreadable program header " + Number(i);
    if (segment.p_type != PT_LOAD) continue;
    anyLoadable = true;
    // Passed as one entry of p_filesz bytes: with 904 bytes left, 904 gives 904 / 904 = 1 and
    // passes, while 905 gives 0 and is refused.
    if (!WithinFile(segment.p_offset, 1, segment.p_filesz, fileSize))
      return "loadable segment " + Number(i) + " (bytes " + Number(segment.p_offset) + " to " +
             Number(segment.p_offset + segment.p_filesz) + ") beyond the end of the file (" +
             Number(fileSize) + " bytes)";
  }
  if (!anyLoadable) return "no loadable segment";
  return std::nullopt;
}

}  // namespace

bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // A result of 0 is the end of the file before `size` bytes were had, so the buffer may be
    // partly filled on false.
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

std::optional<std::string> RefuseSharedObject(const std::string& path) {
  // stat first: opening a FIFO or device could already have effects.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::string(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  File file(path);
  // Read errno before any other call can overwrite what open left there.
  if (file.fd() < 0) return std::string(std::strerror(errno));
  // The file opened must be the one checked above: a regular file still.
  if (fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) return "not a regular file";
  // This size comes from the fstat of the open descriptor, not the earlier stat, so the bounds
  // belong to the file being read.
  const auto fileSize = static_cast<std::uint64_t>(status.st_size);

  Header header{};
  if (fileSize < sizeof header || !file.ReadAt(&header, sizeof header, 0))
    return "too short for an ELF header (" + Number(fileSize) + " bytes)";
  if (auto refusal = CheckIdentification(header)) return refusal;
  if (auto refusal = CheckTables(header, fileSize)) return refusal;
  return CheckSegments(file, header, fileSize);
}

}  // namespace win32
