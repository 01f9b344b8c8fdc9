// Double-precision vector helpers for checking the stored mesh independently of its generator.
#pragma once

#include <cmath>
#include <cstdint>

#include "data/MeshData.h"

namespace mesh_test {

// Doubles keep rounding in the checks far below that of the stored floats.
struct Vec {
  double x, y, z;
};

inline Vec ToVec(const MeshPoint& p) {
  return {p.x, p.y, p.z};
}
inline Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec operator+(Vec a, Vec b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
// Divides without testing s, so s must not be zero.
inline Vec operator/(Vec a, double s) {
  return {a.x / s, a.y / s, a.z / s};
}
inline double Dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double Length(Vec a) {
  return std::sqrt(Dot(a, a));
}
inline Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Looks up the position of corner j, which must be 0, 1 or 2. Neither j nor the stored index is
// checked here.
inline Vec Corner(const MeshFace& face, int j) {
  return ToVec(MeshPositions[face.Position[j]]);
}

// The mean of the corners lies slightly inside the sphere, so it serves as a direction from the
// centre rather than as a surface point.
inline Vec Centroid(const MeshFace& face) {
  return (Corner(face, 0) + Corner(face, 1) + Corner(face, 2)) / 3.0;
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace mesh_test
