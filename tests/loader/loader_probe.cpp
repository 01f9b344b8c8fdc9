// A library the loader tests place where the program must or must not find it. Its constructor
// runs as soon as the loader opens it and leaves a marker file, so a test can tell whether the
// file was ever opened, not only whether the load was reported.
#include <cstdio>
#include <cstdlib>

namespace {
__attribute__((constructor)) void LeaveMarker() {
  const char* marker = std::getenv("LOADER_PROBE_MARKER");
  if (!marker) return;
  if (std::FILE* file = std::fopen(marker, "a")) {
    std::fputs("opened\n", file);
    std::fclose(file);
  }
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int LoaderProbeAnswer() {
  return 42;
}
