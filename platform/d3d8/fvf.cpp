#include "platform/d3d8/fvf.h"

namespace swd3d {
namespace {

constexpr DWORD kPositionMask = 0x00E;
constexpr DWORD kTexCountMask = 0xF00;
constexpr DWORD kTexCountShift = 8;
constexpr DWORD kTexFormatShift = 16;
constexpr DWORD kMaxTexSets = 8;
constexpr UINT kFloat = 4;

// XYZ is three floats, XYZRHW four, and each of XYZB1..XYZB5 (6, 8, ... 0xE) adds one blend
// weight to the three position floats.
UINT PositionSize(DWORD fvf) {
  const DWORD position = fvf & kPositionMask;
  if (position == 0) return 0;
  if (position == D3DFVF_XYZ) return 3 * kFloat;
  if (position == D3DFVF_XYZRHW) return 4 * kFloat;
  return (3 + (position - 4) / 2) * kFloat;
}

// Each set's two format bits: 0 = two floats, 1 = three, 2 = four, 3 = one.
UINT TexCoordSize(DWORD fvf) {
  DWORD sets = (fvf & kTexCountMask) >> kTexCountShift;
  if (sets > kMaxTexSets) sets = kMaxTexSets;
  UINT size = 0;
  for (DWORD set = 0; set < sets; ++set) {
    const DWORD format = (fvf >> (kTexFormatShift + 2 * set)) & 3u;
    constexpr UINT kFloatsByFormat[] = {2, 3, 4, 1};
    size += kFloatsByFormat[format] * kFloat;
  }
  return size;
}

}  // namespace

UINT FvfVertexSize(DWORD fvf) {
  UINT size = PositionSize(fvf) + TexCoordSize(fvf);
  if ((fvf & D3DFVF_NORMAL) != 0) size += 3 * kFloat;
  if ((fvf & D3DFVF_PSIZE) != 0) size += kFloat;
  if ((fvf & D3DFVF_DIFFUSE) != 0) size += kFloat;
  if ((fvf & D3DFVF_SPECULAR) != 0) size += kFloat;
  return size;
}

}  // namespace swd3d
