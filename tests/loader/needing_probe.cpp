// A library that needs the marker probe: opening it would make the loader search for that.
extern "C" int LoaderProbeAnswer();

extern "C" __attribute__((visibility("default"))) int NeedingProbeAnswer() {
  return LoaderProbeAnswer();
}
