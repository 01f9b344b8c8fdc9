#include "platform/d3d8/pipeline/pipeline.h"

#include "platform/d3d8/pipeline/draw_pass.h"
#include "platform/d3d8/pipeline/primitive_assembly.h"
#include "platform/d3d8/pipeline/scratch.h"
#include "platform/d3d8/pipeline/vertex_input.h"
#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {
namespace {

bool IsDrawableTarget(const RenderTarget& target) {
  return target.color != nullptr && target.width > 0 && target.height > 0 &&
         target.width <= kMaxTargetSize && target.height <= kMaxTargetSize;
}

}  // namespace

struct Pipeline::Scratch : PipelineScratch {};

Pipeline::Pipeline() : scratch_(new Scratch) {}

Pipeline::~Pipeline() {
  delete scratch_;
}

bool Pipeline::SupportsFvf(DWORD fvf) {
  return IsSupportedVertexFormat(fvf);
}

void Pipeline::Draw(const DrawState& state, const VertexStream& stream, D3DPRIMITIVETYPE type,
                    UINT startVertex, UINT primitiveCount, const RenderTarget& target,
                    TriangleSink* sink) {
  const std::uint64_t vertexCount = VerticesForTriangles(type, primitiveCount);
  if (vertexCount == 0 || !IsDrawableTarget(target) || !SupportsFvf(stream.fvf)) return;
  DrawPass pass(state, stream, startVertex, static_cast<std::size_t>(vertexCount), target,
                rasterMode_, sink, *scratch_);
  pass.DrawTriangles(type, primitiveCount);
}

}  // namespace swd3d
