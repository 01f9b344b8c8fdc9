// The device's render-state table and its published defaults.
#pragma once

#include <array>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/pipeline.h"

namespace swd3d {

using RenderStateTable = std::array<DWORD, kRenderStateCount>;

// Every state the pipeline reads at its published default; the rest 0. Depth testing starts on
// exactly when the device was made with a depth buffer.
RenderStateTable DefaultRenderStates(bool depthBuffer);

}  // namespace swd3d
