// The fixed-function pipeline behind DrawPrimitive: transform and lighting, clipping, culling,
// triangle setup, rasterization, depth test and colour output into the device's targets.
// The device validates each draw before it gets here, so the pipeline trusts its inputs' bounds
// (never their values: positions, matrices and colours may be anything, NaN included).
#pragma once

#include <cstddef>
#include <memory>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/stage_types.h"

namespace swd3d {

struct VertexKernels;
struct RowShaderTable;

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

  // The vector stages (vertex kernels and row shaders) of the instruction set the vector
  // library has chosen now: the best this processor runs, unless a test has picked another
  // (hwy::SetSupportedTargetsForTest). Taken when the pipeline is made. Every instruction set
  // draws the same pixels (for comparing them in tests).
  void TakeChosenVectorTarget();

  // The rasterizer of the draws: a row-shader table (see rasterizer.h), the chosen instruction
  // set's unless set; ReferenceRasterizer() for comparing the two in tests.
  void SetRasterizer(const RowShaderTable& rows) { rowShaders_ = &rows; }
  const RowShaderTable& Rasterizer() const { return *rowShaders_; }

 private:
  struct Scratch;  // per-draw working memory, kept between draws so frames never allocate
  std::unique_ptr<Scratch> scratch_;
  // The vector stages of the chosen instruction set.
  const VertexKernels* vertexKernels_ = nullptr;
  const RowShaderTable* rowShaders_ = nullptr;
};

}  // namespace swd3d
