// The device's thread count: a forced count wins whatever the cores and size, else the cores up
// to the cap and to one thread per so many pixels, and a machine that reports no cores (or has
// one) draws on one thread.
#include "platform/d3d8/parallel/thread_count.h"

#include <gtest/gtest.h>

namespace swd3d {
namespace {

struct CountCase {
  const char* forced;
  unsigned cores;
  long pixels;
  int expected;
};

constexpr long kLarge = 1920L * 1080;

TEST(ThreadCount, ForcedCountOrCoresUpToTheCap) {
  const CountCase cases[] = {
      {nullptr, 1, kLarge, 1},
      {nullptr, 0, kLarge, 1},
      {nullptr, 6, kLarge, 6},
      {nullptr, 64, kLarge * 4, kDefaultThreadCap},
      // Small back buffers take fewer threads than there are cores.
      {nullptr, 15, 200L * 200, 4},
      {nullptr, 15, 2 * kPixelsPerThread, 2},
      {nullptr, 15, kPixelsPerThread - 1, 1},
      {nullptr, 15, 1, 1},
      {nullptr, 15, 400L * 400, 15},
      {nullptr, 15, 800L * 800, 15},
      {"1", 15, kLarge, 1},
      {"3", 1, 1, 3},
      {"40", 4, kLarge, 40},
      {"100000", 4, kLarge, kMaxForcedThreads},
      // Not a whole number from 1 up: the default stands.
      {"", 6, kLarge, 6},
      {"0", 6, kLarge, 6},
      {"-2", 6, kLarge, 6},
      {"4x", 6, kLarge, 6},
      {"many", 6, kLarge, 6},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(ChooseThreadCount(c.forced, c.cores, c.pixels), c.expected)
        << (c.forced != nullptr ? c.forced : "(unset)") << ", " << c.cores << " cores, " << c.pixels
        << " pixels";
  }
}

}  // namespace
}  // namespace swd3d
