// Binning by band: which bands each recorded command touches, in recording order, sorted into
// one list per band that keeps that order. A band is a run of rows the target's width across.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/d3d8/pipeline/rasterizer.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

// Whether a triangle's edges leave no pixel of `rows` inside: an edge's largest value over a
// rectangle is at one of its corners.
bool MissesRows(const TriangleSetup& t, const RasterRows& rows);

// Room for half as much again as `used`, grown to twice when less is left, so that frames
// which differ a little never allocate. Only room is wanted: a failure to get it is no error.
template <class T>
void KeepRoom(std::vector<T>& items, std::size_t used) {
  if (items.capacity() >= used + used / 2) return;
  try {
    items.reserve(2 * used);
  } catch (const std::bad_alloc&) {
  }
}

class BandBins {
 public:
  explicit BandBins(int bands = 0) : start_(static_cast<std::size_t>(bands) + 1) {}

  void Add(int band, std::uint32_t command) {
    pairs_.push_back({static_cast<std::uint32_t>(band), command});
  }
  std::size_t Size() const { return pairs_.size(); }
  // Forgets every pair from the `size`-th on.
  void Truncate(std::size_t size) {
    if (size < pairs_.size()) pairs_.resize(size);
  }
  void Clear() { pairs_.clear(); }
  void KeepRoomFor(std::size_t pairs) {
    KeepRoom(pairs_, pairs);
    KeepRoom(byBand_, pairs);
  }

  // Sorts the pairs into one list per band (a counting sort: stable, so each band keeps its
  // commands in recording order); Begin and End are valid until the next Add.
  void Sort();
  const std::uint32_t* Begin(int band) const { return byBand_.data() + start_[At(band)]; }
  const std::uint32_t* End(int band) const { return byBand_.data() + start_[At(band) + 1]; }

 private:
  static std::size_t At(int band) { return static_cast<std::size_t>(band); }

  struct Pair {
    std::uint32_t band, command;
  };
  std::vector<Pair> pairs_;
  std::vector<std::uint32_t> byBand_;
  std::vector<std::uint32_t> start_;  // band b's commands at [start_[b], start_[b + 1])
};

}  // namespace swd3d
