// Frame times gathered into fixed memory, however long the run: exact minimum and maximum,
// and percentiles from buckets three significant digits wide (within 1 % of the true value).
#pragma once

#include <cstdint>
#include <vector>

namespace render_frames {

class FrameTimes {
 public:
  FrameTimes();

  void Add(std::uint64_t nanoseconds);

  std::uint64_t Count() const { return count_; }
  std::uint64_t Minimum() const { return count_ != 0 ? minimum_ : 0; }
  std::uint64_t Maximum() const { return maximum_; }
  // The nearest-rank percentile (the smallest time at least `percent` of the frames took no
  // longer than), as the lower edge of its bucket and never outside [Minimum, Maximum]; 0 when
  // no frame was added.
  std::uint64_t Percentile(double percent) const;

 private:
  std::vector<std::uint64_t> buckets_;
  std::uint64_t count_ = 0;
  std::uint64_t minimum_ = UINT64_MAX;
  std::uint64_t maximum_ = 0;
};

}  // namespace render_frames
