// Loading of the program's runtime libraries by their platform names ("D3d8.dll"), from the
// program's own directory or the system loader path, never from the current directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// The shared library file the build produces for a library name: a trailing ".dll" (any case)
// stripped, lower-cased, "lib" + name + ".so". Names that carry a directory (a slash or
// backslash) or are empty are refused, so a load never resolves against the current directory.
std::optional<std::string> SharedLibraryFileName(std::string_view name);

// The directory of the running executable, symbolic links resolved; empty if unknown.
std::string ProgramDirectory();

// dlopen of `fileName` from the program's directory, then from the loader path. Returns the
// dlopen handle or nullptr. A match that the loader found through a relative search path entry
// (which resolves against the current directory) is refused.
void* OpenRuntimeLibrary(const std::string& fileName);

}  // namespace win32
