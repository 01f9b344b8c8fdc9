// A small fixed generator for test cases, so the draws are the same on every platform and run.
#pragma once

#include <cstdint>

namespace swd3d {

class CaseRandom {
 public:
  explicit CaseRandom(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  float Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(Next()) / 16777216.0f;
  }
  float Unit() { return static_cast<float>(Next()) / 16777216.0f; }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  int Between(int lo, int hi) { return lo + static_cast<int>(Next() % (hi - lo + 1)); }

 private:
  std::uint32_t state_;
};

}  // namespace swd3d
