// A runtime library whose entry point yields no root object, as a runtime that cannot start.
extern "C" __attribute__((visibility("default"))) void* Direct3DCreate8(unsigned) {
  return nullptr;
}
