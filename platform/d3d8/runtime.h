// The runtime's creation entry for code linked against it directly (tests, benchmarks); the
// loadable library exports the same under the name "Direct3DCreate8".
#pragma once

#include "device/d3d8.h"
#include "platform/d3d8/live_objects.h"

namespace swd3d {

// A new root object for SDK versions 120 and 220; nullptr for any other version.
IDirect3D8* CreateRoot(UINT sdkVersion);

}  // namespace swd3d
