// The eight depth comparison functions and the relations of incoming to stored depth each one
// passes, for the suites that check them on each way of drawing. Depths are multiples of 0.2,
// which map to whole steps of the 16-bit buffer (65535 = 5 x 13107), so they compare exactly
// however they were written.
#pragma once

#include <cstdint>

#include "device/d3d8types.h"

namespace test_support {

constexpr float kStoredZ = 0.6f;
constexpr std::uint16_t kStoredDepth = 39321;  // 0.6 * 65535

struct DepthRelation {
  const char* name;
  float z;
  std::uint16_t depth;
  unsigned bit;  // 1 less, 2 equal, 4 greater
};

constexpr DepthRelation kDepthRelations[] = {
    {"less", 0.4f, 26214, 1}, {"equal", kStoredZ, kStoredDepth, 2}, {"greater", 0.8f, 52428, 4}};

struct DepthFunction {
  const char* name;
  DWORD func;
  unsigned passes;  // the relations it passes, as DepthRelation::bit

  bool Passes(const DepthRelation& relation) const { return (passes & relation.bit) != 0; }
};

constexpr DepthFunction kDepthFunctions[] = {
    {"never", D3DCMP_NEVER, 0},
    {"less", D3DCMP_LESS, 1},
    {"equal", D3DCMP_EQUAL, 2},
    {"less or equal", D3DCMP_LESSEQUAL, 3},
    {"greater", D3DCMP_GREATER, 4},
    {"not equal", D3DCMP_NOTEQUAL, 5},
    {"greater or equal", D3DCMP_GREATEREQUAL, 6},
    {"always", D3DCMP_ALWAYS, 7},
};

}  // namespace test_support
