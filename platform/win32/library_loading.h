// Loading of the program's runtime libraries by their platform names ("D3d8.dll"). The file is
// chosen before anything is opened: only absolute paths are tried, so nothing in the current
// directory is ever loaded, and each candidate is checked before the loader maps it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The shared library file the build produces for a library name: a trailing ".dll" (any case)
// stripped, lower-cased, "lib" + name + ".so". Names that carry a directory (a slash or
// backslash) or are empty are refused: the search below decides the directory.
std::optional<std::string> SharedLibraryFileName(std::string_view name);

// The directory of the running executable, symbolic links resolved; empty if unknown.
std::string ProgramDirectory();

// Where an installed program's runtime libraries live, relative to its directory: the program
// in <prefix>/bin, the libraries in <prefix>/lib/litroom.
constexpr std::string_view kInstalledLibraryDirectory = "../lib/litroom";

// The directories searched, in order: the program's own, the installed location beside it,
// then the absolute entries of the dynamic loader's search path (LD_LIBRARY_PATH, then the
// system's library directories). Relative and empty entries name the current directory and
// are left out. No directory appears twice.
std::vector<std::string> LibrarySearchDirectories();

// One file tried, and why it was not loaded (empty when it was).
struct LoadAttempt {
  std::string path;
  std::string failure;
};

struct LibraryLoad {
  void* handle = nullptr;  // from dlopen; nullptr when no candidate loaded
  std::vector<LoadAttempt> attempts;
};

// Tries `fileName` in each search directory in turn: a file that fails the shared object
// check is refused unopened, as is one that needs a library the program has not loaded (the
// loader would search for it, relative LD_LIBRARY_PATH entries included); one that passes goes
// to dlopen by its absolute path, and the loader finds everything it needs already loaded.
// Stops at the first that loads.
LibraryLoad OpenLibrary(const std::string& fileName);

// The attempts as indented lines of "path: reason" (or "path: loaded"), for a report to a user.
std::string DescribeAttempts(const std::vector<LoadAttempt>& attempts);

}  // namespace win32
