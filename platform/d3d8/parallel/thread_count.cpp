/*
 * Derives a thread count from an environment override or else from cores and pixels.
 */
#include "platform/d3d8/parallel/thread_count.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace swd3d {

int ChooseThreadCount(const char* forced, unsigned cores, long pixels) {
  if (forced != nullptr && *forced != '\0') {
    char* end = nullptr;
    const long value = std::strtol(forced, &end, 10);
    // The whole string must parse: "8x" and "0" fall through to the default, "1000" gives 256.
    if (*end == '\0' && value >= 1)
      return static_cast<int>(std::min<long>(value, kMaxForcedThreads));
  }
  // Also catches 0, which hardware_concurrency returns when the count is unknown.
  if (cores <= kCoresLeftFree) return 1;
  const long free = static_cast<long>(cores) - kCoresLeftFree;
  const long bySize = std::max<long>(1, pixels / kPixelsPerThread);
  // Eight cores at 400 x 400 give min(7, 16, 16) = 7.
  return static_cast<int>(std::min<long>({free, kDefaultThreadCap, bySize}));
}

int DeviceThreadCount(int width, int height) {
  return ChooseThreadCount(std::getenv("LITROOM_THREADS"), std::thread::hardware_concurrency(),
                           static_cast<long>(width) * height);
}

}  // namespace swd3d
