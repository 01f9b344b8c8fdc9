// A library the loader tests place where the program must not look for it.
extern "C" __attribute__((visibility("default"))) int LoaderProbeAnswer() {
  return 42;
}
