// A library that is a sound file but does not link: it names a function nothing defines, so
// the loader itself refuses it (with its own words) when it binds every symbol at load.
extern "C" int NotDefinedAnywhere();

extern "C" __attribute__((visibility("default"))) int Direct3DCreate8() {
  return NotDefinedAnywhere();
}
