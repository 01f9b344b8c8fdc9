#include "platform/d3d8/pipeline/wide_block_avx2.h"

#include <immintrin.h>

#include <cstddef>

// Only constants and types come from shared headers here, never inline functions or standard
// templates: a copy of one compiled for AVX2 could be the one the linker keeps for everyone.
namespace swd3d {
namespace {

constexpr int kWidth = 8;

enum class DepthMode { kOff, kLessEqualWrite, kAsRule };

constexpr unsigned kLessEqualMask = 0b011;  // less (bit 0) or equal (bit 1)

// How a block's pixels are tested against the edges: not at all in a block wholly inside,
// else in 32-bit lanes where the edges' steps allow (see EdgeStepsFit32), else in 64 bits.
enum class Cover { kWhole, kEdges64, kEdges32 };

// Whether edge k crosses the block at `corner`, rather than holding every pixel of it inside.
// A block that is not wholly outside any edge, and that a crossing edge runs through, holds
// values of that edge of both signs, so none is further from zero than the edge's rise over
// the block.
bool EdgeCrossesBlock(const WideBlockSteps& s, const std::int64_t (&corner)[3], int k) {
  return corner[k] + s.blockLowest[k] < 0;
}

// The values of one row: the edges at its first pixel (or, in 32 bits, at each lane), depth
// and colour planes at each lane.
struct Row {
  std::int64_t edge[3];
  __m256i edgeLanes[3];
  __m256i depth;
  __m256 q, r, g, b;
};

// Lane `k` of the four planes' values, spread over eight lanes and offset by each lane's step.
__m256 Lanes(__m256 planes, int k, const float (&steps)[kWidth]) {
  return _mm256_add_ps(_mm256_permutevar8x32_ps(planes, _mm256_set1_epi32(k)),
                       _mm256_load_ps(steps));
}

// Exact at the block's top-left pixel, as the two-group rows start: the four colour planes are
// evaluated together in double, each in the same operations as one alone.
template <Cover kCover>
[[gnu::always_inline]] inline Row StartRow(const TriangleSetup& t, const WideBlockSteps& s,
                                           const std::int64_t (&corner)[3], int i0, int j0) {
  Row row;
  for (int k = 0; k < 3; ++k) {
    if constexpr (kCover == Cover::kEdges64) row.edge[k] = corner[k];
    // Edges that hold the whole block inside stay at zero: inside, and far from overflow.
    if constexpr (kCover == Cover::kEdges32) {
      row.edgeLanes[k] =
          EdgeCrossesBlock(s, corner, k)
              ? _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(corner[k])),
                                 _mm256_load_si256(reinterpret_cast<const __m256i*>(s.edge32[k])))
              : _mm256_setzero_si256();
    }
  }
  const int di = i0 - t.minX;
  const int dj = j0 - t.minY;
  const auto depth =
      static_cast<std::uint32_t>(t.depth.atOrigin + t.depth.dx * di + t.depth.dy * dj);
  row.depth = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(depth)),
                               _mm256_load_si256(reinterpret_cast<const __m256i*>(s.depth)));
  const __m256d alongX = _mm256_mul_pd(_mm256_load_pd(s.planeDx), _mm256_set1_pd(di));
  const __m256d alongY = _mm256_mul_pd(_mm256_load_pd(s.planeDy), _mm256_set1_pd(dj));
  const __m256d atCorner =
      _mm256_add_pd(_mm256_add_pd(_mm256_load_pd(s.planeAtOrigin), alongX), alongY);
  const __m256 planes = _mm256_castps128_ps256(_mm256_cvtpd_ps(atCorner));
  row.q = Lanes(planes, 0, s.q);
  row.r = Lanes(planes, 1, s.r);
  row.g = Lanes(planes, 2, s.g);
  row.b = Lanes(planes, 3, s.b);
  return row;
}

// How a row's values change to the next row's, held in locals: the vector stores to the
// target may alias anything, so values read through a reference would be read again per row.
template <Cover kCover>
struct RowStep {
  RowStep(const WideBlockSteps& s, const std::int64_t (&corner)[3])
      : edge{s.edgeDown[0], s.edgeDown[1], s.edgeDown[2]},
        edgeLanes{LaneStep(s, corner, 0), LaneStep(s, corner, 1), LaneStep(s, corner, 2)},
        depth(_mm256_set1_epi32(static_cast<int>(s.depthDown))),
        q(_mm256_set1_ps(s.qDown)),
        r(_mm256_set1_ps(s.rDown)),
        g(_mm256_set1_ps(s.gDown)),
        b(_mm256_set1_ps(s.bDown)) {}

  static __m256i LaneStep(const WideBlockSteps& s, const std::int64_t (&corner)[3], int k) {
    if (kCover != Cover::kEdges32 || !EdgeCrossesBlock(s, corner, k)) return _mm256_setzero_si256();
    return _mm256_set1_epi32(static_cast<std::int32_t>(s.edgeDown[k]));
  }

  void Apply(Row& row) const {
    for (int k = 0; k < 3; ++k) {
      if constexpr (kCover == Cover::kEdges64) row.edge[k] += edge[k];
      if constexpr (kCover == Cover::kEdges32)
        row.edgeLanes[k] = _mm256_add_epi32(row.edgeLanes[k], edgeLanes[k]);
    }
    row.depth = _mm256_add_epi32(row.depth, depth);
    row.q = _mm256_add_ps(row.q, q);
    row.r = _mm256_add_ps(row.r, r);
    row.g = _mm256_add_ps(row.g, g);
    row.b = _mm256_add_ps(row.b, b);
  }

  std::int64_t edge[3];
  __m256i edgeLanes[3];
  __m256i depth;
  __m256 q, r, g, b;
};

// All ones in the lanes of pixels inside all three edges: inside when none of the three
// values has its sign bit set. The sign sits in each 64-bit value's upper half.
inline __m256i InsideAllEdges(const WideBlockSteps& s, const Row& row) {
  __m256i low = _mm256_setzero_si256();
  __m256i high = _mm256_setzero_si256();
  for (int k = 0; k < 3; ++k) {
    const __m256i first = _mm256_set1_epi64x(row.edge[k]);
    const auto* lanes = reinterpret_cast<const __m256i*>(s.edge[k]);
    low = _mm256_or_si256(low, _mm256_add_epi64(first, _mm256_load_si256(lanes)));
    high = _mm256_or_si256(high, _mm256_add_epi64(first, _mm256_load_si256(lanes + 1)));
  }
  // Upper halves in pixel order 0 1 4 5 | 2 3 6 7, then the middle quarters swapped.
  const __m256i upper = _mm256_castps_si256(_mm256_shuffle_ps(
      _mm256_castsi256_ps(low), _mm256_castsi256_ps(high), _MM_SHUFFLE(3, 1, 3, 1)));
  const __m256i ordered = _mm256_permute4x64_epi64(upper, _MM_SHUFFLE(3, 1, 2, 0));
  return _mm256_cmpgt_epi32(ordered, _mm256_set1_epi32(-1));
}

// The same in 32-bit lanes: inside where no value is negative.
inline __m256i InsideAllEdges32(const Row& row) {
  const __m256i any =
      _mm256_or_si256(_mm256_or_si256(row.edgeLanes[0], row.edgeLanes[1]), row.edgeLanes[2]);
  return _mm256_cmpgt_epi32(any, _mm256_set1_epi32(-1));
}

// round(Z * 65535) for the eight pixels, clamped into the buffer's range by unsigned
// saturation.
inline __m128i RowDepth(__m256i fixed) {
  const __m256i rounded = _mm256_srai_epi32(
      _mm256_add_epi32(fixed, _mm256_set1_epi32(static_cast<int>(kDepthFixedHalf))),
      kDepthFractionBits);
  return _mm_packus_epi32(_mm256_castsi256_si128(rounded), _mm256_extracti128_si256(rounded, 1));
}

// incoming <= stored as unsigned 16-bit values: the smaller of the two is the incoming one.
inline __m128i NotGreater(__m128i incoming, __m128i stored) {
  return _mm_cmpeq_epi16(_mm_min_epu16(incoming, stored), incoming);
}

inline __m128i Spread(unsigned bit) {
  return _mm_set1_epi16(static_cast<short>(bit != 0 ? -1 : 0));
}

inline __m128i DepthPasses(unsigned passMask, __m128i incoming, __m128i stored) {
  const __m128i equal = _mm_cmpeq_epi16(incoming, stored);
  const __m128i notGreater = NotGreater(incoming, stored);
  const __m128i less = _mm_andnot_si128(equal, notGreater);
  const __m128i passLess = _mm_and_si128(less, Spread(passMask & 1u));
  const __m128i passEqual = _mm_and_si128(equal, Spread((passMask >> 1) & 1u));
  const __m128i passGreater = _mm_andnot_si128(notGreater, Spread((passMask >> 2) & 1u));
  return _mm_or_si128(_mm_or_si128(passLess, passEqual), passGreater);
}

// Which of the row's pixels, in 16-bit lanes, pass the depth test among those `covered` (all
// of them in a block wholly inside), writing the depth of those that do.
template <Cover kCover, DepthMode kDepth>
inline __m128i TestRowDepth(const DepthRule& rule, const Row& row, __m256i covered,
                            std::uint16_t* depths) {
  const __m128i z = RowDepth(row.depth);
  auto* at = reinterpret_cast<__m128i*>(depths);
  const __m128i stored = _mm_loadu_si128(at);
  __m128i passes = kDepth == DepthMode::kLessEqualWrite ? NotGreater(z, stored)
                                                        : DepthPasses(rule.passMask, z, stored);
  if constexpr (kCover != Cover::kWhole) {
    passes = _mm_and_si128(passes, _mm_packs_epi32(_mm256_castsi256_si128(covered),
                                                   _mm256_extracti128_si256(covered, 1)));
  }
  if (kDepth == DepthMode::kLessEqualWrite || rule.write)
    _mm_storeu_si128(at, _mm_blendv_epi8(stored, z, passes));
  return passes;
}

// A channel from its scaled value, rounded after min(255, x), which keeps NaN (minps returns
// its second operand then). Truncation sends NaN and anything out of int32 range to INT_MIN;
// the saturating packs after it clamp everything below zero to 0.
inline __m256i RoundedBelow256(__m256 scaled) {
  const __m256 capped = _mm256_min_ps(_mm256_set1_ps(255.0f), scaled);
  return _mm256_cvttps_epi32(_mm256_add_ps(capped, _mm256_set1_ps(0.5f)));
}

// Channels into 0x00RRGGBB. The packs work within each half of the lanes, giving per half the
// bytes b0-b3 g0-g3 r0-r3 and four zeros, which a shuffle interleaves pixel by pixel.
inline __m256i PackRgb(__m256i r, __m256i g, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bytes =
      _mm256_packus_epi16(_mm256_packus_epi32(b, g), _mm256_packus_epi32(r, zero));
  const __m256i interleave =
      _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                       0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm256_shuffle_epi8(bytes, interleave);
}

// Perspective-correct colours: the channel planes divided by the 1/w plane, as 0x00RRGGBB.
template <bool kConstantColor>
inline __m256i RowColors(const TriangleSetup& t, const Row& row) {
  if constexpr (kConstantColor) {
    return _mm256_set1_epi32(static_cast<int>(t.color));
  } else {
    const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), row.q);
    return PackRgb(RoundedBelow256(_mm256_mul_ps(row.r, w)),
                   RoundedBelow256(_mm256_mul_ps(row.g, w)),
                   RoundedBelow256(_mm256_mul_ps(row.b, w)));
  }
}

// The row's colours where `pass` is set, the others kept. Rows where all pass are written
// without reading.
template <bool kConstantColor>
inline void WriteRowColors(const TriangleSetup& t, const Row& row, bool allPass, __m256i pass,
                           std::uint32_t* pixels) {
  const __m256i colors = RowColors<kConstantColor>(t, row);
  auto* at = reinterpret_cast<__m256i*>(pixels);
  if (allPass) {
    _mm256_storeu_si256(at, colors);
  } else {
    _mm256_storeu_si256(at, _mm256_blendv_epi8(_mm256_loadu_si256(at), colors, pass));
  }
}

// Eight pixels of a row; rows where no pixel passes are left untouched.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
inline void ShadeRow(const TriangleSetup& t, const DepthRule& rule, const WideBlockSteps& s,
                     const Row& row, std::uint32_t* pixels, std::uint16_t* depths) {
  __m256i covered = _mm256_set1_epi32(-1);
  if constexpr (kCover != Cover::kWhole) {
    covered = kCover == Cover::kEdges32 ? InsideAllEdges32(row) : InsideAllEdges(s, row);
    if (_mm256_testz_si256(covered, covered)) return;
  }
  if constexpr (kDepth == DepthMode::kOff) {
    const bool all =
        kCover == Cover::kWhole || _mm256_movemask_ps(_mm256_castsi256_ps(covered)) == 0xFF;
    WriteRowColors<kConstantColor>(t, row, all, covered, pixels);
  } else {
    const __m128i passes = TestRowDepth<kCover, kDepth>(rule, row, covered, depths);
    const int passBits = _mm_movemask_epi8(passes);
    if (passBits == 0) return;
    WriteRowColors<kConstantColor>(t, row, passBits == 0xFFFF, _mm256_cvtepi16_epi32(passes),
                                   pixels);
  }
}

// Rows j0 to j1 of one block from its first row on.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
[[gnu::always_inline]] inline void ShadeBlockRows(const TriangleSetup& t, const DepthRule& rule,
                                                  const WideBlockSteps& s,
                                                  const RowStep<kCover>& step, Row row,
                                                  const RenderTarget& target, int i0, int j0,
                                                  int j1) {
  const auto pitch = static_cast<std::size_t>(target.width);
  const std::size_t first = static_cast<std::size_t>(j0) * pitch + i0;
  std::uint32_t* pixels = target.color + first;
  std::uint16_t* depths = kDepth == DepthMode::kOff ? nullptr : target.depth + first;
  for (int j = j0; j <= j1; ++j) {
    ShadeRow<kCover, kConstantColor, kDepth>(t, rule, s, row, pixels, depths);
    step.Apply(row);
    pixels += pitch;
    if constexpr (kDepth != DepthMode::kOff) depths += pitch;
  }
}

// A block not wholly inside. Each row's lanes are tested against the edges directly, without
// classifying the row first: for small triangles, partly covered rows are the rule.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
void ShadeBlock(const TriangleSetup& t, const DepthRule& rule, const WideBlockSteps& s,
                const RenderTarget& target, const std::int64_t (&corner)[3], int i0, int j0,
                int j1) {
  const RowStep<kCover> step(s, corner);
  ShadeBlockRows<kCover, kConstantColor, kDepth>(
      t, rule, s, step, StartRow<kCover>(t, s, corner, i0, j0), target, i0, j0, j1);
}

// A run of blocks wholly inside, side by side: the steps from row to row are set up once for
// the run, and no edge is tested.
template <bool kConstantColor, DepthMode kDepth>
void ShadeWholeBlocks(const TriangleSetup& t, const DepthRule& rule, const WideBlockSteps& s,
                      const RenderTarget& target, int i0, int blocks, int j0, int j1) {
  constexpr std::int64_t kNoEdges[3] = {0, 0, 0};
  const RowStep<Cover::kWhole> step(s, kNoEdges);
  for (int n = 0; n < blocks; ++n, i0 += kWidth) {
    ShadeBlockRows<Cover::kWhole, kConstantColor, kDepth>(
        t, rule, s, step, StartRow<Cover::kWhole>(t, s, kNoEdges, i0, j0), target, i0, j0, j1);
  }
}

template <bool kConstantColor, DepthMode kDepth>
void PickShaders(bool edgeStepsFit32, WideBlockSteps& s) {
  s.whollyInside = ShadeWholeBlocks<kConstantColor, kDepth>;
  s.partlyInside = edgeStepsFit32 ? ShadeBlock<Cover::kEdges32, kConstantColor, kDepth>
                                  : ShadeBlock<Cover::kEdges64, kConstantColor, kDepth>;
}

template <bool kConstantColor>
void PickShadersForDepth(const DepthRule& rule, bool edgeStepsFit32, WideBlockSteps& s) {
  if (!rule.test) {
    PickShaders<kConstantColor, DepthMode::kOff>(edgeStepsFit32, s);
  } else if (rule.write && rule.passMask == kLessEqualMask) {
    PickShaders<kConstantColor, DepthMode::kLessEqualWrite>(edgeStepsFit32, s);
  } else {
    PickShaders<kConstantColor, DepthMode::kAsRule>(edgeStepsFit32, s);
  }
}

// Whether the edges' values over one block, and one row past it, fit in 32 bits however far
// the block lies from them (see EdgeCrossesBlock): their rise over a block is below 2^30.
bool EdgeStepsFit32(const TriangleSetup& t) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  for (const EdgeFunction& e : t.edges) {
    const std::int64_t a = e.a < 0 ? -e.a : e.a;
    const std::int64_t b = e.b < 0 ? -e.b : e.b;
    if (a >= kLimit / (2 * kWidth) || b >= kLimit / (2 * kWidth)) return false;
  }
  return true;
}

// step * k for the eight lanes, each rounded to float as the product alone would be.
void LaneMultiples(double step, float (&lanes)[kWidth]) {
  const __m256d spread = _mm256_set1_pd(step);
  _mm_store_ps(lanes, _mm256_cvtpd_ps(_mm256_mul_pd(spread, _mm256_setr_pd(0, 1, 2, 3))));
  _mm_store_ps(lanes + 4, _mm256_cvtpd_ps(_mm256_mul_pd(spread, _mm256_setr_pd(4, 5, 6, 7))));
}

// step * k for the eight lanes in 32 bits, wrapping as unsigned multiplication does.
template <typename Lane>
void StoreLaneMultiples32(std::int32_t step, Lane (&lanes)[kWidth]) {
  static_assert(sizeof(Lane) == 4);
  const __m256i multiples =
      _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), multiples);
}

void LaneMultiples(std::int64_t step, std::int64_t (&lanes)[kWidth]) {
  std::int64_t multiple = 0;
  for (std::int64_t& lane : lanes) {
    lane = multiple;
    multiple += step;
  }
}

}  // namespace

void MakeWideBlockSteps(const TriangleSetup& t, const DepthRule& rule, WideBlockSteps& s) {
  const bool edgeStepsFit32 = EdgeStepsFit32(t);
  if (t.constantColor) {
    PickShadersForDepth<true>(rule, edgeStepsFit32, s);
  } else {
    PickShadersForDepth<false>(rule, edgeStepsFit32, s);
  }
  LaneMultiples(t.invW.dx, s.q);
  LaneMultiples(t.red.dx, s.r);
  LaneMultiples(t.green.dx, s.g);
  LaneMultiples(t.blue.dx, s.b);
  // Depth wraps modulo 2^32 by rule, so its steps may too.
  StoreLaneMultiples32(static_cast<std::int32_t>(static_cast<std::uint32_t>(t.depth.dx)), s.depth);
  for (int e = 0; e < 3; ++e) {
    if (edgeStepsFit32) {
      StoreLaneMultiples32(static_cast<std::int32_t>(t.edges[e].a), s.edge32[e]);
    } else {
      LaneMultiples(t.edges[e].a, s.edge[e]);
    }
  }
  for (int e = 0; e < 3; ++e) {
    s.edgeDown[e] = t.edges[e].b;
    s.blockLowest[e] = (t.edges[e].a < 0 ? t.edges[e].a * (kWidth - 1) : 0) +
                       (t.edges[e].b < 0 ? t.edges[e].b * (kWidth - 1) : 0);
  }
  const AttributePlane* planes[4] = {&t.invW, &t.red, &t.green, &t.blue};
  for (int k = 0; k < 4; ++k) {
    s.planeAtOrigin[k] = planes[k]->atOrigin;
    s.planeDx[k] = planes[k]->dx;
    s.planeDy[k] = planes[k]->dy;
  }
  s.depthDown = static_cast<std::uint32_t>(t.depth.dy);
  s.qDown = static_cast<float>(t.invW.dy);
  s.rDown = static_cast<float>(t.red.dy);
  s.gDown = static_cast<float>(t.green.dy);
  s.bDown = static_cast<float>(t.blue.dy);
}

}  // namespace swd3d
