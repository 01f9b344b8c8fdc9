#include "platform/d3d8/pipeline/triangle_setup.h"

#include <hwy/highway.h>

#include <algorithm>

#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/pixel_rule-inl.h"

namespace swd3d {
namespace {

// Depth steps larger than this (2^24 depth units per pixel) only occur on slivers far thinner
// than a pixel; clamping them keeps every depth evaluation inside 64 bits.
// The value at the origin may be extrapolated far outside [0, 1]; 2^60 still leaves room for
// two clamped steps across the largest target.
constexpr double kMaxDepthStep = 65536.0 * 256.0 * (1 << kDepthFractionBits);
constexpr double kMaxDepthAtOrigin = 1152921504606846976.0;  // 2^60

// Top edges run exactly horizontal to the right, left edges run upwards, for a triangle that
// runs clockwise on a screen whose y grows downwards.
bool IsTopLeft(std::int64_t dx, std::int64_t dy) {
  return dy < 0 || (dy == 0 && dx > 0);
}

EdgeFunction MakeEdge(const ScreenPosition& from, const ScreenPosition& to) {
  const std::int64_t dx = std::int64_t{to.x} - from.x;
  const std::int64_t dy = std::int64_t{to.y} - from.y;
  const std::int64_t bias = IsTopLeft(dx, dy) ? 0 : 1;
  return {-dy * kSubpixelScale, dx * kSubpixelScale, dy * from.x - dx * from.y - bias};
}

// Floor and ceiling of a sub-pixel coordinate in whole pixels (shifts round down).
int FloorPixel(std::int32_t v) {
  return v >> kSubpixelBits;
}
int CeilPixel(std::int32_t v) {
  return (v + kSubpixelScale - 1) >> kSubpixelBits;
}

// Vertex positions in pixels and the determinant shared by all of a triangle's planes.
struct PlaneBasis {
  double x0, y0;
  double dx1, dy1, dx2, dy2;
  double inverseArea;
  double originX, originY;
};

PlaneBasis MakeBasis(const ScreenVertex (&v)[3], int originX, int originY) {
  constexpr double kToPixels = 1.0 / kSubpixelScale;
  PlaneBasis basis{};
  basis.x0 = v[0].position.x * kToPixels;
  basis.y0 = v[0].position.y * kToPixels;
  basis.dx1 = v[1].position.x * kToPixels - basis.x0;
  basis.dy1 = v[1].position.y * kToPixels - basis.y0;
  basis.dx2 = v[2].position.x * kToPixels - basis.x0;
  basis.dy2 = v[2].position.y * kToPixels - basis.y0;
  basis.inverseArea = 1.0 / (basis.dx1 * basis.dy2 - basis.dx2 * basis.dy1);
  basis.originX = originX;
  basis.originY = originY;
  return basis;
}

// The plane through (vertex k, value k) for the three vertices, by Cramer's rule.
AttributePlane MakePlane(const PlaneBasis& basis, double a0, double a1, double a2) {
  const double da1 = a1 - a0;
  const double da2 = a2 - a0;
  AttributePlane plane{};
  plane.dx = (da1 * basis.dy2 - da2 * basis.dy1) * basis.inverseArea;
  plane.dy = (da2 * basis.dx1 - da1 * basis.dx2) * basis.inverseArea;
  plane.atOrigin =
      a0 + plane.dx * (basis.originX - basis.x0) + plane.dy * (basis.originY - basis.y0);
  return plane;
}

// Rounded half away from zero, and clamped first (NaN to the lower bound): the conversion of
// anything out of range would be undefined.
std::int64_t ToFixed(double v, double limit) {
  double clamped = v;
  if (!(clamped > -limit)) clamped = -limit;
  if (clamped > limit) clamped = limit;
  return static_cast<std::int64_t>(clamped + (clamped >= 0.0 ? 0.5 : -0.5));
}

DepthPlane MakeDepthPlane(const AttributePlane& z) {
  return {ToFixed(z.atOrigin * kDepthFixedScale, kMaxDepthAtOrigin),
          ToFixed(z.dx * kDepthFixedScale, kMaxDepthStep),
          ToFixed(z.dy * kDepthFixedScale, kMaxDepthStep)};
}

std::uint32_t PackColor(float r, float g, float b) {
  return HWY_NAMESPACE::PixelColor(r * 255.0f, g * 255.0f, b * 255.0f);
}

bool SameColor(const ScreenVertex& a, const ScreenVertex& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// 1 / w is scaled so that its largest vertex value is 1: the quotients do not change, and
// values stay well inside float range however close to w = 0 a vertex was clipped. A vertex's
// value is 255 * channel * q, with 1 * q for 1/w itself. The four planes are worked side by
// side, each as MakePlane works one, so that the compiler can pair them in vector lanes.
void SetupColorPlanes(const ScreenVertex (&v)[3], const PlaneBasis& basis, TriangleSetup& out) {
  constexpr int kPlanes = 4;  // 1/w, red, green, blue
  constexpr double kFactor[kPlanes] = {1.0, 255.0, 255.0, 255.0};
  const double maxInvW = std::max({v[0].position.invW, v[1].position.invW, v[2].position.invW});
  double value[3][kPlanes];
  for (int k = 0; k < 3; ++k) {
    const double scale = v[k].position.invW / maxInvW;
    const double channel[kPlanes] = {1.0, v[k].r, v[k].g, v[k].b};
    for (int p = 0; p < kPlanes; ++p) value[k][p] = kFactor[p] * channel[p] * scale;
  }
  double atOrigin[kPlanes], dx[kPlanes], dy[kPlanes];
  for (int p = 0; p < kPlanes; ++p) {
    const double da1 = value[1][p] - value[0][p];
    const double da2 = value[2][p] - value[0][p];
    dx[p] = (da1 * basis.dy2 - da2 * basis.dy1) * basis.inverseArea;
    dy[p] = (da2 * basis.dx1 - da1 * basis.dx2) * basis.inverseArea;
    atOrigin[p] =
        value[0][p] + dx[p] * (basis.originX - basis.x0) + dy[p] * (basis.originY - basis.y0);
  }
  AttributePlane* planes[kPlanes] = {&out.invW, &out.red, &out.green, &out.blue};
  for (int p = 0; p < kPlanes; ++p) *planes[p] = {atOrigin[p], dx[p], dy[p]};
}

}  // namespace

bool SetupTriangle(const ScreenVertex (&vertices)[3], std::int64_t signedArea2,
                   const float* flatColor, int width, int height, TriangleSetup& out) {
  // Counter-clockwise triangles that are drawn are turned round; the first vertex stays first.
  const ScreenVertex v[3] = {vertices[0], vertices[signedArea2 > 0 ? 1 : 2],
                             vertices[signedArea2 > 0 ? 2 : 1]};
  const ScreenPosition& p0 = v[0].position;
  const ScreenPosition& p1 = v[1].position;
  const ScreenPosition& p2 = v[2].position;
  out.minX = std::max(0, CeilPixel(std::min({p0.x, p1.x, p2.x})));
  out.minY = std::max(0, CeilPixel(std::min({p0.y, p1.y, p2.y})));
  out.maxX = std::min(width - 1, FloorPixel(std::max({p0.x, p1.x, p2.x})));
  out.maxY = std::min(height - 1, FloorPixel(std::max({p0.y, p1.y, p2.y})));
  if (out.minX > out.maxX || out.minY > out.maxY) return false;

  out.edges[0] = MakeEdge(p1, p2);
  out.edges[1] = MakeEdge(p2, p0);
  out.edges[2] = MakeEdge(p0, p1);

  const PlaneBasis basis = MakeBasis(v, out.minX, out.minY);
  out.depth = MakeDepthPlane(MakePlane(basis, p0.z, p1.z, p2.z));

  out.constantColor = flatColor != nullptr || (SameColor(v[0], v[1]) && SameColor(v[0], v[2]));
  if (out.constantColor) {
    out.color = flatColor != nullptr ? PackColor(flatColor[0], flatColor[1], flatColor[2])
                                     : PackColor(v[0].r, v[0].g, v[0].b);
  } else {
    SetupColorPlanes(v, basis, out);
  }
  return true;
}

}  // namespace swd3d
