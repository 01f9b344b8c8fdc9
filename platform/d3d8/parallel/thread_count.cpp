#include "platform/d3d8/parallel/thread_count.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace swd3d {

int ChooseThreadCount(const char* forced, unsigned cores) {
  if (forced != nullptr && *forced != '\0') {
    char* end = nullptr;
    const long value = std::strtol(forced, &end, 10);
    if (*end == '\0' && value >= 1)
      return static_cast<int>(std::min<long>(value, kMaxForcedThreads));
  }
  if (cores == 0) return 1;
  return static_cast<int>(std::min<unsigned>(cores, kDefaultThreadCap));
}

int DeviceThreadCount() {
  return ChooseThreadCount(std::getenv("LITROOM_THREADS"), std::thread::hardware_concurrency());
}

}  // namespace swd3d
