// One draw from vertices to pixels: per-draw setup; primitive assembly with trivial rejection
// and culling of every triangle; colouring (lighting) of just the vertices of the triangles
// kept, four at a time; then, per kept triangle in draw order, clipping, setup and
// rasterization.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/pipeline/clipper.h"
#include "platform/d3d8/pipeline/lighting.h"
#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/primitive_assembly.h"
#include "platform/d3d8/pipeline/render_settings.h"
#include "platform/d3d8/pipeline/row_shader_table.h"
#include "platform/d3d8/pipeline/scratch.h"
#include "platform/d3d8/pipeline/stage_types.h"
#include "platform/d3d8/pipeline/triangle_setup.h"
#include "platform/d3d8/pipeline/vertex_input.h"
#include "platform/d3d8/pipeline/vertex_lanes.h"
#include "platform/d3d8/pipeline/vertex_stage.h"
#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {

// How a draw is drawn: with the vertex kernels of which instruction set, by which rasterizer.
struct DrawPath {
  const VertexKernels& vertex;
  const RowShaderTable& rows;
};

class DrawPass {
 public:
  DrawPass(const DrawState& state, const VertexStream& stream, UINT startVertex,
           std::size_t vertexCount, const RenderTarget& target, const DrawPath& path,
           TriangleSink* sink, PipelineScratch& scratch);

  void DrawTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount);

 private:
  // Returns how many triangles were kept in scratch_.kept; their vertices are in scratch_.wanted.
  std::size_t KeepVisibleTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount,
                                   std::size_t& wantedCount);
  void DrawKept(const KeptTriangle& kept);
  void DrawClipped(const TriangleIndices& triangle, std::uint32_t planes);
  void Rasterize(const ScreenVertex (&vertices)[3], std::int64_t signedArea2,
                 const float* flatColor);
  void RasterizeSetUp();
  const D3DCOLORVALUE& ColorOf(UINT index) const { return scratch_.colors[index]; }
  ScreenVertex ToScreen(UINT index) const {
    const D3DCOLORVALUE& color = ColorOf(index);
    return {scratch_.vertices[index].screen, color.r, color.g, color.b};
  }
  ScreenVertex ToScreen(const ClipVertex& v) const;

  const RenderTarget& target_;
  const DrawPath& path_;
  TriangleSink* sink_;
  PipelineScratch& scratch_;
  UINT startVertex_;
  // Each vertex's first copy where the draw repeats vertices (see vertex_repeats.h), else null.
  const UINT* firstCopy_ = nullptr;
  RenderSettings settings_;
  Viewport viewport_;
  DepthRule depthRule_;
  VertexReader reader_;
  TransformSetup transforms_;
  LightingSetup lighting_;
  VertexColorer colorer_;
  // Triangles set up and not yet rasterized, in draw order. Set-up is one long chain of
  // dependent arithmetic (a divide among it); several set up back to back overlap in the
  // processor, where one set up between two rasterizations waits out its own chain.
  static constexpr int kSetUpAhead = 8;
  TriangleSetup setUp_[kSetUpAhead];
  int setUpCount_ = 0;
};

}  // namespace swd3d
