// The orbiting sphere's stored mesh: 1200 triangles over 602 positions, with one normal per
// triangle corner. The tables are written by tools/make_sphere_mesh; see MeshData.cpp.
#pragma once

#include <cstdint>

// Nine signed 32-bit integers: position indices of corners 0..2, normal indices of corners 0..2,
// then a third triple that is stored as zeros and never read.
struct MeshFace {
  std::int32_t Position[3];
  std::int32_t Normal[3];
  std::int32_t Unused[3];
};

struct MeshPoint {
  float x, y, z;
};

static_assert(sizeof(MeshFace) == 36, "MeshFace is nine packed 32-bit integers");
static_assert(sizeof(MeshPoint) == 12, "MeshPoint is three packed 32-bit floats");

constexpr int kMeshFaceCount = 1200, kMeshPositionCount = 602, kMeshNormalCount = 3600;

extern const MeshFace MeshFaces[kMeshFaceCount];
extern const MeshPoint MeshPositions[kMeshPositionCount];
extern const MeshPoint MeshNormals[kMeshNormalCount];
