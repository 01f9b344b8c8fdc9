// Linked into the SDL suites under the sanitizers only. The GL driver that SDL opens for its
// renderer keeps allocations past its unloading, where no suppression can name it, so leak
// reports are off for these suites; every other sanitizer check stays on.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
