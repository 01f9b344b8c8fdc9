// The device's thread count: a forced count wins whatever the cores, else the cores up to the
// cap, and a machine that reports no cores draws on one thread.
#include "platform/d3d8/parallel/thread_count.h"

#include <gtest/gtest.h>

namespace swd3d {
namespace {

struct CountCase {
  const char* forced;
  unsigned cores;
  int expected;
};

TEST(ThreadCount, ForcedCountOrCoresUpToTheCap) {
  const CountCase cases[] = {
      {nullptr, 1, 1},
      {nullptr, 0, 1},
      {nullptr, 6, 6},
      {nullptr, 64, kDefaultThreadCap},
      {"1", 15, 1},
      {"3", 1, 3},
      {"40", 4, 40},
      {"100000", 4, kMaxForcedThreads},
      // Not a whole number from 1 up: the default stands.
      {"", 6, 6},
      {"0", 6, 6},
      {"-2", 6, 6},
      {"4x", 6, 6},
      {"many", 6, 6},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(ChooseThreadCount(c.forced, c.cores), c.expected)
        << (c.forced != nullptr ? c.forced : "(unset)") << ", " << c.cores << " cores";
  }
}

}  // namespace
}  // namespace swd3d
