// A stand-in for the runtime's vector library (libhwy.so.1), planted where the system loader
// would find it through LD_LIBRARY_PATH. Its constructor leaves a line in a marker file
// saying whether the runtime library was already open when it was loaded, and the first call
// made with the runtime open leaves another; its functions forward to the real library, so a
// program that takes it runs on as usual.
#include <dlfcn.h>
#include <link.h>

#include <atomic>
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

bool RuntimeOpen() {
  bool open = false;
  dl_iterate_phdr(NoteRuntime, &open);
  return open;
}

void Mark(const char* line) {
  const char* marker = std::getenv("LOADER_PROBE_MARKER");
  if (!marker) return;
  if (std::FILE* file = std::fopen(marker, "a")) {
    std::fputs(line, file);
    std::fclose(file);
  }
}

__attribute__((constructor)) void LeaveMarker() {
  Mark(RuntimeOpen() ? "loaded while the runtime was opened\n" : "loaded before the runtime\n");
}

// Calls come from several threads; the line is left once.
std::atomic<bool> calledWithRuntime{false};
void NoteCall() {
  if (!calledWithRuntime.load() && RuntimeOpen() && !calledWithRuntime.exchange(true))
    Mark("called with the runtime open\n");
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
  NoteCall();
  static const auto real = Forward<std::int64_t (*)()>("_ZN3hwy16SupportedTargetsEv");
  return real();
}

hwy::ChosenTarget& hwy::GetChosenTarget() {
  NoteCall();
  static const auto real = Forward<ChosenTarget& (*)()>("_ZN3hwy15GetChosenTargetEv");
  return real();
}
