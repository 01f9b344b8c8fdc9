/*
 * Maps times to buckets and back: Add counts each time under BucketOf, and Percentile sums the
 * counts from the shortest times up to the wanted rank, then turns that bucket into a time with
 * LowerEdge.
 */
#include "app/render_frames/frame_times.h"

#include <algorithm>
#include <cmath>

namespace render_frames {
namespace {

// Times below 1000 ns have a bucket each; above, each decade has 900 buckets, one per value of
// its three leading digits (100 to 999).
constexpr std::size_t kExact = 1000;
constexpr std::size_t kPerDecade = 900;
constexpr std::size_t kDecades = 18;  // up to 10^21 ns, past the largest 64-bit count

// For 12345, two divisions leave 123, so the bucket is 1000 + 900 + 23 = 1923.
std::size_t BucketOf(std::uint64_t nanoseconds) {
  if (nanoseconds < kExact) return static_cast<std::size_t>(nanoseconds);
  std::size_t decade = 0;
  while (nanoseconds >= kExact) {
    nanoseconds /= 10;
    ++decade;
  }
  return kExact + (decade - 1) * kPerDecade + static_cast<std::size_t>(nanoseconds - 100);
}

// Undoes BucketOf with the dropped digits as zeros: 1923 gives 12300.
std::uint64_t LowerEdge(std::size_t bucket) {
  if (bucket < kExact) return bucket;
  const std::size_t decade = (bucket - kExact) / kPerDecade + 1;
  std::uint64_t value = 100 + (bucket - kExact) % kPerDecade;
  for (std::size_t i = 0; i < decade; ++i) value *= 10;
  return value;
}

}  // namespace

FrameTimes::FrameTimes() : buckets_(kExact + kDecades * kPerDecade, 0) {}

void FrameTimes::Add(std::uint64_t nanoseconds) {
  ++buckets_[BucketOf(nanoseconds)];
  ++count_;
  minimum_ = std::min(minimum_, nanoseconds);
  maximum_ = std::max(maximum_, nanoseconds);
}

std::uint64_t FrameTimes::Percentile(double percent) const {
  if (count_ == 0) return 0;
  const double wanted =
      std::ceil(std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(count_));
  // A rank of at least 1 makes 0 percent stop at the first bucket in use.
  const auto rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(wanted));
  std::uint64_t seen = 0;
  for (std::size_t bucket = 0; bucket < buckets_.size(); ++bucket) {
    seen += buckets_[bucket];
    // With 12345 as the only time, the edge 12300 is raised to the minimum.
    if (seen >= rank) return std::clamp(LowerEdge(bucket), minimum_, maximum_);
  }
  return maximum_;
}

}  // namespace render_frames
