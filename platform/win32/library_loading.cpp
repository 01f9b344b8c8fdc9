#include "platform/win32/library_loading.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <climits>

namespace win32 {
namespace {

constexpr std::string_view kDllSuffix = ".dll";

bool EndsWithDllSuffix(std::string_view name) {
  if (name.size() < kDllSuffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - kDllSuffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kDllSuffix[i]) return false;
  }
  return true;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

void* OpenWithFlags(const std::string& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// The loader reports where it found a library; a relative path there means a relative (or
// empty) LD_LIBRARY_PATH entry made it search the current directory.
bool FoundThroughRelativePath(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return true;
  return map->l_name[0] != '/';
}

}  // namespace

std::optional<std::string> SharedLibraryFileName(std::string_view name) {
  if (name.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  if (EndsWithDllSuffix(name)) name.remove_suffix(kDllSuffix.size());
  if (name.empty()) return std::nullopt;
  return "lib" + LowerCase(name) + ".so";
}

std::string ProgramDirectory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string_view executable(path, static_cast<std::size_t>(length));
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(executable.substr(0, slash == 0 ? 1 : slash));
}

void* OpenRuntimeLibrary(const std::string& fileName) {
  const std::string directory = ProgramDirectory();
  if (!directory.empty()) {
    const std::string separator = directory.back() == '/' ? "" : "/";
    if (void* handle = OpenWithFlags(directory + separator + fileName)) return handle;
  }
  // A bare file name makes the loader search its own path (LD_LIBRARY_PATH, runpath, cache,
  // default directories), which by itself never includes the current directory.
  void* handle = OpenWithFlags(fileName);
  if (handle && FoundThroughRelativePath(handle)) {
    dlclose(handle);
    return nullptr;
  }
  return handle;
}

}  // namespace win32
