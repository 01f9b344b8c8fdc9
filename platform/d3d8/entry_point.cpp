// The loadable library's one export. Kept apart from the program-side loader, which declares
// a C++ function of the same name.
#include "platform/d3d8/runtime.h"

extern "C" __attribute__((visibility("default"))) IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  return swd3d::CreateRoot(sdkVersion);
}
