// Loads one library by its platform name through the program's loading rule and prints each
// file tried with its outcome ("path: reason", or "path: loaded"). The loader path is read at
// process start, so tests run this program once per LD_LIBRARY_PATH they try.
// Exits 0 when the library loaded and its probe export answers, 1 when nothing loaded.
#include <dlfcn.h>

#include <cstdio>

#include "platform/win32/library_loading.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: load_host LIBRARY.dll\n", stderr);
    return 2;
  }
  const auto fileName = win32::SharedLibraryFileName(argv[1]);
  if (!fileName) return 2;
  const win32::LibraryLoad load = win32::OpenLibrary(*fileName);
  std::fputs(win32::DescribeAttempts(load.attempts).c_str(), stdout);
  if (!load.handle) return 1;
  auto answer = reinterpret_cast<int (*)()>(dlsym(load.handle, "LoaderProbeAnswer"));
  const int status = answer && answer() == 42 ? 0 : 3;
  dlclose(load.handle);
  return status;
}
