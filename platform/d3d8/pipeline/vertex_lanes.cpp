#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/d3d8/pipeline/vertex_lanes.cpp"
#include "platform/d3d8/pipeline/vertex_lanes.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cstdint>
#include <cstring>

#include "platform/d3d8/pipeline/clip_codes.h"
#include "platform/d3d8/pipeline/vertex_input.h"

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// A group of four vertices takes one vector on most instruction sets, four on the portable one.
constexpr std::size_t kGroup = 4;
using DF = hn::CappedTag<float, kGroup>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;
using VU = hn::Vec<DU>;
using MF = hn::Mask<DF>;
constexpr std::size_t kStep = hn::MaxLanes(DF());

struct Vec3V {
  VF x, y, z;
};

VF Splat(float v) {
  return hn::Set(DF(), v);
}

Vec3V Splat(const Vec3& v) {
  return {Splat(v.x), Splat(v.y), Splat(v.z)};
}

Vec3V LoadVectors(const float* xyz) {
  VF x, y, z;
  hn::LoadInterleaved3(DF(), xyz, x, y, z);
  return {x, y, z};
}

VF Dot(const Vec3V& a, const Vec3V& b) {
  return hn::Add(hn::Add(hn::Mul(a.x, b.x), hn::Mul(a.y, b.y)), hn::Mul(a.z, b.z));
}

// Column `col` of v * m without the translation row, summed in the order TransformPoint uses.
template <typename Matrix>
VF DirectionColumn(const Vec3V& v, const Matrix& m, int col) {
  const VF xy = hn::Add(hn::Mul(v.x, Splat(m.m[0][col])), hn::Mul(v.y, Splat(m.m[1][col])));
  return hn::Add(xy, hn::Mul(v.z, Splat(m.m[2][col])));
}

// Column `col` of (p, 1) * m.
VF PointColumn(const Vec3V& p, const Mat4& m, int col) {
  return hn::Add(DirectionColumn(p, m, col), Splat(m.m[3][col]));
}

// a < b ? a : b and a > b ? a : b: b wherever a is NaN.
VF Smaller(VF a, VF b) {
  return hn::IfThenElse(hn::Lt(a, b), a, b);
}

VF Larger(VF a, VF b) {
  return hn::IfThenElse(hn::Gt(a, b), a, b);
}

// SnapToSubpixel: NaN goes to the lower bound, and the sign of the scaled value picks -0.5 or
// 0.5 (-0 takes -0.5, which truncates to 0 all the same).
VI SnapToSubpixel(VF pixels) {
  const VF limit = Splat(kMaxScreenCoordinate);
  const VF clamped = Smaller(Larger(pixels, hn::Neg(limit)), limit);
  const VF scaled = hn::Mul(clamped, Splat(static_cast<float>(kSubpixelScale)));
  return hn::ConvertTo(DI(), hn::Add(scaled, hn::CopySign(Splat(0.5f), scaled)));
}

// A lane is finite exactly when subtracting it from itself gives 0 (infinity - infinity and
// NaN - NaN are NaN).
MF Finite(VF v) {
  return hn::Eq(hn::Sub(v, v), hn::Zero(DF()));
}

VU ClipBitWhere(MF outside, std::uint32_t bit) {
  return hn::IfThenElseZero(hn::RebindMask(DU(), outside), hn::Set(DU(), bit));
}

VU ClipCodes(VF x, VF y, VF z, VF w, const Viewport& viewport) {
  const MF finite = hn::And(hn::And(Finite(x), Finite(y)), hn::And(Finite(z), Finite(w)));
  const VF gx = hn::Mul(Splat(viewport.guardX), w);
  const VF gy = hn::Mul(Splat(viewport.guardY), w);
  // -(guard * w) is the product with the negated guard, exactly.
  const VF minusGx = hn::Mul(Splat(-viewport.guardX), w);
  const VF minusGy = hn::Mul(Splat(-viewport.guardY), w);
  const VF zero = hn::Zero(DF());
  VU code = ClipBitWhere(hn::Lt(z, zero), kClipNear);
  code = hn::Or(code, ClipBitWhere(hn::Gt(z, w), kClipFar));
  code = hn::Or(code, ClipBitWhere(hn::Lt(x, minusGx), kClipLeft));
  code = hn::Or(code, ClipBitWhere(hn::Gt(x, gx), kClipRight));
  code = hn::Or(code, ClipBitWhere(hn::Lt(y, minusGy), kClipBottom));
  code = hn::Or(code, ClipBitWhere(hn::Gt(y, gy), kClipTop));
  code = hn::Or(code, ClipBitWhere(hn::Lt(w, Splat(kMinClipW)), kClipW));
  return hn::IfThenElse(hn::RebindMask(DU(), finite), code, hn::Set(DU(), kClipNonFinite));
}

// Up to four vertices from their positions `xyz` (short groups repeat their last vertex in the
// unused lanes), each stored at out[slot(k)] for the vertices k the group has.
template <typename Slot>
HWY_INLINE void TransformGroup(const float (&xyz)[3 * kGroup], std::size_t count, const Mat4& m,
                               const Viewport& viewport, TransformedVertex* out, Slot slot) {
  HWY_ALIGN float clip[4 * kGroup];
  HWY_ALIGN float screen[4 * kGroup];
  HWY_ALIGN std::uint32_t codes[kGroup];
  const VF one = Splat(1.0f);
  for (std::size_t k = 0; k < kGroup; k += kStep) {
    const Vec3V p = LoadVectors(xyz + 3 * k);
    const VF x = PointColumn(p, m, 0);
    const VF y = PointColumn(p, m, 1);
    const VF z = PointColumn(p, m, 2);
    const VF w = PointColumn(p, m, 3);
    hn::Store(ClipCodes(x, y, z, w, viewport), DU(), codes + k);
    // X = (x/w + 1) * W/2, Y = (1 - y/w) * H/2, Z = z/w, X and Y snapped.
    const VF invW = hn::Div(one, w);
    const VF sx = hn::Mul(hn::Add(hn::Mul(x, invW), one), Splat(viewport.halfWidth));
    const VF sy = hn::Mul(hn::Sub(one, hn::Mul(y, invW)), Splat(viewport.halfHeight));
    hn::StoreInterleaved4(x, y, z, w, DF(), clip + 4 * k);
    hn::StoreInterleaved4(hn::BitCast(DF(), SnapToSubpixel(sx)),
                          hn::BitCast(DF(), SnapToSubpixel(sy)), hn::Mul(z, invW), invW, DF(),
                          screen + 4 * k);
  }
  for (std::size_t k = 0; k < count; ++k) {
    TransformedVertex& v = out[slot(k)];
    std::memcpy(&v.clip, clip + 4 * k, sizeof v.clip);
    v.clipCode = codes[k];
    std::memcpy(&v.screen, screen + 4 * k, sizeof v.screen);
  }
}

void TransformVertices(const VertexReader& reader, UINT first, std::size_t count,
                       const Mat4& worldViewProjection, const Viewport& viewport,
                       TransformedVertex* out) {
  // Local copies: the stores into `out` cannot alias them, so their lanes are set up once.
  const Mat4 m = worldViewProjection;
  const Viewport view = viewport;
  const VertexReader input = reader;
  for (std::size_t i = 0; i < count; i += kGroup) {
    const std::size_t n = count - i < kGroup ? count - i : kGroup;
    float xyz[3 * kGroup];
    input.ReadFourPositions(first + static_cast<UINT>(i), n, xyz);
    TransformGroup(xyz, n, m, view, out + i, [](std::size_t k) { return k; });
  }
}

void TransformListed(const VertexReader& reader, UINT first, const UINT* indices, std::size_t count,
                     const Mat4& worldViewProjection, const Viewport& viewport,
                     TransformedVertex* out) {
  const Mat4 m = worldViewProjection;
  const Viewport view = viewport;
  const VertexReader input = reader;
  for (std::size_t i = 0; i < count; i += kGroup) {
    const std::size_t n = count - i < kGroup ? count - i : kGroup;
    const UINT* group = indices + i;
    float xyz[3 * kGroup];
    input.ReadListedPositions(first, group, n, xyz);
    TransformGroup(xyz, n, m, view, out, [group](std::size_t k) { return group[k]; });
  }
}

struct RgbV {
  VF r, g, b;
};

RgbV Splat(const D3DCOLORVALUE& c) {
  return {Splat(c.r), Splat(c.g), Splat(c.b)};
}

// Adds c * s only in the lanes of `mask`; other lanes keep their sum untouched, as a vertex that
// a light does not reach adds nothing rather than a zero that might be NaN.
void AddScaled(RgbV& sum, const RgbV& c, VF s, MF mask) {
  sum.r = hn::Add(sum.r, hn::IfThenElseZero(mask, hn::Mul(c.r, s)));
  sum.g = hn::Add(sum.g, hn::IfThenElseZero(mask, hn::Mul(c.g, s)));
  sum.b = hn::Add(sum.b, hn::IfThenElseZero(mask, hn::Mul(c.b, s)));
}

// Spot lights are rare; their falloff (a power) is worked one lane at a time.
VF SpotFactors(const PreparedLight& light, const Vec3V& toLight) {
  HWY_ALIGN float x[kStep], y[kStep], z[kStep], factor[kStep];
  hn::Store(toLight.x, DF(), x);
  hn::Store(toLight.y, DF(), y);
  hn::Store(toLight.z, DF(), z);
  for (std::size_t k = 0; k < kStep; ++k) factor[k] = SpotFactor(light, {x[k], y[k], z[k]});
  return hn::Load(DF(), factor);
}

// Keeps 1 / attenuation finite when all three factors are zero.
constexpr float kMinAttenuationDenominator = 1e-30f;

// Direction to a positional light and its strength, 1 / (a0 + a1 d + a2 d^2) (times the spot
// factor); `reached` is cleared in lanes beyond the light's range.
VF PositionalStrength(const PreparedLight& light, const Vec3V& position, Vec3V& toLight,
                      MF& reached) {
  const Vec3V offset = {hn::Sub(Splat(light.position.x), position.x),
                        hn::Sub(Splat(light.position.y), position.y),
                        hn::Sub(Splat(light.position.z), position.z)};
  const VF distance = hn::Sqrt(Dot(offset, offset));
  reached = hn::Not(hn::Gt(distance, Splat(light.range)));
  const MF away = hn::Gt(distance, hn::Zero(DF()));
  const VF inverse = hn::Div(Splat(1.0f), distance);
  toLight = {hn::IfThenElseZero(away, hn::Mul(offset.x, inverse)),
             hn::IfThenElseZero(away, hn::Mul(offset.y, inverse)),
             hn::IfThenElseZero(away, hn::Mul(offset.z, inverse))};
  const VF denominator =
      hn::Add(hn::Add(Splat(light.attenuation0), hn::Mul(Splat(light.attenuation1), distance)),
              hn::Mul(hn::Mul(Splat(light.attenuation2), distance), distance));
  // A NaN denominator stays NaN, as std::max keeps it.
  const VF floor = Splat(kMinAttenuationDenominator);
  VF strength =
      hn::Div(Splat(1.0f), hn::IfThenElse(hn::Gt(floor, denominator), floor, denominator));
  if (light.type == D3DLIGHT_SPOT) strength = hn::Mul(strength, SpotFactors(light, toLight));
  return strength;
}

// Adds one light's ambient and diffuse share; a positional light beyond its range adds nothing.
void AccumulateLight(const PreparedLight& light, const Vec3V& position, const Vec3V& normal,
                     RgbV& ambient, RgbV& diffuse) {
  Vec3V toLight = Splat(light.toLight);
  VF strength = Splat(1.0f);
  MF reached = hn::Eq(strength, strength);
  if (light.type != D3DLIGHT_DIRECTIONAL) {
    strength = PositionalStrength(light, position, toLight, reached);
  }
  AddScaled(ambient, Splat(light.ambient), strength, reached);
  const VF facing = Dot(normal, toLight);
  const MF lit = hn::And(reached, hn::Gt(facing, hn::Zero(DF())));
  AddScaled(diffuse, Splat(light.diffuse), hn::Mul(facing, strength), lit);
}

// Clamps to [0, 1], NaN to 0 (as Saturate).
VF Saturate(VF c) {
  return Smaller(Larger(c, hn::Zero(DF())), Splat(1.0f));
}

VF Combine(VF emissive, VF ambientMaterial, VF ambient, VF diffuseMaterial, VF diffuse) {
  return Saturate(hn::Add(hn::Add(emissive, hn::Mul(ambientMaterial, ambient)),
                          hn::Mul(diffuseMaterial, diffuse)));
}

// Normalize in lanes: a zero or non-finite length leaves its vector as it is.
Vec3V Normalize(const Vec3V& v) {
  const VF length = hn::Sqrt(Dot(v, v));
  const MF usable = hn::And(Finite(length), hn::Gt(length, hn::Zero(DF())));
  const VF inverse = hn::Div(Splat(1.0f), length);
  return {hn::IfThenElse(usable, hn::Mul(v.x, inverse), v.x),
          hn::IfThenElse(usable, hn::Mul(v.y, inverse), v.y),
          hn::IfThenElse(usable, hn::Mul(v.z, inverse), v.z)};
}

struct ColorV {
  VF r, g, b, a;
};

ColorV Splat4(const D3DCOLORVALUE& c) {
  return {Splat(c.r), Splat(c.g), Splat(c.b), Splat(c.a)};
}

void LightFour(const FourVertexInputs& in, const TransformSetup& transforms,
               const LightingSetup& lighting, bool normalize, D3DCOLORVALUE (&out)[4]) {
  HWY_ALIGN float diffuseIn[4 * kGroup];
  std::memcpy(diffuseIn, in.diffuse, sizeof diffuseIn);
  HWY_ALIGN float lit[4 * kGroup];
  const VF zero = hn::Zero(DF());
  for (std::size_t k = 0; k < kGroup; k += kStep) {
    Vec3V position = {zero, zero, zero};
    if (lighting.needsPosition) {
      const Vec3V p = LoadVectors(in.positions + 3 * k);
      const Mat4& m = transforms.worldView;
      position = {PointColumn(p, m, 0), PointColumn(p, m, 1), PointColumn(p, m, 2)};
    }
    const Vec3V n = LoadVectors(in.normals + 3 * k);
    const Mat3& nm = transforms.normalMatrix;
    Vec3V normal = {DirectionColumn(n, nm, 0), DirectionColumn(n, nm, 1),
                    DirectionColumn(n, nm, 2)};
    if (normalize) normal = Normalize(normal);
    ColorV vertex = {zero, zero, zero, zero};
    if (lighting.diffuseFromVertex || lighting.ambientFromVertex || lighting.emissiveFromVertex)
      hn::LoadInterleaved4(DF(), diffuseIn + 4 * k, vertex.r, vertex.g, vertex.b, vertex.a);
    const ColorV md = lighting.diffuseFromVertex ? vertex : Splat4(lighting.material.Diffuse);
    const ColorV ma = lighting.ambientFromVertex ? vertex : Splat4(lighting.material.Ambient);
    const ColorV me = lighting.emissiveFromVertex ? vertex : Splat4(lighting.material.Emissive);
    RgbV ambient = Splat(lighting.globalAmbient);
    RgbV diffuse = {zero, zero, zero};
    for (std::size_t i = 0; i < lighting.lightCount; ++i) {
      AccumulateLight(lighting.lights[i], position, normal, ambient, diffuse);
    }
    hn::StoreInterleaved4(Combine(me.r, ma.r, ambient.r, md.r, diffuse.r),
                          Combine(me.g, ma.g, ambient.g, md.g, diffuse.g),
                          Combine(me.b, ma.b, ambient.b, md.b, diffuse.b), Saturate(md.a), DF(),
                          lit + 4 * k);
  }
  std::memcpy(out, lit, sizeof out);
}

}  // namespace

const VertexKernels* GetVertexKernels() {
  static constexpr VertexKernels kKernels = {TransformVertices, TransformListed, LightFour};
  return &kKernels;
}

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace swd3d {

HWY_EXPORT(GetVertexKernels);

const VertexKernels& ChosenVertexKernels() {
  return *HWY_DYNAMIC_DISPATCH(GetVertexKernels)();
}

}  // namespace swd3d
#endif
