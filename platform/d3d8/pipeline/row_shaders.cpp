#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/d3d8/pipeline/row_shaders.cpp"
#include "platform/d3d8/pipeline/row_shaders.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/d3d8/pipeline/block_walker.h"

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {
namespace {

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
// (see RoundedDepth), as it starts here.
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

// Whether the edges' values over one block, and one row past it, fit in 32 bits however far
// the block lies from them (see EdgeCrossesBlock): their rise over a block is below 2^30.
bool EdgeStepsFit32(const TriangleSetup& t) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  for (const EdgeFunction& e : t.edges) {
    const std::int64_t a = e.a < 0 ? -e.a : e.a;
    const std::int64_t b = e.b < 0 ? -e.b : e.b;
    if (a >= kLimit / (2 * kBlockSize) || b >= kLimit / (2 * kBlockSize)) return false;
  }
  return true;
}

// step * k for the eight lanes, each product in double rounded to float once.
void LaneMultiples(double step, float (&lanes)[kBlockSize]) {
  const DD dd;
  const hn::Rebind<float, DD> df;
  for (std::size_t k = 0; k < kBlockSize; k += kDoubleLanes) {
    const auto product = hn::Mul(hn::Set(dd, step), hn::Iota(dd, static_cast<double>(k)));
    hn::StoreU(hn::DemoteTo(df, product), df, lanes + k);
  }
}

// step * k for the eight lanes in 32 bits, wrapping as unsigned multiplication does.
template <typename Lane>
void LaneMultiples32(std::uint32_t step, Lane (&lanes)[kBlockSize]) {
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

void MakeLaneSteps(const TriangleSetup& t, LaneSteps& s) {
  s.edgesFit32 = EdgeStepsFit32(t);
  // Depth wraps modulo 2^32 by rule (see DepthFromFixed), so its steps may too.
  LaneMultiples32(static_cast<std::uint32_t>(t.depth.dx), s.depth);
  for (int e = 0; e < 3; ++e) {
    if (s.edgesFit32) {
      LaneMultiples32(static_cast<std::uint32_t>(t.edges[e].a), s.edge32[e]);
    } else {
      for (int k = 0; k < kBlockSize; ++k) {
        const auto along = static_cast<std::uint64_t>(t.edges[e].a * k);
        s.edgeLow[e][k] = static_cast<std::uint32_t>(along);
        s.edgeHigh[e][k] = static_cast<std::int32_t>(along >> 32);
      }
    }
    s.edgeDown[e] = t.edges[e].b;
    s.blockLowest[e] = (t.edges[e].a < 0 ? t.edges[e].a * (kBlockSize - 1) : 0) +
                       (t.edges[e].b < 0 ? t.edges[e].b * (kBlockSize - 1) : 0);
  }
  s.depthDown = static_cast<std::uint32_t>(t.depth.dy);
  if (!t.constantColor) MakeColorSteps(t, s);
}

// The steps of a triangle drawn by ShadeColumn: those of MakeLaneSteps its rows read, with
// every edge in 32 bits.
template <bool kConstantColor>
HWY_INLINE void MakeColumnSteps(const TriangleSetup& t, LaneSteps& s) {
  LaneMultiples32(static_cast<std::uint32_t>(t.depth.dx), s.depth);
  for (int e = 0; e < 3; ++e) {
    LaneMultiples32(static_cast<std::uint32_t>(t.edges[e].a), s.edge32[e]);
    s.edgeDown[e] = t.edges[e].b;
  }
  s.depthDown = static_cast<std::uint32_t>(t.depth.dy);
  if constexpr (!kConstantColor) MakeColorSteps(t, s);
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

// DepthFromFixed for each lane before its clamp: round(Z * 65535), from depth that carries the
// half unit DepthFromFixed adds (wrapping alike, so the sum is the same), set in at the start of
// each row's steps rather than added to every row.
HWY_INLINE VI RoundedDepth(VU fixedPlusHalf) {
  return hn::ShiftRight<kDepthFractionBits>(hn::BitCast(DI(), fixedPlusHalf));
}

// Clamped into the buffer's range. Where the test is less-or-equal, a depth below zero passes
// and is stored as 0 just as 0 itself would, so only the upper bound needs applying.
template <DepthMode kDepth>
HWY_INLINE VI RowDepth(VU fixedPlusHalf) {
  const DI di;
  const VI below = hn::Min(RoundedDepth(fixedPlusHalf), hn::Set(di, 0xFFFF));
  if constexpr (kDepth == DepthMode::kLessEqualWrite) return below;
  return hn::Max(below, hn::Zero(di));
}

// What a block's rows read of the depth rule and the triangle, in locals (see RowStep).
struct RowRule {
  RowRule(const TriangleSetup& t, const DepthRule& rule)
      : lessFails(FailsUnless(rule.passMask & 1u)),
        equalFails(FailsUnless((rule.passMask >> 1) & 1u)),
        greaterFails(FailsUnless((rule.passMask >> 2) & 1u)),
        color(hn::Set(DI(), static_cast<std::int32_t>(t.color))),
        write(rule.write) {}

  // Where DepthPasses fails, for each lane.
  HWY_INLINE MI Fails(VI incoming, VI stored) const {
    const DI di;
    const VI fails =
        hn::Or(hn::Or(hn::And(hn::VecFromMask(di, hn::Lt(incoming, stored)), lessFails),
                      hn::And(hn::VecFromMask(di, hn::Eq(incoming, stored)), equalFails)),
               hn::And(hn::VecFromMask(di, hn::Gt(incoming, stored)), greaterFails));
    return hn::MaskFromVec(fails);
  }

  // All ones where the relation fails the rule.
  static VI FailsUnless(unsigned bit) { return hn::Set(DI(), bit != 0 ? 0 : -1); }

  VI lessFails, equalFails, greaterFails;
  VI color;  // of a constant-colour triangle
  bool write;
};

// A channel from its scaled value, as ChannelFromScaled: clamped to [0, 255] (NaN to 0), then
// rounded to the nearest level by adding 2^23, which leaves the channel in the low bits of the
// float: the three channels are then shifted into place with no conversion at all.
// max(x, 0), NaN going to 0. The x86 instruction sets' max returns its second operand where
// the first is NaN, which is this rule in one step; elsewhere a comparison picks.
HWY_INLINE VF ZeroUnlessPositive(VF x) {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
  return hn::Max(x, hn::Zero(DF()));
#else
  return hn::IfThenElseZero(hn::Gt(x, hn::Zero(DF())), x);
#endif
}

HWY_INLINE VI ChannelInLowBits(VF scaled) {
  const DF df;
  const VF kept = hn::Min(ZeroUnlessPositive(scaled), hn::Set(df, 255.0f));
  return hn::BitCast(DI(), hn::Add(kept, hn::Set(df, kRoundingOffset)));
}

// Perspective-correct colours as 0x00RRGGBB: the channel planes divided by the 1/w plane.
// Shifts drop the exponent bits of red and green; blue's are masked off.
template <bool kConstantColor>
HWY_INLINE VI RowColors(const RowRule& rule, const Row& row, int c) {
  if constexpr (kConstantColor) {
    return rule.color;
  } else {
    const VF w = hn::Div(hn::Set(DF(), 1.0f), row.q[c]);
    const VI r = ChannelInLowBits(hn::Mul(row.r[c], w));
    const VI g = ChannelInLowBits(hn::Mul(row.g[c], w));
    const VI b = ChannelInLowBits(hn::Mul(row.b[c], w));
    return hn::Or(hn::Or(hn::ShiftLeft<16>(r), hn::ShiftLeft<8>(g)),
                  hn::And(b, hn::Set(DI(), 0xFF)));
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
      const VI z = RowDepth<kDepth>(row.depth[c]);
      const VI stored = hn::PromoteTo(di, hn::LoadU(D16(), at));
      const MI depthFails =
          kDepth == DepthMode::kLessEqualWrite ? hn::Gt(z, stored) : rule.Fails(z, stored);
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

// Rows j0 to j1 of one block from its first row on.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
HWY_INLINE void ShadeBlockRows(const RowRule& rule, const LaneSteps& s,
                               const RowStep<kCover, kConstantColor>& step, Row row,
                               const RenderTarget& target, int i0, int j0, int j1) {
  const auto pitch = static_cast<std::size_t>(target.width);
  const std::size_t first = static_cast<std::size_t>(j0) * pitch + i0;
  std::uint32_t* pixels = target.color + first;
  std::uint16_t* depths = kDepth == DepthMode::kOff ? nullptr : target.depth + first;
  for (int j = j0; j <= j1; ++j) {
    ShadeRow<kCover, kConstantColor, kDepth>(rule, s, row, pixels, depths);
    step.Apply(row);
    pixels += pitch;
    if constexpr (kDepth != DepthMode::kOff) depths += pitch;
  }
}

// A block not wholly inside. Each row's lanes are tested against the edges directly, without
// classifying the row first: for small triangles, partly covered rows are the rule.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
void ShadePartlyInside(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                       const RenderTarget& target, const std::int64_t (&corner)[3], int i0, int j0,
                       int j1) {
  const RowRule rowRule(t, rule);
  const RowStep<kCover, kConstantColor> step(s, corner);
  ShadeBlockRows<kCover, kConstantColor, kDepth>(
      rowRule, s, step, StartRow<kCover, kConstantColor>(t, s, corner, i0, j0), target, i0, j0, j1);
}

// A run of blocks wholly inside, side by side: the steps from row to row are set up once for
// the run.
template <bool kConstantColor, DepthMode kDepth>
void ShadeWhollyInside(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                       const RenderTarget& target, int i0, int blocks, int j0, int j1) {
  constexpr std::int64_t kNoEdges[3] = {0, 0, 0};
  const RowRule rowRule(t, rule);
  const RowStep<Cover::kWhole, kConstantColor> step(s, kNoEdges);
  for (int n = 0; n < blocks; ++n, i0 += kBlockSize) {
    ShadeBlockRows<Cover::kWhole, kConstantColor, kDepth>(
        rowRule, s, step, StartRow<Cover::kWhole, kConstantColor>(t, s, kNoEdges, i0, j0), target,
        i0, j0, j1);
  }
}

// Where a block's lanes find the pixels' old colour and depth: in the buffers, in a clear
// still to be written (every lane), or in some lanes the one and in the others the other.
enum class Prior { kBuffers, kCleared, kMixed };

struct ClearLanes {
  HWY_INLINE ClearLanes() {}  // declared, as Row's is

  VI color, depth;
  MI cleared[kChunks];  // where kMixed: the lanes whose columns still hold the clear
};

constexpr unsigned kAllLanes = (1u << kBlockSize) - 1;

// Lane k's mask set where bit k of `bits` is.
HWY_INLINE void LanesOfBits(unsigned bits, MI (&lanes)[kChunks]) {
  const DI di;
  const VI set = hn::Set(di, static_cast<std::int32_t>(bits));
  for (int c = 0; c < kChunks; ++c) {
    const VI bit = hn::Shl(hn::Set(di, 1), hn::Iota(di, static_cast<std::int32_t>(c * kLanes)));
    lanes[c] = hn::Ne(hn::And(set, bit), hn::Zero(di));
  }
}

// A row as ShadeRow draws it over old values that are `kPrior`'s, every lane's colour and
// depth stored: lanes outside the triangle or failing the test store their old values, so
// that the row ends as ShadeRow would have left it had the clear been written.
template <Cover kCover, bool kConstantColor, DepthMode kDepth, Prior kPrior>
HWY_INLINE void ShadeClearedRow(const RowRule& rule, const LaneSteps& s, const ClearLanes& clear,
                                const Row& row, std::uint32_t* pixels, std::uint16_t* depths) {
  const DI di;
  const DU du;
  MI outside[kChunks];
  for (int c = 0; c < kChunks; ++c) {
    if constexpr (kCover == Cover::kWhole) {
      outside[c] = hn::MaskFromVec(hn::Zero(di));
    } else if constexpr (kCover == Cover::kEdges32) {
      outside[c] = OutsideAnEdge32(row, c);
    } else {
      outside[c] = OutsideAnEdge64(s, row, c);
    }
  }
  // A row wholly outside keeps its old values: only the clear's are written.
  if (kCover != Cover::kWhole && EveryLane(outside)) {
    for (int c = 0; c < kChunks; ++c) {
      const MI cleared =
          kPrior == Prior::kMixed ? clear.cleared[c] : hn::MaskFromVec(hn::Set(di, -1));
      if (depths != nullptr) {
        std::uint16_t* at = depths + c * kLanes;
        const VI old = hn::PromoteTo(di, hn::LoadU(D16(), at));
        hn::StoreU(hn::DemoteTo(D16(), Select(cleared, clear.depth, old)), D16(), at);
      }
      std::uint32_t* at = pixels + c * kLanes;
      const VI old = hn::BitCast(di, hn::LoadU(du, at));
      hn::StoreU(hn::BitCast(du, Select(cleared, clear.color, old)), du, at);
    }
    return;
  }
  for (int c = 0; c < kChunks; ++c) {
    MI fail = outside[c];
    if (kDepth != DepthMode::kOff || depths != nullptr) {
      std::uint16_t* at = depths + c * kLanes;
      VI stored = clear.depth;
      if constexpr (kPrior == Prior::kMixed)
        stored = Select(clear.cleared[c], clear.depth, hn::PromoteTo(di, hn::LoadU(D16(), at)));
      VI written = stored;
      if constexpr (kDepth != DepthMode::kOff) {
        const VI z = RowDepth<kDepth>(row.depth[c]);
        const MI depthFails =
            kDepth == DepthMode::kLessEqualWrite ? hn::Gt(z, stored) : rule.Fails(z, stored);
        fail = hn::Or(fail, depthFails);
        if (kDepth == DepthMode::kLessEqualWrite || rule.write) written = Select(fail, stored, z);
      }
      hn::StoreU(hn::DemoteTo(D16(), written), D16(), at);
    }
    std::uint32_t* at = pixels + c * kLanes;
    VI old = clear.color;
    if constexpr (kPrior == Prior::kMixed)
      old = Select(clear.cleared[c], clear.color, hn::BitCast(di, hn::LoadU(du, at)));
    const VI colors = RowColors<kConstantColor>(rule, row, c);
    hn::StoreU(hn::BitCast(du, Select(fail, old, colors)), du, at);
  }
}

template <Cover kCover, bool kConstantColor, DepthMode kDepth, Prior kPrior>
HWY_INLINE void ShadeClearedBlockRows(const RowRule& rule, const LaneSteps& s,
                                      const ClearLanes& clear,
                                      const RowStep<kCover, kConstantColor>& step, Row row,
                                      const RenderTarget& target, int i0, int j0, int j1) {
  const auto pitch = static_cast<std::size_t>(target.width);
  const std::size_t first = static_cast<std::size_t>(j0) * pitch + i0;
  std::uint32_t* pixels = target.color + first;
  std::uint16_t* depths = target.depth == nullptr ? nullptr : target.depth + first;
  for (int j = j0; j <= j1; ++j) {
    ShadeClearedRow<kCover, kConstantColor, kDepth, kPrior>(rule, s, clear, row, pixels, depths);
    step.Apply(row);
    pixels += pitch;
    if (depths != nullptr) depths += pitch;
  }
}

// One block down every pixel row of its cells, whose lanes `cleared` (bit k for lane k) still
// hold the clear: which lanes read the buffers is chosen once for the block.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
HWY_INLINE void ShadeBlockOverCells(const RowRule& rule, const LaneSteps& s, ClearLanes& clear,
                                    unsigned cleared, const RowStep<kCover, kConstantColor>& step,
                                    const Row& row, const RenderTarget& target, int i0, int j0,
                                    int j1) {
  if (cleared == 0) {
    ShadeBlockRows<kCover, kConstantColor, kDepth>(rule, s, step, row, target, i0, j0, j1);
  } else if (cleared == kAllLanes) {
    ShadeClearedBlockRows<kCover, kConstantColor, kDepth, Prior::kCleared>(rule, s, clear, step,
                                                                           row, target, i0, j0, j1);
  } else {
    LanesOfBits(cleared, clear.cleared);
    ShadeClearedBlockRows<kCover, kConstantColor, kDepth, Prior::kMixed>(rule, s, clear, step, row,
                                                                         target, i0, j0, j1);
  }
}

HWY_INLINE ClearLanes ClearOf(const ClearedCells::Row& cells) {
  const DI di;
  ClearLanes clear;
  clear.color = hn::Set(di, static_cast<std::int32_t>(cells.color));
  clear.depth = hn::Set(di, static_cast<std::int32_t>(cells.depth));
  return clear;
}

// ShadeWhollyInside over a row of cells some of whose columns still hold the clear.
template <bool kConstantColor, DepthMode kDepth>
void ShadeWhollyInsideCleared(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                              const RenderTarget& target, const ClearedCells::Row& cells, int i0,
                              int blocks, int j0, int j1) {
  constexpr std::int64_t kNoEdges[3] = {0, 0, 0};
  const RowRule rowRule(t, rule);
  const RowStep<Cover::kWhole, kConstantColor> step(s, kNoEdges);
  ClearLanes clear = ClearOf(cells);
  for (int n = 0; n < blocks; ++n, i0 += kBlockSize) {
    ShadeBlockOverCells<Cover::kWhole, kConstantColor, kDepth>(
        rowRule, s, clear, cells.TakeBlock(i0), step,
        StartRow<Cover::kWhole, kConstantColor>(t, s, kNoEdges, i0, j0), target, i0, j0, j1);
  }
}

// ShadePartlyInside over a row of cells some of whose columns still hold the clear.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
void ShadePartlyInsideCleared(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                              const RenderTarget& target, const std::int64_t (&corner)[3], int i0,
                              int j0, int j1, const ClearedCells::Row& cells) {
  const RowRule rowRule(t, rule);
  const RowStep<kCover, kConstantColor> step(s, corner);
  ClearLanes clear = ClearOf(cells);
  ShadeBlockOverCells<kCover, kConstantColor, kDepth>(
      rowRule, s, clear, cells.TakeBlock(i0), step,
      StartRow<kCover, kConstantColor>(t, s, corner, i0, j0), target, i0, j0, j1);
}

// A triangle whose bounds fit one column of blocks, from column i0, rows top to bottom, with
// edges short enough that their values over the column fit in 32 bits (see FitsOneColumn).
// Each row's values are the very ones the block walker's would hold: depth and edges are
// exact integers, evaluated at the first row; the colour planes start afresh at each block's
// first row and are stepped row by row from there, through the rows above `top` too, which
// are not tested.
template <bool kConstantColor, DepthMode kDepth>
void ShadeColumn(const TriangleSetup& t, const DepthRule& rule, const RenderTarget& target, int i0,
                 int top, int bottom) {
  const DF df;
  const DI di;
  const DU du;
  LaneSteps s;
  MakeColumnSteps<kConstantColor>(t, s);
  const RowRule rowRule(t, rule);
  Row row;
  VI edgeDown[3];
  for (int k = 0; k < 3; ++k) {
    const EdgeFunction& e = t.edges[k];
    const VI at = hn::Set(di, static_cast<std::int32_t>(e.a * i0 + e.b * top + e.c));
    for (int c = 0; c < kChunks; ++c)
      row.edgeLanes[k][c] = hn::Add(at, hn::Load(di, s.edge32[k] + c * kLanes));
    edgeDown[k] = hn::Set(di, static_cast<std::int32_t>(e.b));
  }
  const auto depthAt = static_cast<std::uint32_t>(t.depth.atOrigin + t.depth.dx * (i0 - t.minX) +
                                                  t.depth.dy * (top - t.minY)) +
                       kDepthFixedHalf;
  for (int c = 0; c < kChunks; ++c)
    row.depth[c] = hn::Add(hn::Set(du, depthAt), hn::Load(du, s.depth + c * kLanes));
  const VU depthDown = hn::Set(du, s.depthDown);
  // A constant-colour triangle has no colour steps.
  const VF qDown = kConstantColor ? hn::Zero(df) : hn::Set(df, s.qDown);
  const VF rDown = kConstantColor ? hn::Zero(df) : hn::Set(df, s.rDown);
  const VF gDown = kConstantColor ? hn::Zero(df) : hn::Set(df, s.gDown);
  const VF bDown = kConstantColor ? hn::Zero(df) : hn::Set(df, s.bDown);
  const auto stepColors = [&] {
    for (int c = 0; c < kChunks; ++c) {
      row.q[c] = hn::Add(row.q[c], qDown);
      row.r[c] = hn::Add(row.r[c], rDown);
      row.g[c] = hn::Add(row.g[c], gDown);
      row.b[c] = hn::Add(row.b[c], bDown);
    }
  };
  const auto pitch = static_cast<std::size_t>(target.width);
  const std::size_t first = static_cast<std::size_t>(top) * pitch + i0;
  std::uint32_t* pixels = target.color + first;
  std::uint16_t* depths = kDepth == DepthMode::kOff ? nullptr : target.depth + first;
  int j = top;
  for (int j0 = top - top % kBlockSize; j <= bottom; j0 += kBlockSize) {
    if constexpr (!kConstantColor) {
      const BlockStart start = StartOfBlock(t, s, i0, j0);
      for (int c = 0; c < kChunks; ++c) {
        row.q[c] = hn::Add(hn::Set(df, start.planes[0]), hn::Load(df, s.q + c * kLanes));
        row.r[c] = hn::Add(hn::Set(df, start.planes[1]), hn::Load(df, s.r + c * kLanes));
        row.g[c] = hn::Add(hn::Set(df, start.planes[2]), hn::Load(df, s.g + c * kLanes));
        row.b[c] = hn::Add(hn::Set(df, start.planes[3]), hn::Load(df, s.b + c * kLanes));
      }
      for (int above = j0; above < j; ++above) stepColors();
    }
    const int last = std::min(j0 + kBlockSize - 1, bottom);
    for (; j <= last; ++j) {
      ShadeRow<Cover::kEdges32, kConstantColor, kDepth>(rowRule, s, row, pixels, depths);
      for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < kChunks; ++c)
          row.edgeLanes[k][c] = hn::Add(row.edgeLanes[k][c], edgeDown[k]);
      }
      for (int c = 0; c < kChunks; ++c) row.depth[c] = hn::Add(row.depth[c], depthDown);
      if constexpr (!kConstantColor) stepColors();
      pixels += pitch;
      if constexpr (kDepth != DepthMode::kOff) depths += pitch;
    }
  }
}

// A block cut short by the right side of the target, pixel by pixel so that nothing past it
// is touched: its lanes are those of a whole block, stepped alike, read out one by one.
template <bool kConstantColor>
void ShadeNarrow(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                 const RenderTarget& target, const std::int64_t (&corner)[3], int i0, int j0,
                 int i1, int j1) {
  const DF df;
  const DU du;
  const int count = i1 - i0 + 1;
  Row row = StartRow<Cover::kWhole, kConstantColor>(t, s, corner, i0, j0);
  const RowStep<Cover::kWhole, kConstantColor> step(s, corner);
  std::int64_t edge[3] = {corner[0], corner[1], corner[2]};
  const auto pitch = static_cast<std::size_t>(target.width);
  std::size_t at = static_cast<std::size_t>(j0) * pitch + i0;
  HWY_ALIGN std::uint32_t depth[kBlockSize];
  HWY_ALIGN float q[kBlockSize], r[kBlockSize], g[kBlockSize], b[kBlockSize];
  for (int j = j0; j <= j1; ++j, at += pitch) {
    for (int c = 0; c < kChunks; ++c) {
      hn::Store(row.depth[c], du, depth + c * kLanes);
      if constexpr (!kConstantColor) {
        hn::Store(row.q[c], df, q + c * kLanes);
        hn::Store(row.r[c], df, r + c * kLanes);
        hn::Store(row.g[c], df, g + c * kLanes);
        hn::Store(row.b[c], df, b + c * kLanes);
      }
    }
    for (int k = 0; k < count; ++k) {
      const std::int64_t e0 = edge[0] + t.edges[0].a * k;
      const std::int64_t e1 = edge[1] + t.edges[1].a * k;
      const std::int64_t e2 = edge[2] + t.edges[2].a * k;
      if ((e0 | e1 | e2) < 0) continue;
      if (rule.test) {
        const std::uint16_t z = DepthFromFixed(depth[k] - kDepthFixedHalf);
        if (!DepthPasses(rule.passMask, z, target.depth[at + k])) continue;
        if (rule.write) target.depth[at + k] = z;
      }
      if constexpr (kConstantColor) {
        target.color[at + k] = t.color;
      } else {
        const float w = 1.0f / q[k];
        target.color[at + k] = PackRgb(ChannelFromScaled(r[k] * w), ChannelFromScaled(g[k] * w),
                                       ChannelFromScaled(b[k] * w));
      }
    }
    for (int e = 0; e < 3; ++e) edge[e] += s.edgeDown[e];
    step.Apply(row);
  }
}

void ShadeNarrowBlock(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                      const RenderTarget& target, const std::int64_t (&corner)[3], int i0, int j0,
                      int i1, int j1) {
  if (t.constantColor) {
    ShadeNarrow<true>(t, rule, s, target, corner, i0, j0, i1, j1);
  } else {
    ShadeNarrow<false>(t, rule, s, target, corner, i0, j0, i1, j1);
  }
}

template <bool kConstantColor, DepthMode kDepth>
void FillShaders(RowShaderTable& table) {
  table.column[kConstantColor ? 1 : 0][static_cast<int>(kDepth)] =
      ShadeColumn<kConstantColor, kDepth>;
  RowShaders(&row)[2] = table.shaders[kConstantColor ? 1 : 0][static_cast<int>(kDepth)];
  row[0] = {ShadeWhollyInside<kConstantColor, kDepth>,
            ShadePartlyInside<Cover::kEdges64, kConstantColor, kDepth>,
            ShadeWhollyInsideCleared<kConstantColor, kDepth>,
            ShadePartlyInsideCleared<Cover::kEdges64, kConstantColor, kDepth>};
  row[1] = {ShadeWhollyInside<kConstantColor, kDepth>,
            ShadePartlyInside<Cover::kEdges32, kConstantColor, kDepth>,
            ShadeWhollyInsideCleared<kConstantColor, kDepth>,
            ShadePartlyInsideCleared<Cover::kEdges32, kConstantColor, kDepth>};
}

template <bool kConstantColor>
void FillShadersForColor(RowShaderTable& table) {
  FillShaders<kConstantColor, DepthMode::kOff>(table);
  FillShaders<kConstantColor, DepthMode::kLessEqualWrite>(table);
  FillShaders<kConstantColor, DepthMode::kAsRule>(table);
}

RowShaderTable MakeTable() {
  RowShaderTable table{};
  table.rasterize = RasterizeBlocksInRows;
  table.makeLaneSteps = MakeLaneSteps;
  table.narrowBlock = ShadeNarrowBlock;
  FillShadersForColor<false>(table);
  FillShadersForColor<true>(table);
  return table;
}

}  // namespace

const RowShaderTable* GetRowShaders() {
  static const RowShaderTable table = MakeTable();
  return &table;
}

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace swd3d {

HWY_EXPORT(GetRowShaders);

const RowShaderTable& ChosenRowShaders() {
  return *HWY_DYNAMIC_DISPATCH(GetRowShaders)();
}

}  // namespace swd3d
#endif
