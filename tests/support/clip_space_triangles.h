// Unlit coloured triangles straight in clip space, for devices drawn with lighting off: small
// frames whose pixels depend on nothing but the draw calls. Each draw of two triangles from
// 3 * k (k below kClipTriangleCount) overlaps the others and crosses the target's edges.
#pragma once

#include "device/d3d8types.h"

namespace test_support {

struct ClipSpaceVertex {
  float x, y, z;
  DWORD color;
};

constexpr DWORD kClipSpaceFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr int kClipTriangleCount = 4;
constexpr ClipSpaceVertex kClipTriangles[3 * (kClipTriangleCount + 1)] = {
    {-0.9f, -0.8f, 0.5f, 0xFF0000}, {0.7f, 0.9f, 0.5f, 0x00FF00},   {0.8f, -0.6f, 0.5f, 0x0000FF},
    {-0.5f, 0.9f, 0.3f, 0xFFFFFF},  {0.9f, 0.2f, 0.7f, 0x808080},   {-0.2f, -0.9f, 0.1f, 0x102030},
    {-1.2f, 0.1f, 0.9f, 0x00FFFF},  {0.1f, 1.3f, 0.2f, 0xFF00FF},   {0.4f, -0.2f, 0.4f, 0xFFFF00},
    {-0.3f, -0.3f, 0.0f, 0x405060}, {0.95f, 0.95f, 0.6f, 0x000000}, {0.9f, -0.95f, 0.8f, 0xABCDEF},
    {-0.9f, 0.9f, 0.2f, 0x123456},  {-0.8f, -0.9f, 0.9f, 0x654321}, {0.2f, 0.0f, 0.5f, 0x0F0F0F},
};

}  // namespace test_support
