/*
 * Carries one draw from its vertex stream to set-up triangles, which go to the sink when there is
 * one and straight to the rasterizer otherwise. The constructor prepares the draw's state and
 * transforms its vertices into the scratch arrays, which the later steps read by vertex index.
 * DrawTriangles then picks the visible triangles, colours their vertices, and clips and sets up
 * each one. Set-ups collect in a small batch that is emptied when full and again at the end, so
 * triangles leave in draw order.
 */
#include "platform/d3d8/pipeline/draw_pass.h"

#include "platform/d3d8/pipeline/clip_codes.h"
#include "platform/d3d8/pipeline/rasterizer.h"

namespace swd3d {
namespace {

DepthRule MakeDepthRule(const RenderSettings& settings, bool hasDepthBuffer) {
  // Depth writes hang on the test too: with depth disabled or no depth buffer, both flags are
  // false whatever depthWrite says.
  const bool test = hasDepthBuffer && settings.depthEnabled;
  return {test, test && settings.depthWrite, settings.depthFuncMask};
}

}  // namespace

DrawPass::DrawPass(const DrawState& state, const VertexStream& stream, UINT startVertex,
                   std::size_t vertexCount, const RenderTarget& target, const DrawPath& path,
                   TriangleSink* sink, PipelineScratch& scratch)
    : target_(target),
      path_(path),
      sink_(sink),
      scratch_(scratch),
      startVertex_(startVertex),
      settings_(ReadRenderSettings(state.renderStates)),
      viewport_(MakeViewport(target.width, target.height)),
      depthRule_(MakeDepthRule(settings_, target.depth != nullptr)),
      reader_(stream.data, stream.stride, stream.fvf),
      transforms_(PrepareTransforms(state)),
      lighting_(),
      colorer_(path.vertex, reader_, transforms_, settings_, lighting_) {
  // The light list lives in the scratch between draws, so it is emptied when lighting is off, and
  // it must be settled before MakeLightingSetup takes it.
  if (settings_.lighting)
    PrepareLights(state, transforms_.view, scratch_.lights);
  else
    scratch_.lights.clear();
  lighting_ = MakeLightingSetup(state, settings_, reader_.HasDiffuse(), scratch_.lights);
  scratch_.PrepareFor(vertexCount);
  const RepeatedVertices repeats = scratch_.repeats.Find(reader_, startVertex, vertexCount);
  // A distinctCount of 0 selects the plain path over all the vertices. Otherwise only the listed
  // vertices are transformed here, so every index has to go through firstCopy_ before it is used.
  if (repeats.distinctCount != 0) {
    firstCopy_ = repeats.firstCopy;
    TransformListedVertices(path.vertex, reader_, startVertex, repeats.distinct,
                            repeats.distinctCount, transforms_, viewport_,
                            scratch_.vertices.data());
  } else {
    TransformVertices(path.vertex, reader_, startVertex, vertexCount, transforms_, viewport_,
                      scratch_.vertices.data());
  }
}

void DrawPass::DrawTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  std::size_t wantedCount = 0;
  const std::size_t keptCount = KeepVisibleTriangles(type, primitiveCount, wantedCount);
  colorer_.ColorVertices(scratch_.wanted.data(), wantedCount, startVertex_, scratch_.colors.data());
  for (std::size_t k = 0; k < keptCount; ++k) DrawKept(scratch_.kept[k]);
  // Hands on the last, partly filled batch; without this up to seven triangles would be lost.
  RasterizeSetUp();
}

// Rejected and culled before any vertex is lit or any plane is set up.
std::size_t DrawPass::KeepVisibleTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount,
                                           std::size_t& wantedCount) {
  const TransformedVertex* vertices = scratch_.vertices.data();
  std::uint8_t* colored = scratch_.colored.data();
  UINT* wanted = scratch_.wanted.data();
  KeptTriangle* kept = scratch_.kept.data();
  std::size_t keptCount = 0;
  for (UINT k = 0; k < primitiveCount; ++k) {
    TriangleIndices triangle = AssembleTriangle(type, k);
    if (firstCopy_ != nullptr) {
      for (UINT& index : triangle.v) index = firstCopy_[index];
    }
    const TransformedVertex& a = vertices[triangle.v[0]];
    const TransformedVertex& b = vertices[triangle.v[1]];
    const TransformedVertex& c = vertices[triangle.v[2]];
    const std::uint32_t any = a.clipCode | b.clipCode | c.clipCode;
    // A bit common to all three codes rejects the triangle, while a bit in only some asks for
    // clipping. Codes 1, 1 and 5 share bit 1 and are dropped; codes 1, 4 and 0 share none and are
    // kept with planes 5.
    if ((any & kClipNonFinite) != 0 || (a.clipCode & b.clipCode & c.clipCode) != 0) continue;
    std::int64_t area = 0;
    // Screen positions are used only when no vertex is outside a plane. A triangle to be clipped
    // keeps area 0 here and has its pieces culled in DrawClipped.
    if (any == 0) {
      area = SignedArea2(a.screen, b.screen, c.screen);
      if (IsCulled(area, settings_.cull)) continue;
    }
    kept[keptCount++] = {triangle, area, any};
    for (const UINT index : triangle.v) {
      // Triangles share vertices, so the flag puts each one in the wanted list once.
      if (colored[index] != 0) continue;
      colored[index] = 1;
      wanted[wantedCount++] = index;
    }
  }
  return keptCount;
}

void DrawPass::DrawKept(const KeptTriangle& kept) {
  const TriangleIndices& triangle = kept.triangle;
  if (kept.clipPlanes != 0) {
    DrawClipped(triangle, kept.clipPlanes);
    return;
  }
  const ScreenVertex vertices[3] = {ToScreen(triangle.v[0]), ToScreen(triangle.v[1]),
                                    ToScreen(triangle.v[2])};
  const float flat[3] = {vertices[0].r, vertices[0].g, vertices[0].b};
  Rasterize(vertices, kept.signedArea2, settings_.flatShading ? flat : nullptr);
}

void DrawPass::DrawClipped(const TriangleIndices& triangle, std::uint32_t planes) {
  ClipVertex corners[3];
  for (int k = 0; k < 3; ++k) {
    const UINT index = triangle.v[k];
    const Vec4& p = scratch_.vertices[index].clip;
    const D3DCOLORVALUE& color = ColorOf(index);
    corners[k] = {p.x, p.y, p.z, p.w, color.r, color.g, color.b, static_cast<int>(index)};
  }
  ClippedPolygon polygon;
  ClipTriangle(corners, planes, viewport_, polygon);
  // Fewer than three vertices enclose nothing, and the fan below reads the first two
  // unconditionally.
  if (polygon.count < 3) return;
  // In flat shading every piece keeps the colour of the triangle's first vertex.
  const D3DCOLORVALUE& first = ColorOf(triangle.v[0]);
  const float flat[3] = {first.r, first.g, first.b};
  const ScreenVertex anchor = ToScreen(polygon.vertices[0]);
  ScreenVertex previous = ToScreen(polygon.vertices[1]);
  // A polygon of n vertices gives n - 2 triangles: five give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
  // Each is culled by its own area, and previous moves on even past a culled one.
  for (int k = 2; k < polygon.count; ++k) {
    const ScreenVertex next = ToScreen(polygon.vertices[k]);
    const ScreenVertex fan[3] = {anchor, previous, next};
    const std::int64_t area = SignedArea2(anchor.position, previous.position, next.position);
    if (!IsCulled(area, settings_.cull))
      Rasterize(fan, area, settings_.flatShading ? flat : nullptr);
    previous = next;
  }
}

void DrawPass::Rasterize(const ScreenVertex (&vertices)[3], std::int64_t signedArea2,
                         const float* flatColor) {
  // Set-up writes straight into the next free slot. When it returns false the count stays put, so
  // the next triangle reuses that slot; emptying at kSetUpAhead keeps the index within the array.
  if (!SetupTriangle(vertices, signedArea2, flatColor, target_.width, target_.height,
                     setUp_[setUpCount_]))
    return;
  if (++setUpCount_ == kSetUpAhead) RasterizeSetUp();
}

void DrawPass::RasterizeSetUp() {
  for (int k = 0; k < setUpCount_; ++k) {
    const TriangleSetup& setup = setUp_[k];
    if (sink_ != nullptr) {
      sink_->Add(setup, depthRule_);
    } else {
      swd3d::Rasterize(setup, depthRule_, target_, WholeTarget(target_), path_.rows);
    }
  }
  setUpCount_ = 0;
}

// A corner that survived clipping untouched keeps the very position its neighbours use.
ScreenVertex DrawPass::ToScreen(const ClipVertex& v) const {
  // The sign is tested first because a vertex made by clipping has source -1, which is no index.
  // Such vertices, and those with a nonzero clip code, are projected afresh below.
  if (v.source >= 0 && scratch_.vertices[v.source].clipCode == 0) {
    return ToScreen(static_cast<UINT>(v.source));
  }
  return {ProjectToScreen(v.x, v.y, v.z, v.w, viewport_), static_cast<float>(v.r),
          static_cast<float>(v.g), static_cast<float>(v.b)};
}

}  // namespace swd3d
