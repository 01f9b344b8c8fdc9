#include "platform/d3d8/pipeline/wide_block_avx2.h"

#include <immintrin.h>

#include <cstddef>

// Only constants and types come from shared headers here, never inline functions or standard
// templates: a copy of one compiled for AVX2 could be the one the linker keeps for everyone.
namespace swd3d {
namespace {

constexpr int kWidth = 8;

// Stored depth d is kept as the int16 d - 32768, which orders like d under signed comparison
// and which saturation clamps to the buffer's range.
constexpr std::int32_t kDepthBias = 32768;

enum class DepthMode { kOff, kLessEqualWrite, kAsRule };

constexpr unsigned kLessEqualMask = 0b011;  // less (bit 0) or equal (bit 1)

// The values of one row: the edges at its first pixel, depth and colour planes at each lane.
struct Row {
  std::int64_t edge[3];
  __m256i depth;
  __m256 q, r, g, b;
};

float PlaneAt(const AttributePlane& plane, int di, int dj) {
  return static_cast<float>(plane.atOrigin + plane.dx * di + plane.dy * dj);
}

__m256 Lanes(float first, const float (&steps)[kWidth]) {
  return _mm256_add_ps(_mm256_set1_ps(first), _mm256_load_ps(steps));
}

// Exact at the block's top-left pixel, as the two-group rows start.
Row StartRow(const TriangleSetup& t, const WideBlockSteps& s, int i0, int j0) {
  Row row;
  for (int k = 0; k < 3; ++k) row.edge[k] = t.edges[k].a * i0 + t.edges[k].b * j0 + t.edges[k].c;
  const int di = i0 - t.minX;
  const int dj = j0 - t.minY;
  const auto depth =
      static_cast<std::uint32_t>(t.depth.atOrigin + t.depth.dx * di + t.depth.dy * dj);
  row.depth = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(depth)),
                               _mm256_load_si256(reinterpret_cast<const __m256i*>(s.depth)));
  row.q = Lanes(PlaneAt(t.invW, di, dj), s.q);
  row.r = Lanes(PlaneAt(t.red, di, dj), s.r);
  row.g = Lanes(PlaneAt(t.green, di, dj), s.g);
  row.b = Lanes(PlaneAt(t.blue, di, dj), s.b);
  return row;
}

void StepDown(const WideBlockSteps& s, Row& row) {
  for (int k = 0; k < 3; ++k) row.edge[k] += s.edgeDown[k];
  row.depth = _mm256_add_epi32(row.depth, _mm256_set1_epi32(static_cast<int>(s.depthDown)));
  row.q = _mm256_add_ps(row.q, _mm256_set1_ps(s.qDown));
  row.r = _mm256_add_ps(row.r, _mm256_set1_ps(s.rDown));
  row.g = _mm256_add_ps(row.g, _mm256_set1_ps(s.gDown));
  row.b = _mm256_add_ps(row.b, _mm256_set1_ps(s.bDown));
}

enum class Coverage { kNone, kPartial, kFull };

// Coverage of a full row, by its two ends.
Coverage ClassifyRow(const WideBlockSteps& s, const Row& row) {
  bool full = true;
  for (int k = 0; k < 3; ++k) {
    if (row.edge[k] + s.rowHighest[k] < 0) return Coverage::kNone;
    full = full && row.edge[k] + s.rowLowest[k] >= 0;
  }
  return full ? Coverage::kFull : Coverage::kPartial;
}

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

// round(Z * 65535) for the eight pixels, clamped by saturation, biased.
inline __m128i BiasedDepth(__m256i fixed) {
  const __m256i rounded = _mm256_srai_epi32(
      _mm256_add_epi32(fixed, _mm256_set1_epi32(static_cast<int>(kDepthFixedHalf))),
      kDepthFractionBits);
  const __m256i biased = _mm256_sub_epi32(rounded, _mm256_set1_epi32(kDepthBias));
  return _mm_packs_epi32(_mm256_castsi256_si128(biased), _mm256_extracti128_si256(biased, 1));
}

inline __m128i Spread(unsigned bit) {
  return _mm_set1_epi16(static_cast<short>(bit != 0 ? -1 : 0));
}

inline __m128i DepthPasses(unsigned passMask, __m128i incoming, __m128i stored) {
  const __m128i less = _mm_and_si128(_mm_cmplt_epi16(incoming, stored), Spread(passMask & 1u));
  const __m128i equal =
      _mm_and_si128(_mm_cmpeq_epi16(incoming, stored), Spread((passMask >> 1) & 1u));
  const __m128i greater =
      _mm_and_si128(_mm_cmpgt_epi16(incoming, stored), Spread((passMask >> 2) & 1u));
  return _mm_or_si128(_mm_or_si128(less, equal), greater);
}

// Which of the row's pixels (in 32-bit lanes) pass the depth test, writing the depth of
// those that do.
template <DepthMode kDepth>
inline __m256i TestRowDepth(const DepthRule& rule, const Row& row, __m256i pass,
                            std::uint16_t* depths) {
  if constexpr (kDepth == DepthMode::kOff) {
    return pass;
  } else {
    const __m128i z = BiasedDepth(row.depth);
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    auto* at = reinterpret_cast<__m128i*>(depths);
    const __m128i stored = _mm_xor_si128(_mm_loadu_si128(at), flip);
    __m128i passes =
        _mm_packs_epi32(_mm256_castsi256_si128(pass), _mm256_extracti128_si256(pass, 1));
    if constexpr (kDepth == DepthMode::kLessEqualWrite) {
      passes = _mm_andnot_si128(_mm_cmpgt_epi16(z, stored), passes);
    } else {
      passes = _mm_and_si128(passes, DepthPasses(rule.passMask, z, stored));
    }
    if (kDepth == DepthMode::kLessEqualWrite || rule.write) {
      const __m128i kept = _mm_or_si128(_mm_and_si128(passes, z), _mm_andnot_si128(passes, stored));
      _mm_storeu_si128(at, _mm_xor_si128(kept, flip));
    }
    return _mm256_cvtepi16_epi32(passes);
  }
}

// A channel from its scaled value: rounded after min(255, x), which keeps NaN (minps returns
// its second operand then); truncation sends NaN and anything out of int32 range to INT_MIN,
// and the final max clamps everything below zero to 0.
inline __m256i Channel(__m256 scaled) {
  const __m256 capped = _mm256_min_ps(_mm256_set1_ps(255.0f), scaled);
  const __m256i rounded = _mm256_cvttps_epi32(_mm256_add_ps(capped, _mm256_set1_ps(0.5f)));
  return _mm256_max_epi32(rounded, _mm256_setzero_si256());
}

// Perspective-correct colours: the channel planes divided by the 1/w plane, as 0x00RRGGBB.
template <bool kConstantColor>
inline __m256i RowColors(const TriangleSetup& t, const Row& row) {
  if constexpr (kConstantColor) {
    return _mm256_set1_epi32(static_cast<int>(t.color));
  } else {
    const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), row.q);
    const __m256i r = Channel(_mm256_mul_ps(row.r, w));
    const __m256i g = Channel(_mm256_mul_ps(row.g, w));
    const __m256i b = Channel(_mm256_mul_ps(row.b, w));
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b);
  }
}

// Eight pixels of a row: rows where no pixel passes are left untouched, rows where all pass
// are written without reading.
template <bool kAllCovered, bool kConstantColor, DepthMode kDepth>
inline void ShadeRow(const TriangleSetup& t, const DepthRule& rule, const WideBlockSteps& s,
                     const Row& row, std::uint32_t* pixels, std::uint16_t* depths) {
  __m256i pass = _mm256_set1_epi32(-1);
  if (!kAllCovered) pass = InsideAllEdges(s, row);
  pass = TestRowDepth<kDepth>(rule, row, pass, depths);
  const int passBits = _mm256_movemask_ps(_mm256_castsi256_ps(pass));
  if (passBits == 0) return;
  const __m256i colors = RowColors<kConstantColor>(t, row);
  auto* at = reinterpret_cast<__m256i*>(pixels);
  if (passBits == 0xFF) {
    _mm256_storeu_si256(at, colors);
  } else {
    _mm256_storeu_si256(at, _mm256_blendv_epi8(_mm256_loadu_si256(at), colors, pass));
  }
}

template <bool kConstantColor, DepthMode kDepth>
void ShadeBlock(const TriangleSetup& t, const DepthRule& rule, const WideBlockSteps& s,
                const RenderTarget& target, int i0, int j0, int j1, bool wholeBlockInside) {
  const auto pitch = static_cast<std::size_t>(target.width);
  const std::size_t first = static_cast<std::size_t>(j0) * pitch + i0;
  std::uint32_t* pixels = target.color + first;
  std::uint16_t* depths = kDepth == DepthMode::kOff ? nullptr : target.depth + first;
  Row row = StartRow(t, s, i0, j0);
  for (int j = j0; j <= j1; ++j) {
    const Coverage coverage = wholeBlockInside ? Coverage::kFull : ClassifyRow(s, row);
    if (coverage == Coverage::kFull) {
      ShadeRow<true, kConstantColor, kDepth>(t, rule, s, row, pixels, depths);
    } else if (coverage == Coverage::kPartial) {
      ShadeRow<false, kConstantColor, kDepth>(t, rule, s, row, pixels, depths);
    }
    StepDown(s, row);
    pixels += pitch;
    if constexpr (kDepth != DepthMode::kOff) depths += pitch;
  }
}

template <bool kConstantColor>
void ShadeBlockWithDepth(const TriangleSetup& t, const DepthRule& rule, const WideBlockSteps& s,
                         const RenderTarget& target, int i0, int j0, int j1,
                         bool wholeBlockInside) {
  if (!rule.test) {
    ShadeBlock<kConstantColor, DepthMode::kOff>(t, rule, s, target, i0, j0, j1, wholeBlockInside);
  } else if (rule.write && rule.passMask == kLessEqualMask) {
    ShadeBlock<kConstantColor, DepthMode::kLessEqualWrite>(t, rule, s, target, i0, j0, j1,
                                                           wholeBlockInside);
  } else {
    ShadeBlock<kConstantColor, DepthMode::kAsRule>(t, rule, s, target, i0, j0, j1,
                                                   wholeBlockInside);
  }
}

}  // namespace

void MakeWideBlockSteps(const TriangleSetup& t, WideBlockSteps& s) {
  for (int k = 0; k < kWidth; ++k) {
    // Depth wraps modulo 2^32 by rule, so its steps may too.
    s.depth[k] = static_cast<std::uint32_t>(t.depth.dx * k);
    s.q[k] = static_cast<float>(t.invW.dx * k);
    s.r[k] = static_cast<float>(t.red.dx * k);
    s.g[k] = static_cast<float>(t.green.dx * k);
    s.b[k] = static_cast<float>(t.blue.dx * k);
    for (int e = 0; e < 3; ++e) s.edge[e][k] = t.edges[e].a * k;
  }
  for (int e = 0; e < 3; ++e) {
    const std::int64_t acrossRow = t.edges[e].a * (kWidth - 1);
    s.rowLowest[e] = acrossRow < 0 ? acrossRow : 0;
    s.rowHighest[e] = acrossRow > 0 ? acrossRow : 0;
    s.edgeDown[e] = t.edges[e].b;
  }
  s.depthDown = static_cast<std::uint32_t>(t.depth.dy);
  s.qDown = static_cast<float>(t.invW.dy);
  s.rDown = static_cast<float>(t.red.dy);
  s.gDown = static_cast<float>(t.green.dy);
  s.bDown = static_cast<float>(t.blue.dy);
}

void ShadeWideBlockAvx2(const TriangleSetup& t, const DepthRule& rule, const WideBlockSteps& steps,
                        const RenderTarget& target, int i0, int j0, int j1, bool wholeBlockInside) {
  if (t.constantColor) {
    ShadeBlockWithDepth<true>(t, rule, steps, target, i0, j0, j1, wholeBlockInside);
  } else {
    ShadeBlockWithDepth<false>(t, rule, steps, target, i0, j0, j1, wholeBlockInside);
  }
}

}  // namespace swd3d
