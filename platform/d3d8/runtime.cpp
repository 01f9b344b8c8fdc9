/*
 * Makes the root object for an accepted SDK version; running out of memory also gives nullptr.
 */
#include "platform/d3d8/runtime.h"

#include <new>

#include "platform/d3d8/root.h"

namespace swd3d {

IDirect3D8* CreateRoot(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION && sdkVersion != D3D_SDK_VERSION_81) return nullptr;
  return new (std::nothrow) Root;
}

}  // namespace swd3d
