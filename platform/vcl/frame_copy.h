// Copying a finished frame into memory another process reads next (the window surface): with
// stores that bypass the cache, which leave no lines for that process to take back from this
// core and none of the renderer's evicted. About half the time of a cached copy at 400 x 400.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vcl {

// Copies `height` rows of `width` pixels from the packed `pixels` into `destination`, whose
// rows start `pitchBytes` apart; bytes between the rows stay as they are. `destination` is
// 4-byte aligned. The stores are visible to any other reader once this returns.
void CopyFrameRows(void* destination, std::ptrdiff_t pitchBytes, const std::uint32_t* pixels,
                   int width, int height);

}  // namespace vcl
