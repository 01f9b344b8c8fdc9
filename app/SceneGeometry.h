// The contents of the scene's single vertex buffer: the room, the cone's two fans and the
// sphere, each in a fixed range of vertices.
#pragma once

#include <cstddef>

#include "device/d3d8types.h"

struct SceneVertex {
  float x, y, z;     // position
  float nx, ny, nz;  // normal
};
static_assert(sizeof(SceneVertex) == 24, "vertices are six packed floats");

constexpr DWORD kSceneFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

constexpr UINT kRoomFirst = 0, kRoomTriangles = 10;
constexpr UINT kConeSideFirst = 30, kConeBaseFirst = 81, kConeFanTriangles = 49;
constexpr UINT kSphereFirst = 132, kSphereTriangles = 1200;
constexpr std::size_t kSceneVertexCount = 30 + 51 + 51 + 3 * 1200;
constexpr UINT kSceneBufferBytes = static_cast<UINT>(kSceneVertexCount * sizeof(SceneVertex));
static_assert(kSceneBufferBytes == 89568);

// Writes all kSceneVertexCount vertices, in buffer order.
void BuildSceneVertices(SceneVertex* out);
