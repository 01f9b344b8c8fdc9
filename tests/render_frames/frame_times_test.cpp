// The frame time summary against the sorted times: minimum and maximum exact, nearest-rank
// percentiles within the buckets' 1 %.
#include "app/render_frames/frame_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace render_frames {
namespace {

// Nearest-rank percentile, the figure the summary is held against: the smallest time with at least
// `percent` % of them at or below it. The rank counts from 1, so 3 times at 50 % give ceil(1.5) =
// 2, index 1; raising it to at least 1 keeps 0 % from reading before the start. The vector must
// not be empty, and as it is a copy the caller's order stays.
std::uint64_t NearestRank(std::vector<std::uint64_t> sorted, double percent) {
  std::sort(sorted.begin(), sorted.end());
  const auto rank = static_cast<std::size_t>(
      std::max(1.0, std::ceil(percent / 100.0 * static_cast<double>(sorted.size()))));
  return sorted[rank - 1];
}

TEST(FrameTimes, NothingAddedGivesZeros) {
  const FrameTimes times;
  EXPECT_EQ(times.Count(), 0u);
  EXPECT_EQ(times.Minimum(), 0u);
  EXPECT_EQ(times.Maximum(), 0u);
  EXPECT_EQ(times.Percentile(50), 0u);
}

TEST(FrameTimes, OneFrameIsEveryFigure) {
  FrameTimes times;
  times.Add(123'456);
  for (double percent : {0.0, 50.0, 99.0, 100.0}) EXPECT_EQ(times.Percentile(percent), 123'456u);
  EXPECT_EQ(times.Minimum(), 123'456u);
}

TEST(FrameTimes, PercentilesWithinOnePercentOfTheSortedTimes) {
  // The fixed seed repeats the same times on each run, so a failure can be reproduced.
  std::mt19937_64 random(7);
  // Spread over six decades, with a slow tail, as frames on a busy machine are.
  std::lognormal_distribution<double> spread(std::log(80'000.0), 1.2);
  // 100 and 101 differ in rounding: 90 % is rank 90 of 100, but ceil(90.9) = 91 of 101.
  for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{100},
                                  std::size_t{101}, std::size_t{20'000}}) {
    FrameTimes times;
    std::vector<std::uint64_t> all;
    for (std::size_t i = 0; i < count; ++i) {
      const auto time = static_cast<std::uint64_t>(spread(random)) + 1;
      all.push_back(time);
      times.Add(time);
    }
    EXPECT_EQ(times.Count(), count);
    EXPECT_EQ(times.Minimum(), *std::min_element(all.begin(), all.end()));
    EXPECT_EQ(times.Maximum(), *std::max_element(all.begin(), all.end()));
    for (double percent : {1.0, 50.0, 90.0, 99.0, 100.0}) {
      const double exact = static_cast<double>(NearestRank(all, percent));
      const double found = static_cast<double>(times.Percentile(percent));
      // The found time may lie below the exact one but not above it, as a bucket answers with its
      // low end: 1009 is reported as 1000.
      EXPECT_LE(found, exact) << count << " frames, " << percent << " %";
      EXPECT_GE(found, exact * 0.99) << count << " frames, " << percent << " %";
    }
  }
}

TEST(FrameTimes, ShortTimesAreExactAndLongOnesFit) {
  FrameTimes times;
  for (const std::uint64_t time : std::vector<std::uint64_t>{0, 1, 999, 1000, 1009, UINT64_MAX})
    times.Add(time);
  // Six times, so each sixth of 100 % is one rank: 400/6 asks for the fourth, 1000.
  EXPECT_EQ(times.Percentile(100.0 / 6), 0u);
  EXPECT_EQ(times.Percentile(200.0 / 6), 1u);
  EXPECT_EQ(times.Percentile(50), 999u);
  EXPECT_EQ(times.Percentile(400.0 / 6), 1000u);
  EXPECT_EQ(times.Percentile(500.0 / 6), 1000u);  // 1009 shares the bucket of 1000
  EXPECT_EQ(times.Maximum(), UINT64_MAX);
  // Dividing first keeps the product within 64 bits.
  EXPECT_GE(times.Percentile(100), UINT64_MAX / 100 * 99);
}

}  // namespace
}  // namespace render_frames
