// The one adapter's desktop mode. The runtime knows no display of its own (windows come from the
// program), so it reports a fixed, plausible desktop.
#pragma once

#include "device/d3d8types.h"

namespace swd3d {

constexpr D3DDISPLAYMODE kDesktopMode = {1024, 768, 60, D3DFMT_X8R8G8B8};

}  // namespace swd3d
