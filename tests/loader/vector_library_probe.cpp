// A stand-in for the runtime's vector library (libhwy.so.1), planted where the system loader
// would find it through LD_LIBRARY_PATH. Its constructor leaves a line in a marker file
// saying whether the runtime library was already open when it was loaded; its functions
// forward to the real library, so a program that takes it runs on as usual.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hwy {
class ChosenTarget;
__attribute__((visibility("default"))) std::int64_t SupportedTargets();
__attribute__((visibility("default"))) ChosenTarget& GetChosenTarget();
}  // namespace hwy

namespace {

int NoteRuntime(dl_phdr_info* info, std::size_t, void* found) {
  const char* name = info->dlpi_name;
  const std::size_t length = std::strlen(name);
  constexpr char kRuntime[] = "/libd3d8.so";
  if (length >= sizeof kRuntime - 1 &&
      std::strcmp(name + length - (sizeof kRuntime - 1), kRuntime) == 0)
    *static_cast<bool*>(found) = true;
  return 0;
}

__attribute__((constructor)) void LeaveMarker() {
  const char* marker = std::getenv("LOADER_PROBE_MARKER");
  if (!marker) return;
  bool runtimeOpen = false;
  dl_iterate_phdr(NoteRuntime, &runtimeOpen);
  if (std::FILE* file = std::fopen(marker, "a")) {
    std::fputs(
        runtimeOpen ? "loaded while the runtime was opened\n" : "loaded before the runtime\n",
        file);
    std::fclose(file);
  }
}

void* Real() {
  static void* const library = dlopen(REAL_VECTOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "vector library probe: %s\n", dlerror());
    std::abort();
  }
  return library;
}

template <typename Function>
Function Forward(const char* name) {
  void* const address = dlsym(Real(), name);
  if (!address) std::abort();
  return reinterpret_cast<Function>(address);
}

}  // namespace

std::int64_t hwy::SupportedTargets() {
  static const auto real = Forward<std::int64_t (*)()>("_ZN3hwy16SupportedTargetsEv");
  return real();
}

hwy::ChosenTarget& hwy::GetChosenTarget() {
  static const auto real = Forward<ChosenTarget& (*)()>("_ZN3hwy15GetChosenTargetEv");
  return real();
}
