// Repeated vertices: meshes stored as separate triangles repeat each shared vertex byte for
// byte, and every copy would be transformed and lit alike. Each vertex is mapped to the first
// vertex of the draw with the same bytes (those the pipeline reads of it), and only first
// copies are transformed and lit: equal inputs give equal results, so every copy ends as if
// worked itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/vertex_input.h"

namespace swd3d {

// Working memory of the search, kept between draws so that steady frames never allocate.
struct RepeatScratch {
  // Sized for `vertexCount` vertices.
  void PrepareFor(std::size_t vertexCount);

  std::vector<UINT> firstCopy;       // for each vertex of the draw, its first copy
  std::vector<UINT> distinct;        // the first copies, in draw order
  std::vector<std::uint32_t> slots;  // open addressing: 1 + a first copy, 0 for free
};

// Vertices the search looks at before it gives up on a draw in which none of them repeats:
// meshes that repeat vertices do so within a few triangles, and a draw without repeats then
// pays for no more than these.
constexpr std::size_t kRepeatProbeVertices = 48;

// Maps vertices first .. first + count - 1 (relative indices) to their first copies in
// scratch.firstCopy and lists the first copies in scratch.distinct. Returns how many there
// are, or 0 when the draw is left as it is: nothing repeats among its first
// kRepeatProbeVertices vertices.
std::size_t FindRepeatedVertices(const VertexReader& reader, UINT first, std::size_t count,
                                 RepeatScratch& scratch);

}  // namespace swd3d
