// The fixed-function pipeline behind DrawPrimitive: transform and lighting, clipping, culling,
// triangle setup, rasterization, depth test and colour output into the device's targets.
// The device validates each draw before it gets here, so the pipeline trusts its inputs' bounds
// (never their values: positions, matrices and colours may be anything, NaN included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/vector_target.h"

namespace swd3d {

// Highest render state number the device keeps; states are indexed directly.
constexpr std::size_t kRenderStateCount = 256;

struct VertexKernels;
struct RowShaderTable;
class ClearedCells;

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

// Which rasterizer draws: the block walker, or the plain per-pixel reference that follows the
// same rules in the simplest way (for comparing the two in tests).
enum class RasterMode { kBlocks, kReference };

struct TriangleSetup;
struct DepthRule;

// Where a draw's set-up triangles go when they are not rasterized at once: in draw order, each
// with the depth rule and rasterizer it is to be drawn with.
class TriangleSink {
 public:
  virtual void Add(const TriangleSetup& setup, const DepthRule& depth, RasterMode mode) = 0;

 protected:
  ~TriangleSink() = default;
};

class Pipeline {
 public:
  Pipeline();
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Whether the pipeline can draw vertices of this layout.
  static bool SupportsFvf(DWORD fvf);

  // Draws `primitiveCount` triangles of `type` (list, strip or fan) starting at `startVertex`.
  // The caller has checked that every vertex read lies inside the stream. Working memory grows
  // to the largest draw seen; should that fail, std::bad_alloc leaves before any pixel is drawn.
  // With a `sink`, the triangles go there instead of into the target, which then only gives
  // the size and whether there is depth.
  void Draw(const DrawState& state, const VertexStream& stream, D3DPRIMITIVETYPE type,
            UINT startVertex, UINT primitiveCount, const RenderTarget& target,
            TriangleSink* sink = nullptr);

  // Grows the working memory for draws of up to `vertexCount` vertices lit by up to
  // `lightCount` lights, so that such draws allocate nothing (a draw on a worker thread must
  // not fail). std::bad_alloc when that fails.
  void Reserve(std::size_t vertexCount, std::size_t lightCount);

  void SetRasterMode(RasterMode mode) { rasterMode_ = mode; }

  // The instruction set the vector stages run on: one of RunnableVectorTargets(), the best
  // of them unless set. Every one draws the same pixels (for comparing them in tests).
  void SetVectorTarget(VectorTarget target);

 private:
  struct Scratch;  // per-draw working memory, kept between draws so frames never allocate
  std::unique_ptr<Scratch> scratch_;
  // The vector stages of the chosen instruction set.
  const VertexKernels* vertexKernels_ = nullptr;
  const RowShaderTable* rowShaders_ = nullptr;
  RasterMode rasterMode_ = RasterMode::kBlocks;
};

}  // namespace swd3d
