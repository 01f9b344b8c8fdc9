// The device's thread count: a forced count of digits only wins whatever the cores and size;
// anything else in the variable is reported in one line with the count used instead, the
// default: the usable cores but one, up to the cap and to one thread per so many pixels. The
// usable cores are the affinity mask's, lowered to the tightest cgroup CPU quota.
#include "platform/d3d8/parallel/thread_count.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace swd3d {
namespace {

struct CountCase {
  const char* forced;
  unsigned cores;
  long pixels;
  int expected;
  bool complains;
};

constexpr long kLarge = 1920L * 1080;

std::string Shown(const char* forced) {
  if (forced == nullptr) return "(unset)";
  std::string shown = "\"";
  shown.append(forced).append("\"");
  return shown;
}

TEST(ThreadCount, ForcedCountOrCoresUpToTheCap) {
  const CountCase cases[] = {
      {nullptr, 1, kLarge, 1, false},
      {nullptr, 0, kLarge, 1, false},
      {nullptr, 2, kLarge, 1, false},
      {nullptr, 3, kLarge, 2, false},
      {nullptr, 6, kLarge, 5, false},
      {nullptr, 17, kLarge, kDefaultThreadCap, false},
      {nullptr, 64, kLarge * 4, kDefaultThreadCap, false},
      // Small back buffers take fewer threads than there are cores.
      {nullptr, 15, 200L * 200, 4, false},
      {nullptr, 15, 2 * kPixelsPerThread, 2, false},
      {nullptr, 15, kPixelsPerThread - 1, 1, false},
      {nullptr, 15, 1, 1, false},
      {nullptr, 15, 400L * 400, 14, false},
      {nullptr, 15, 800L * 800, 14, false},
      {"1", 15, kLarge, 1, false},
      {"3", 1, 1, 3, false},
      {"40", 4, kLarge, 40, false},
      {"007", 4, kLarge, 7, false},
      {"256", 4, kLarge, kMaxForcedThreads, false},
      // Taken as the largest count, and said so.
      {"257", 4, kLarge, kMaxForcedThreads, true},
      {"100000", 4, kLarge, kMaxForcedThreads, true},
      {"99999999999999999999999", 4, kLarge, kMaxForcedThreads, true},
      // Empty is unset, as `LITROOM_THREADS= program` means.
      {"", 6, kLarge, 5, false},
      // Not digits only, or zero: the default, and said so.
      {"0", 6, kLarge, 5, true},
      {"00", 6, kLarge, 5, true},
      {"-1", 6, kLarge, 5, true},
      {"-2", 6, kLarge, 5, true},
      {"+4", 6, kLarge, 5, true},
      {"4x", 6, kLarge, 5, true},
      {"abc", 6, kLarge, 5, true},
      {"4 ", 6, kLarge, 5, true},
      {" 4", 6, kLarge, 5, true},
      {"\t4", 6, kLarge, 5, true},
      {"4\n", 6, kLarge, 5, true},
      {"1.5", 6, kLarge, 5, true},
      {"0x10", 6, kLarge, 5, true},
      {" ", 1, kLarge, 1, true},
  };
  for (const CountCase& c : cases) {
    const ThreadChoice choice = ChooseThreads(c.forced, c.cores, c.pixels);
    EXPECT_EQ(choice.count, c.expected)
        << Shown(c.forced) << ", " << c.cores << " cores, " << c.pixels << " pixels";
    EXPECT_EQ(!choice.complaint.empty(), c.complains)
        << Shown(c.forced) << ": " << choice.complaint;
    EXPECT_EQ(ChooseThreadCount(c.forced, c.cores, c.pixels), c.expected) << Shown(c.forced);
  }
}

// The line names the value, escaped so that it stays one line, and the count used.
TEST(ThreadCount, TheComplaintNamesTheValueAndTheCountUsed) {
  const struct {
    const char* forced;
    unsigned cores;
    const char* line;
  } cases[] = {
      {"4x", 6, "LITROOM_THREADS=\"4x\" is not a whole number from 1 up; drawing on 5 threads\n"},
      {"0", 2, "LITROOM_THREADS=\"0\" is not a whole number from 1 up; drawing on 1 thread\n"},
      {"\t4", 6,
       "LITROOM_THREADS=\"\\t4\" is not a whole number from 1 up; drawing on 5 threads\n"},
      {"4\n\x1b[2J", 6,
       "LITROOM_THREADS=\"4\\x0a\\x1b[2J\" is not a whole number from 1 up; drawing on 5 "
       "threads\n"},
      {"\"a\\", 6,
       "LITROOM_THREADS=\"\\\"a\\\\\" is not a whole number from 1 up; drawing on 5 threads\n"},
      {"300", 6, "LITROOM_THREADS=\"300\" is more than 256; drawing on 256 threads\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseThreads(c.forced, c.cores, kLarge).complaint, c.line) << Shown(c.forced);
}

TEST(ThreadCount, ParsesDigitsOnly) {
  EXPECT_EQ(ParseForcedCount("12").count, 12);
  EXPECT_FALSE(ParseForcedCount("12").capped);
  EXPECT_EQ(ParseForcedCount("0").count, 0);
  EXPECT_EQ(ParseForcedCount("").count, 0);
  EXPECT_EQ(ParseForcedCount("1 ").count, 0);
  EXPECT_EQ(ParseForcedCount("4096").count, kMaxForcedThreads);
  EXPECT_TRUE(ParseForcedCount("4096").capped);
}

TEST(UsableCores, TheAffinityMaskLoweredToTheTightestQuota) {
  const struct {
    unsigned affinity;
    std::vector<std::string> cpuMax;
    unsigned expected;
  } cases[] = {
      {8, {}, 8},
      {8, {"max 100000\n"}, 8},
      {8, {"200000 100000\n"}, 2},
      {8, {"150000 100000\n"}, 2},  // a part of a core is a core
      {8, {"50000 100000\n"}, 1},
      {8, {"1000 1000000\n"}, 1},
      {8, {"max 100000\n", "300000 100000\n", "100000 100000\n"}, 1},
      {8, {"100000 100000\n", "max 100000\n"}, 1},
      {2, {"400000 100000\n"}, 2},  // the mask is tighter
      {0, {"300000 100000\n"}, 3},  // the mask unknown
      {0, {}, 0},
      // Unreadable or malformed files set no quota.
      {8, {""}, 8},
      {8, {"max"}, 8},
      {8, {"0 100000\n"}, 8},
      {8, {"100000 0\n"}, 8},
      {8, {"-100000 100000\n"}, 8},
      {8, {"lots of cores"}, 8},
  };
  for (const auto& c : cases) {
    std::string files;
    for (const auto& file : c.cpuMax) files += "[" + file + "]";
    EXPECT_EQ(UsableCores(c.affinity, c.cpuMax), c.expected) << c.affinity << " " << files;
  }
}

// A thread allowed one core, as under `taskset -c N`, draws on one thread by default.
TEST(DeviceThreadCount, FollowsTheAffinityMask) {
  const char* saved = std::getenv(kThreadCountVariable);
  const std::string restore = saved != nullptr ? saved : "";
  unsetenv(kThreadCountVariable);
  int count = 0;
  unsigned cores = 0;
  std::thread([&] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    cores = ProcessCores();
    count = DeviceThreadCount(1920, 1080);
  }).join();
  if (saved != nullptr) setenv(kThreadCountVariable, restore.c_str(), 1);
  EXPECT_EQ(cores, 1u);
  EXPECT_EQ(count, 1);
}

// However many devices read a bad value, it is reported once.
TEST(DeviceThreadCount, ReportsABadValueOncePerProcess) {
  const char* saved = std::getenv(kThreadCountVariable);
  const std::string restore = saved != nullptr ? saved : "";
  setenv(kThreadCountVariable, "4x", 1);
  ::testing::internal::CaptureStderr();
  DeviceThreadCount(400, 400);
  DeviceThreadCount(200, 200);
  const std::string said = ::testing::internal::GetCapturedStderr();
  if (saved != nullptr) {
    setenv(kThreadCountVariable, restore.c_str(), 1);
  } else {
    unsetenv(kThreadCountVariable);
  }
  EXPECT_EQ(said.rfind("LITROOM_THREADS=\"4x\" is not a whole number from 1 up; drawing on ", 0),
            0u)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace swd3d
