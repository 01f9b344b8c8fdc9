// The words the pipeline's stages share: the target drawn into, what a draw reads of the
// device's state, the vertices it reads, and where set-up triangles go when they are not drawn
// at once. Every stage speaks these; none of them needs the pipeline's front (pipeline.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/d3d8types.h"

namespace swd3d {

// Highest render state number the device keeps; states are indexed directly.
constexpr std::size_t kRenderStateCount = 256;

class ClearedCells;
struct TriangleSetup;
struct DepthRule;

struct RenderTarget {
  std::uint32_t* color;  // 0x00RRGGBB, `width` pixels per row
  std::uint16_t* depth;  // 16-bit depth, same layout; nullptr when the device has none
  int width;
  int height;
  // Cells whose clear is still to be written (see cleared_cells.h); nullptr: clears are written
  // at once, and every pixel holds its value.
  ClearedCells* cleared = nullptr;
};

struct LightSlot {
  D3DLIGHT8 light;
  bool enabled;
};

// Everything a draw reads from the device's state.
struct DrawState {
  const DWORD* renderStates;  // kRenderStateCount entries, published defaults where unset
  D3DMATRIX world;
  D3DMATRIX view;
  D3DMATRIX projection;
  D3DMATERIAL8 material;
  const LightSlot* lights;  // every light ever set; only `enabled` ones shine
  std::size_t lightCount;
};

struct VertexStream {
  const BYTE* data;  // first byte of vertex 0
  UINT stride;       // bytes from one vertex to the next
  DWORD fvf;         // layout of each vertex
};

// Where a draw's set-up triangles go when they are not rasterized at once: in draw order, each
// with the depth rule it is to be drawn with. Whoever draws them picks the rasterizer.
class TriangleSink {
 public:
  virtual void Add(const TriangleSetup& setup, const DepthRule& depth) = 0;

 protected:
  ~TriangleSink() = default;
};

}  // namespace swd3d
