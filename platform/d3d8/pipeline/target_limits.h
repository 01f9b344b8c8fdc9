// The largest render target side, shared by device creation (which refuses larger back
// buffers), the pipeline (which draws into nothing larger) and presentation.
#pragma once

namespace swd3d {

// With the guard band every snapped coordinate then stays under 2^15 pixels, so edge functions
// fit 64-bit integers with room; a target's pixel count (2^26) and its size in bytes (2^28)
// also fit a 32-bit int.
constexpr int kMaxTargetSize = 8192;

}  // namespace swd3d
