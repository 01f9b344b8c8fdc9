// Vertex sizes of flexible vertex formats, worked out by hand from the published layout.
#include "platform/d3d8/fvf.h"

#include <gtest/gtest.h>

namespace {

TEST(FvfVertexSizeTest, AddsUpEachElement) {
  struct Case {
    DWORD fvf;
    UINT bytes;
  };
  constexpr DWORD kTex1 = 0x100;
  constexpr DWORD kTex2 = 0x200;
  const Case cases[] = {
      {0, 0},
      {D3DFVF_XYZ, 12},
      {D3DFVF_XYZ | D3DFVF_NORMAL, 24},
      {D3DFVF_XYZRHW, 16},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 32},
      {D3DFVF_XYZ | D3DFVF_PSIZE, 16},
      {0x006, 16},  // position and one blend weight
      {0x00E, 32},  // position and five blend weights
      {D3DFVF_XYZ | kTex1, 20},
      {D3DFVF_XYZ | kTex2, 28},
      {D3DFVF_XYZ | kTex2 | (1u << 16) | (3u << 18), 12 + 12 + 4},  // three floats, then one
      {D3DFVF_XYZ | kTex1 | (2u << 16), 12 + 16},
  };
  for (const Case& c : cases) EXPECT_EQ(swd3d::FvfVertexSize(c.fvf), c.bytes) << c.fvf;
}

}  // namespace
