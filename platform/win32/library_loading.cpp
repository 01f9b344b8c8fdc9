#include "platform/win32/library_loading.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "platform/win32/shared_object_file.h"

namespace win32 {
namespace {

constexpr std::string_view kDllSuffix = ".dll";

bool EndsWithDllSuffix(std::string_view name) {
  if (name.size() < kDllSuffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - kDllSuffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    // Without the cast, a byte above 127 could reach tolower as a negative value, which is
    // undefined.
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kDllSuffix[i]) return false;
  }
  return true;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// Stops at one character so that the root directory "/" does not become empty.
std::string WithoutTrailingSlashes(std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

std::string Join(const std::string& directory, const std::string& fileName) {
  return directory == "/" ? "/" + fileName : directory + "/" + fileName;
}

// The loader's own search path for libraries the program opens, as the loader expanded it
// (LD_LIBRARY_PATH with its $ORIGIN-style names, ignored for privileged programs, then the
// system directories).
std::vector<std::string> LoaderSearchPath() {
  std::vector<std::string> directories;
  void* self = dlopen(nullptr, RTLD_NOW);
  if (!self) return directories;
  Dl_serinfo size{};
  if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
    // Dl_serinfo ends in a flexible array and the strings follow it: allocate as the loader
    // says, aligned for the struct.
    const std::size_t words = (size.dls_size + sizeof(Dl_serinfo) - 1) / sizeof(Dl_serinfo);
    // Rounded up to whole structs, so the block is never smaller than dls_size; it may be freed on
    // leaving this scope because the directory names are copied into strings first.
    auto storage = std::make_unique<Dl_serinfo[]>(words);
    Dl_serinfo* info = storage.get();
    // RTLD_DI_SERINFO reads these two fields to learn how much room it has, so they must be set
    // before the second dlinfo call.
    info->dls_size = size.dls_size;
    info->dls_cnt = size.dls_cnt;
    if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned i = 0; i < info->dls_cnt; ++i)
        directories.emplace_back(info->dls_serpath[i].dls_name);
    }
  }
  dlclose(self);
  return directories;
}

// The libraries a shared object file names as needed (DT_NEEDED), or nothing when its dynamic
// section cannot be read. The file has passed the shared object check, so its headers are
// those of this machine and lie within it.
std::optional<std::vector<std::string>> NeededLibraries(const std::string& path) {
  struct Descriptor {
    int fd;
    ~Descriptor() {
      if (fd >= 0) close(fd);
    }
  } const file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  const int fd = file.fd;
  if (fd < 0) return std::nullopt;
  ElfW(Ehdr) header{};
  if (!ReadAt(fd, &header, sizeof header, 0) || header.e_phentsize != sizeof(ElfW(Phdr)))
    return std::nullopt;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff))
    return std::nullopt;
  std::vector<ElfW(Dyn)> dynamic;
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type != PT_DYNAMIC) continue;
    dynamic.resize(segment.p_filesz / sizeof(ElfW(Dyn)));
    if (!ReadAt(fd, dynamic.data(), dynamic.size() * sizeof(ElfW(Dyn)), segment.p_offset))
      return std::nullopt;
  }
  std::uint64_t strings = 0, stringsSize = 0;
  bool stringsFound = false;
  for (const ElfW(Dyn) & entry : dynamic) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_STRTAB) {
      strings = entry.d_un.d_ptr;
      stringsFound = true;
    }
    if (entry.d_tag == DT_STRSZ) stringsSize = entry.d_un.d_val;
  }
  std::vector<std::string> needed;
  if (!stringsFound) return dynamic.empty() ? std::optional(needed) : std::nullopt;
  // The string table's address, as a place in the file: through the segment that maps it.
  std::optional<std::uint64_t> stringsOffset;
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_LOAD && strings >= segment.p_vaddr &&
        strings - segment.p_vaddr < segment.p_filesz)
      stringsOffset = segment.p_offset + (strings - segment.p_vaddr);
  }
  if (!stringsOffset || stringsSize == 0 || stringsSize > (1U << 24)) return std::nullopt;
  std::string table(stringsSize, '\0');
  if (!ReadAt(fd, table.data(), table.size(), *stringsOffset)) return std::nullopt;
  for (const ElfW(Dyn) & entry : dynamic) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag != DT_NEEDED) continue;
    if (entry.d_un.d_val >= table.size()) return std::nullopt;
    needed.emplace_back(table.c_str() + entry.d_un.d_val);
  }
  return needed;
}

// The file names of the objects loaded in this process, by which a needed library is found
// among them (a library is loaded from a file named as it is needed).
std::set<std::string> LoadedFileNames() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* found) {
        const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        const std::size_t slash = path.rfind('/');
        static_cast<std::set<std::string>*>(found)->emplace(
            slash == std::string_view::npos ? path : path.substr(slash + 1));
        return 0;
      },
      &names);
  return names;
}

// Why the loader must not open `path`: a library it needs that the program has not loaded,
// which the loader would search for along LD_LIBRARY_PATH, relative entries included.
std::optional<std::string> UnloadedDependency(const std::string& path) {
  const std::optional<std::vector<std::string>> needed = NeededLibraries(path);
  if (!needed) return "its list of needed libraries could not be read";
  const std::set<std::string> loaded = LoadedFileNames();
  for (const std::string& name : *needed) {
    if (!loaded.contains(name)) return "needs " + name + ", which the program has not loaded";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SharedLibraryFileName(std::string_view name) {
  if (name.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  if (EndsWithDllSuffix(name)) name.remove_suffix(kDllSuffix.size());
  // Tested after the suffix is removed, so a bare ".dll" is refused as well; "D3d8.dll" goes on as
  // "D3d8" and gives "libd3d8.so".
  if (name.empty()) return std::nullopt;
  return "lib" + LowerCase(name) + ".so";
}

std::string ProgramDirectory() {
  char path[PATH_MAX];
  // readlink writes no terminating null, so the returned length alone marks the end of the path.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string_view executable(path, static_cast<std::size_t>(length));
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string_view::npos) return {};
  // For a program directly in the root, such as "/app", the slash itself is kept and the result is
  // "/".
  return std::string(executable.substr(0, slash == 0 ? 1 : slash));
}

std::vector<std::string> LibrarySearchDirectories() {
  std::vector<std::string> candidates;
  if (const std::string program = ProgramDirectory(); !program.empty()) {
    candidates.push_back(program);
    candidates.push_back(Join(program, std::string(kInstalledLibraryDirectory)));
  }
  for (std::string& entry : LoaderSearchPath()) candidates.push_back(std::move(entry));

  std::vector<std::string> directories;
  for (std::string& candidate : candidates) {
    // Anything not absolute resolves against the current directory.
    if (candidate.empty() || candidate.front() != '/') continue;
    // Trimmed before the comparison, so "/usr/lib/" and "/usr/lib" count as one directory; the
    // first occurrence keeps its place in the order.
    candidate = WithoutTrailingSlashes(std::move(candidate));
    if (std::find(directories.begin(), directories.end(), candidate) == directories.end())
      directories.push_back(std::move(candidate));
  }
  return directories;
}

LibraryLoad OpenLibrary(const std::string& fileName) {
  LibraryLoad load;
  for (const std::string& directory : LibrarySearchDirectories()) {
    LoadAttempt attempt{Join(directory, fileName), {}};
    if (std::optional<std::string> refusal = RefuseSharedObject(attempt.path)) {
      attempt.failure = std::move(*refusal);
    } else if (std::optional<std::string> missing = UnloadedDependency(attempt.path)) {
      attempt.failure = std::move(*missing);
    } else {
      load.handle = dlopen(attempt.path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!load.handle) {
        // The loader's own words, less the path it repeats at their start.
        const char* error = dlerror();
        attempt.failure = error ? error : "the loader refused it";
        if (attempt.failure.starts_with(attempt.path + ": "))
          attempt.failure.erase(0, attempt.path.size() + 2);
      }
    }
    load.attempts.push_back(std::move(attempt));
    if (load.handle) break;
  }
  return load;
}

std::string DescribeAttempts(const std::vector<LoadAttempt>& attempts) {
  std::string text;
  for (const LoadAttempt& attempt : attempts)
    text +=
        "  " + attempt.path + ": " + (attempt.failure.empty() ? "loaded" : attempt.failure) + "\n";
  return text;
}

}  // namespace win32
