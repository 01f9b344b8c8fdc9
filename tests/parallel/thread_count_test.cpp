// The device's thread count: a forced count wins whatever the cores and size, else the cores but
// one up to the cap and to one thread per so many pixels, and a machine that reports no cores
// (or has one or two) draws on one thread.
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
      {nullptr, 2, kLarge, 1},
      {nullptr, 3, kLarge, 2},
      {nullptr, 6, kLarge, 5},
      {nullptr, 17, kLarge, kDefaultThreadCap},
      {nullptr, 64, kLarge * 4, kDefaultThreadCap},
      // Small back buffers take fewer threads than there are cores.
      {nullptr, 15, 200L * 200, 4},
      {nullptr, 15, 2 * kPixelsPerThread, 2},
      {nullptr, 15, kPixelsPerThread - 1, 1},
      {nullptr, 15, 1, 1},
      {nullptr, 15, 400L * 400, 14},
      {nullptr, 15, 800L * 800, 14},
      {"1", 15, kLarge, 1},
      {"3", 1, 1, 3},
      {"40", 4, kLarge, 40},
      {"100000", 4, kLarge, kMaxForcedThreads},
      // Not a whole number from 1 up: the default stands.
      {"", 6, kLarge, 5},
      {"0", 6, kLarge, 5},
      {"-2", 6, kLarge, 5},
      {"4x", 6, kLarge, 5},
      {"many", 6, kLarge, 5},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(ChooseThreadCount(c.forced, c.cores, c.pixels), c.expected)
        << (c.forced != nullptr ? c.forced : "(unset)") << ", " << c.cores << " cores, " << c.pixels
        << " pixels";
  }
}

}  // namespace
}  // namespace swd3d
