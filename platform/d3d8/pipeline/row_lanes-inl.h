// What the row shaders of every family share, built for each instruction set: a block row's
// eight lanes (one vector of eight, two of four or, on the portable set, eight of one), their
// values at a block's first row and their steps down it, the edge tests, and the shading of
// one row by the per-pixel rule. Each family of shaders (block_shaders.cpp, cleared_shaders.cpp,
// column_shader.cpp, narrow_block.cpp) fills its entries of each instruction set's table
// (row_shaders.cpp).

// Per-target include guard, toggled for each instruction set.
#if defined(SWD3D_ROW_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef SWD3D_ROW_LANES_INL_H_
#undef SWD3D_ROW_LANES_INL_H_
#else
#define SWD3D_ROW_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/pipeline/lane_steps.h"
#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/pixel_rule-inl.h"
#include "platform/d3d8/pipeline/raster_rows.h"
#include "platform/d3d8/pipeline/row_shader_table.h"
#include "platform/d3d8/pipeline/stage_types.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {
namespace row_lanes {

namespace hn = hwy::HWY_NAMESPACE;

// A row of a block takes one vector of eight lanes, two of four or, on the portable
// instruction set, eight of one.
using DF = hn::CappedTag<float, kBlockSize>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using D16 = hn::Rebind<std::uint16_t, DI>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;
using VU = hn::Vec<DU>;
using MI = hn::Mask<DI>;
constexpr std::size_t kLanes = hn::MaxLanes(DF());
constexpr int kChunks = static_cast<int>(kBlockSize / kLanes);

// How a block's pixels are tested against the edges: not at all in a block wholly inside,
// else in 32-bit lanes where the edges allow (LaneSteps::edgesFit32), else in 64 bits.
enum class Cover { kWhole, kEdges64, kEdges32 };

// The values of one row: the edges at its first pixel (or, in 32 bits, at each lane), depth
// and colour planes at each lane.
struct Row {
  // Declared, so that it is built for the instruction set: an implicit one is not everywhere.
  HWY_INLINE Row() {}

  std::int64_t edge[3];
  VI edgeLanes[3][kChunks];
  VU depth[kChunks];
  VF q[kChunks], r[kChunks], g[kChunks], b[kChunks];
};

// Doubles for the planes, four at a time where the instruction set has them.
using DD = hn::CappedTag<double, 4>;
constexpr std::size_t kDoubleLanes = hn::MaxLanes(DD());

// The depth and colour planes at a block's top-left pixel (i0, j0), exact: depth in wrapping
// integers, the four colour planes in double, each rounded to float once. Planes of a
// constant-colour triangle are not read. Rows carry depth with half a unit of the buffer added
// (see StoredDepth), as it starts here.
struct BlockStart {
  std::uint32_t depth;
  HWY_ALIGN float planes[4];
};

HWY_INLINE BlockStart StartOfBlock(const TriangleSetup& t, const LaneSteps& s, int i0, int j0) {
  const int di = i0 - t.minX;
  const int dj = j0 - t.minY;
  BlockStart start;
  start.depth = static_cast<std::uint32_t>(t.depth.atOrigin + t.depth.dx * di + t.depth.dy * dj) +
                kDepthFixedHalf;
  if (!t.constantColor) {
    const DD dd;
    const hn::Rebind<float, DD> df;
    const auto alongX = hn::Set(dd, static_cast<double>(di));
    const auto alongY = hn::Set(dd, static_cast<double>(dj));
    for (std::size_t p = 0; p < 4; p += kDoubleLanes) {
      const auto at = hn::Add(
          hn::Add(hn::Load(dd, s.planeAtOrigin + p), hn::Mul(hn::Load(dd, s.planeDx + p), alongX)),
          hn::Mul(hn::Load(dd, s.planeDy + p), alongY));
      hn::StoreU(hn::DemoteTo(df, at), df, start.planes + p);
    }
  }
  return start;
}

// step * k for the eight lanes, each product in double rounded to float once.
HWY_INLINE void LaneMultiples(double step, float (&lanes)[kBlockSize]) {
  const DD dd;
  const hn::Rebind<float, DD> df;
  for (std::size_t k = 0; k < kBlockSize; k += kDoubleLanes) {
    const auto product = hn::Mul(hn::Set(dd, step), hn::Iota(dd, static_cast<double>(k)));
    hn::StoreU(hn::DemoteTo(df, product), df, lanes + k);
  }
}

// step * k for the eight lanes in 32 bits, wrapping as unsigned multiplication does.
template <typename Lane>
HWY_INLINE void LaneMultiples32(std::uint32_t step, Lane (&lanes)[kBlockSize]) {
  static_assert(sizeof(Lane) == 4);
  const DU du;
  for (std::size_t k = 0; k < kBlockSize; k += kLanes) {
    const VU product = hn::Mul(hn::Set(du, step), hn::Iota(du, static_cast<std::uint32_t>(k)));
    hn::Store(hn::BitCast(hn::Rebind<Lane, DU>(), product), hn::Rebind<Lane, DU>(), lanes + k);
  }
}

// The colour planes' steps, for triangles not of one colour.
HWY_INLINE void MakeColorSteps(const TriangleSetup& t, LaneSteps& s) {
  LaneMultiples(t.invW.dx, s.q);
  LaneMultiples(t.red.dx, s.r);
  LaneMultiples(t.green.dx, s.g);
  LaneMultiples(t.blue.dx, s.b);
  const AttributePlane* planes[4] = {&t.invW, &t.red, &t.green, &t.blue};
  for (int k = 0; k < 4; ++k) {
    s.planeAtOrigin[k] = planes[k]->atOrigin;
    s.planeDx[k] = planes[k]->dx;
    s.planeDy[k] = planes[k]->dy;
  }
  s.qDown = static_cast<float>(t.invW.dy);
  s.rDown = static_cast<float>(t.red.dy);
  s.gDown = static_cast<float>(t.green.dy);
  s.bDown = static_cast<float>(t.blue.dy);
}

// Exact at the block's top-left pixel, then offset by each lane's step.
template <Cover kCover, bool kConstantColor>
HWY_INLINE Row StartRow(const TriangleSetup& t, const LaneSteps& s, const std::int64_t (&corner)[3],
                        int i0, int j0) {
  const DF df;
  const DI di;
  const DU du;
  Row row;
  for (int k = 0; k < 3; ++k) {
    if constexpr (kCover == Cover::kEdges64) row.edge[k] = corner[k];
    // Edges that hold the whole block inside stay at zero: inside, and far from overflow.
    if constexpr (kCover == Cover::kEdges32) {
      const bool crosses = EdgeCrossesBlock(s, corner, k);
      const VI at = hn::Set(di, static_cast<std::int32_t>(corner[k]));
      for (int c = 0; c < kChunks; ++c) {
        row.edgeLanes[k][c] =
            crosses ? hn::Add(at, hn::Load(di, s.edge32[k] + c * kLanes)) : hn::Zero(di);
      }
    }
  }
  const BlockStart start = StartOfBlock(t, s, i0, j0);
  for (int c = 0; c < kChunks; ++c) {
    row.depth[c] = hn::Add(hn::Set(du, start.depth), hn::Load(du, s.depth + c * kLanes));
    if constexpr (!kConstantColor) {
      row.q[c] = hn::Add(hn::Set(df, start.planes[0]), hn::Load(df, s.q + c * kLanes));
      row.r[c] = hn::Add(hn::Set(df, start.planes[1]), hn::Load(df, s.r + c * kLanes));
      row.g[c] = hn::Add(hn::Set(df, start.planes[2]), hn::Load(df, s.g + c * kLanes));
      row.b[c] = hn::Add(hn::Set(df, start.planes[3]), hn::Load(df, s.b + c * kLanes));
    }
  }
  return row;
}

// How a row's values change to the next row's, held in locals: the stores to the target may
// alias anything, so values read through a reference would be read again per row.
template <Cover kCover, bool kConstantColor>
struct RowStep {
  RowStep(const LaneSteps& s, const std::int64_t (&corner)[3]) {
    const DF df;
    const DI di;
    for (int k = 0; k < 3; ++k) {
      edge[k] = s.edgeDown[k];
      edgeLanes[k] = kCover == Cover::kEdges32 && EdgeCrossesBlock(s, corner, k)
                         ? hn::Set(di, static_cast<std::int32_t>(s.edgeDown[k]))
                         : hn::Zero(di);
    }
    depth = hn::Set(DU(), s.depthDown);
    if constexpr (!kConstantColor) {
      q = hn::Set(df, s.qDown);
      r = hn::Set(df, s.rDown);
      g = hn::Set(df, s.gDown);
      b = hn::Set(df, s.bDown);
    }
  }

  HWY_INLINE void Apply(Row& row) const {
    for (int k = 0; k < 3; ++k) {
      if constexpr (kCover == Cover::kEdges64) row.edge[k] += edge[k];
      if constexpr (kCover == Cover::kEdges32) {
        for (int c = 0; c < kChunks; ++c)
          row.edgeLanes[k][c] = hn::Add(row.edgeLanes[k][c], edgeLanes[k]);
      }
    }
    for (int c = 0; c < kChunks; ++c) {
      row.depth[c] = hn::Add(row.depth[c], depth);
      if constexpr (!kConstantColor) {
        row.q[c] = hn::Add(row.q[c], q);
        row.r[c] = hn::Add(row.r[c], r);
        row.g[c] = hn::Add(row.g[c], g);
        row.b[c] = hn::Add(row.b[c], b);
      }
    }
  }

  std::int64_t edge[3];
  VI edgeLanes[3];
  VU depth;
  VF q, r, g, b;
};

// Outside some edge where any of the three values is negative.
HWY_INLINE MI OutsideAnEdge32(const Row& row, int c) {
  const VI any = hn::Or(hn::Or(row.edgeLanes[0][c], row.edgeLanes[1][c]), row.edgeLanes[2][c]);
  return hn::Lt(any, hn::Zero(DI()));
}

// The same in 64 bits, worked in two 32-bit halves: the low halves add with a carry into the
// high ones, whose sign is the value's.
HWY_INLINE MI OutsideAnEdge64(const LaneSteps& s, const Row& row, int c) {
  const DI di;
  const DU du;
  VI high = hn::Zero(di);
  for (int k = 0; k < 3; ++k) {
    const auto first = static_cast<std::uint64_t>(row.edge[k]);
    const VU firstLow = hn::Set(du, static_cast<std::uint32_t>(first));
    const VU low = hn::Add(firstLow, hn::Load(du, s.edgeLow[k] + c * kLanes));
    const VI carry = hn::BitCast(di, hn::VecFromMask(du, hn::Lt(low, firstLow)));  // -1 or 0
    const VI firstHigh = hn::Set(di, static_cast<std::int32_t>(first >> 32));
    high =
        hn::Or(high, hn::Sub(hn::Add(firstHigh, hn::Load(di, s.edgeHigh[k] + c * kLanes)), carry));
  }
  return hn::Lt(high, hn::Zero(di));
}

// A row's lanes, for the per-pixel rule (pixel_rule-inl.h), with what a block's rows read of
// the depth rule and the triangle held in locals (see RowStep).
struct RowRule {
  using Int = VI;
  using Unsigned = VU;
  using Float = VF;
  using Mask = MI;

  RowRule(const TriangleSetup& t, const DepthRule& rule)
      : lessFails(FailsUnless(rule.passMask & 1u)),
        equalFails(FailsUnless((rule.passMask >> 1) & 1u)),
        greaterFails(FailsUnless((rule.passMask >> 2) & 1u)),
        color(hn::Set(DI(), static_cast<std::int32_t>(t.color))),
        write(rule.write) {}

  // All ones where the relation fails the rule.
  static VI FailsUnless(unsigned bit) { return hn::Set(DI(), bit != 0 ? 0 : -1); }

  static HWY_INLINE MI Less(VI a, VI b) { return hn::Lt(a, b); }
  static HWY_INLINE MI Equal(VI a, VI b) { return hn::Eq(a, b); }
  static HWY_INLINE MI Greater(VI a, VI b) { return hn::Gt(a, b); }
  static HWY_INLINE VI Both(MI a, VI failing) { return hn::And(hn::VecFromMask(DI(), a), failing); }
  static HWY_INLINE MI AnyOf(VI a, VI b, VI c) { return hn::MaskFromVec(hn::Or(hn::Or(a, b), c)); }
  static HWY_INLINE VI IntOf(std::int32_t v) { return hn::Set(DI(), v); }
  static HWY_INLINE VF FloatOf(float v) { return hn::Set(DF(), v); }
  static HWY_INLINE VI Min(VI a, VI b) { return hn::Min(a, b); }
  static HWY_INLINE VI Max(VI a, VI b) { return hn::Max(a, b); }
  static HWY_INLINE VF Min(VF a, VF b) { return hn::Min(a, b); }
  // max(x, 0), NaN going to 0. The x86 instruction sets' max returns its second operand where
  // the first is NaN, which is this rule in one step; elsewhere a comparison picks.
  static HWY_INLINE VF ZeroUnlessPositive(VF x) {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    return hn::Max(x, hn::Zero(DF()));
#else
    return hn::IfThenElseZero(hn::Gt(x, hn::Zero(DF())), x);
#endif
  }
  static HWY_INLINE VF Add(VF a, VF b) {
    return hn::Add(a, b);
  }
  static HWY_INLINE VI ShiftDepth(VU fixed) {
    return hn::ShiftRight<kDepthFractionBits>(hn::BitCast(DI(), fixed));
  }
  static HWY_INLINE VI BitsOf(VF x) {
    return hn::BitCast(DI(), x);
  }
  template <int kShift>
  static HWY_INLINE VI ShiftLeft(VI v) {
    return hn::ShiftLeft<kShift>(v);
  }
  static HWY_INLINE VI Or(VI a, VI b) {
    return hn::Or(a, b);
  }
  static HWY_INLINE VI And(VI a, VI b) {
    return hn::And(a, b);
  }

  VI lessFails, equalFails, greaterFails;
  VI color;  // of a constant-colour triangle
  bool write;
};

// Perspective-correct colours as 0x00RRGGBB: the channel planes divided by the 1/w plane.
template <bool kConstantColor>
HWY_INLINE VI RowColors(const RowRule& rule, const Row& row, int c) {
  if constexpr (kConstantColor) {
    return rule.color;
  } else {
    const VF w = hn::Div(hn::Set(DF(), 1.0f), row.q[c]);
    return PackChannels(rule, ChannelBits(rule, hn::Mul(row.r[c], w)),
                        ChannelBits(rule, hn::Mul(row.g[c], w)),
                        ChannelBits(rule, hn::Mul(row.b[c], w)));
  }
}

// IfThenElse for 32-bit lanes, through the float lanes' selection, which reads one bit per
// lane where the integer one may need the mask spread over each byte first.
template <typename V>
HWY_INLINE V Select(MI mask, V yes, V no) {
  const DF df;
  const hn::DFromV<V> d;
  return hn::BitCast(
      d, hn::IfThenElse(hn::RebindMask(df, mask), hn::BitCast(df, yes), hn::BitCast(df, no)));
}

HWY_INLINE bool EveryLane(const MI (&mask)[kChunks]) {
  bool all = true;
  for (int c = 0; c < kChunks; ++c) all = all && hn::AllTrue(DI(), mask[c]);
  return all;
}

HWY_INLINE bool NoLane(const MI (&mask)[kChunks]) {
  bool none = true;
  for (int c = 0; c < kChunks; ++c) none = none && hn::AllFalse(DI(), mask[c]);
  return none;
}

// Eight pixels of a row: those covered that pass the depth test take the row's colour and,
// where the rule writes, its depth. Rows where none passes are left untouched, rows where all
// pass are written without reading. Lanes are tracked by whether they fail, which a block
// wholly inside starts without.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
HWY_INLINE void ShadeRow(const RowRule& rule, const LaneSteps& s, const Row& row,
                         std::uint32_t* pixels, std::uint16_t* depths) {
  const DI di;
  const DU du;
  MI fail[kChunks];
  for (int c = 0; c < kChunks; ++c) {
    if constexpr (kCover == Cover::kWhole) {
      fail[c] = hn::MaskFromVec(hn::Zero(di));
    } else if constexpr (kCover == Cover::kEdges32) {
      fail[c] = OutsideAnEdge32(row, c);
    } else {
      fail[c] = OutsideAnEdge64(s, row, c);
    }
  }
  if (kCover != Cover::kWhole && EveryLane(fail)) return;
  if constexpr (kDepth != DepthMode::kOff) {
    for (int c = 0; c < kChunks; ++c) {
      std::uint16_t* at = depths + c * kLanes;
      const VI z = StoredDepth<kDepth>(rule, row.depth[c]);
      const VI stored = hn::PromoteTo(di, hn::LoadU(D16(), at));
      const MI depthFails = DepthFails<kDepth>(rule, z, stored);
      fail[c] = kCover == Cover::kWhole ? depthFails : hn::Or(fail[c], depthFails);
      if (kDepth == DepthMode::kLessEqualWrite || rule.write)
        hn::StoreU(hn::DemoteTo(D16(), Select(fail[c], stored, z)), D16(), at);
    }
    if (EveryLane(fail)) return;
  }
  const bool all = (kCover == Cover::kWhole && kDepth == DepthMode::kOff) || NoLane(fail);
  for (int c = 0; c < kChunks; ++c) {
    std::uint32_t* at = pixels + c * kLanes;
    const VU colors = hn::BitCast(du, RowColors<kConstantColor>(rule, row, c));
    if (all) {
      hn::StoreU(colors, du, at);
    } else {
      hn::StoreU(Select(fail[c], hn::LoadU(du, at), colors), du, at);
    }
  }
}

// `rows` rows of one block from its first row on, into pixels `pitch` apart.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
HWY_INLINE void ShadeRowsAt(const RowRule& rule, const LaneSteps& s,
                            const RowStep<kCover, kConstantColor>& step, Row row,
                            std::uint32_t* pixels, std::uint16_t* depths, std::size_t pitch,
                            int rows) {
  for (int j = 0; j < rows; ++j) {
    ShadeRow<kCover, kConstantColor, kDepth>(rule, s, row, pixels, depths);
    step.Apply(row);
    pixels += pitch;
    if constexpr (kDepth != DepthMode::kOff) depths += pitch;
  }
}

// Rows j0 to j1 of one block from its first row on.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
HWY_INLINE void ShadeBlockRows(const RowRule& rule, const LaneSteps& s,
                               const RowStep<kCover, kConstantColor>& step, Row row,
                               const RenderTarget& target, int i0, int j0, int j1) {
  const auto pitch = static_cast<std::size_t>(target.width);
  const std::size_t first = static_cast<std::size_t>(j0) * pitch + i0;
  std::uint16_t* depths = kDepth == DepthMode::kOff ? nullptr : target.depth + first;
  ShadeRowsAt<kCover, kConstantColor, kDepth>(rule, s, step, row, target.color + first, depths,
                                              pitch, j1 - j0 + 1);
}

}  // namespace row_lanes

// Entries::Fill<kConstantColor, kDepth>(table) for every constant colour and depth mode.
template <class Entries>
HWY_INLINE void ForEachKind(RowShaderTable& table) {
  for (const auto fill : {Entries::template Fill<false, DepthMode::kOff>,
                          Entries::template Fill<false, DepthMode::kLessEqualWrite>,
                          Entries::template Fill<false, DepthMode::kAsRule>,
                          Entries::template Fill<true, DepthMode::kOff>,
                          Entries::template Fill<true, DepthMode::kLessEqualWrite>,
                          Entries::template Fill<true, DepthMode::kAsRule>})
    fill(table);
}

// Each family's entries of the table, for every constant colour and depth mode.
void FillBlockShaders(RowShaderTable& table);
void FillClearedShaders(RowShaderTable& table);
void FillColumnShaders(RowShaderTable& table);
void ShadeNarrowBlock(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                      const RenderTarget& target, const std::int64_t (&corner)[3], int i0, int j0,
                      int i1, int j1);

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();

#endif  // include guard
