/*
 * Draw turns away requests it cannot handle and hands the others to a DrawPass, together with the
 * current vertex kernels, rasterizer table and working memory. That memory belongs to the Pipeline
 * and is reused from draw to draw, so two draws on one Pipeline must not overlap. Reserve can grow
 * it ahead of time.
 */
#include "platform/d3d8/pipeline/pipeline.h"

#include "platform/d3d8/pipeline/draw_pass.h"
#include "platform/d3d8/pipeline/primitive_assembly.h"
#include "platform/d3d8/pipeline/row_shaders.h"
#include "platform/d3d8/pipeline/scratch.h"
#include "platform/d3d8/pipeline/vertex_input.h"
#include "platform/d3d8/pipeline/vertex_lanes.h"
#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {
namespace {

bool IsDrawableTarget(const RenderTarget& target) {
  return target.color != nullptr && target.width > 0 && target.height > 0 &&
         target.width <= kMaxTargetSize && target.height <= kMaxTargetSize;
}

}  // namespace

struct Pipeline::Scratch : PipelineScratch {};

Pipeline::Pipeline() : scratch_(std::make_unique<Scratch>()) {
  TakeChosenVectorTarget();
}

// Defined here, where Scratch is complete, because unique_ptr needs the full type to delete it.
Pipeline::~Pipeline() = default;

// This also replaces a table given to SetRasterizer, which must then be set again.
void Pipeline::TakeChosenVectorTarget() {
  vertexKernels_ = &ChosenVertexKernels();
  rowShaders_ = &ChosenRowShaders();
}

bool Pipeline::SupportsFvf(DWORD fvf) {
  return IsSupportedVertexFormat(fvf);
}

void Pipeline::Reserve(std::size_t vertexCount, std::size_t lightCount) {
  scratch_->lights.reserve(lightCount);
  scratch_->PrepareFor(vertexCount);
  scratch_->repeats.Reserve(vertexCount);
}

void Pipeline::Draw(const DrawState& state, const VertexStream& stream, D3DPRIMITIVETYPE type,
                    UINT startVertex, UINT primitiveCount, const RenderTarget& target,
                    TriangleSink* sink) {
  const std::uint64_t vertexCount = VerticesForTriangles(type, primitiveCount);
  // The count is 0 for non-triangle types too; a strip of 4 triangles gives 6.
  if (vertexCount == 0 || !IsDrawableTarget(target) || !SupportsFvf(stream.fvf)) return;
  const DrawPath path = {*vertexKernels_, *rowShaders_};
  DrawPass pass(state, stream, startVertex, static_cast<std::size_t>(vertexCount), target, path,
                sink, *scratch_);
  pass.DrawTriangles(type, primitiveCount);
}

}  // namespace swd3d
