// Builds the sphere's face, position and normal tables from a subdivided cube.
#pragma once

#include <vector>

#include "cube_sphere_mapping.h"
#include "data/MeshData.h"

struct SphereMesh {
  std::vector<MeshFace> faces;
  std::vector<Point3> positions;
  std::vector<Point3> normals;  // one per face corner, in face order
};

constexpr int kSideCount = 6;
constexpr int kFacesPerSide = 2 * kGridDivisions * kGridDivisions;

// Outward axis of each side, in the order the sides are stored: "-x", "-y", "-z", "+x", ...
const char* SideName(int side);

SphereMesh BuildSphereMesh();
