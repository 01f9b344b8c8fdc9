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

// Vertices the search looks at before it gives up on a draw in which none of them repeats:
// meshes that repeat vertices do so within a few triangles, and a draw without repeats then
// pays for no more than these.
constexpr std::size_t kRepeatProbeVertices = 48;

// What the search found of a draw's vertices (relative indices), valid until the next search.
struct RepeatedVertices {
  std::size_t distinctCount;  // 0 when the draw is left as it is
  const UINT* firstCopy;      // for each vertex, its first copy
  const UINT* distinct;       // the first copies, in draw order
};

// The search, with the draws it found repeats in remembered by their bytes: the same vertices
// drawn again (every frame, as a rule) are recognised by one comparison of those bytes instead
// of being looked up one by one. Its memory grows to the draws seen and is kept, so that steady
// frames never allocate.
class VertexRepeats {
 public:
  // Vertices first .. first + count - 1 of `reader`. Nothing is found when nothing repeats
  // among the first kRepeatProbeVertices of them, or none repeats at all.
  RepeatedVertices Find(const VertexReader& reader, UINT first, std::size_t count);

  // Grows the memory for draws of up to `vertexCount` vertices, remembered ones included, so
  // that Find allocates nothing for them (as a draw on a worker thread must not).
  void Reserve(std::size_t vertexCount);

 private:
  struct Remembered {
    std::vector<BYTE> bytes;  // the bytes read of each vertex, one vertex after another
    std::size_t count = 0;    // 0 when this holds no draw
    UINT bytesRead = 0;
    std::size_t distinctCount = 0;
    std::vector<UINT> firstCopy;
    std::vector<UINT> distinct;
    std::uint64_t lastUse = 0;
  };

  // Fills firstCopy_ and distinct_; returns how many distinct vertices there are, or 0.
  std::size_t Search(const VertexReader& reader, UINT first, std::size_t count);

  // A few draws a frame repeat vertices; the least recently found one makes way.
  static constexpr int kRemembered = 4;
  Remembered remembered_[kRemembered];
  std::vector<UINT> firstCopy_;
  std::vector<UINT> distinct_;
  std::vector<std::uint32_t> slots_;  // open addressing: 1 + a first copy, 0 for free
  std::uint64_t uses_ = 0;
};

}  // namespace swd3d
