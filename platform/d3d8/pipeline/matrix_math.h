// Small float vector and matrix helpers for the vertex stages. Points are row vectors multiplied
// on the left of a matrix, translation sits in the fourth row, and A * B applies A first.
#pragma once

#include "device/d3d8types.h"

namespace swd3d {

struct Vec3 {
  float x, y, z;
};

inline Vec3 ToVec3(const D3DVECTOR& v) {
  return {v.x, v.y, v.z};
}

struct Vec4 {
  float x, y, z, w;
};

struct Mat4 {
  float m[4][4];
};

struct Mat3 {
  float m[3][3];
};

Mat4 ToMat4(const D3DMATRIX& matrix);

// The transform that applies `first`, then `second`.
Mat4 Multiply(const Mat4& first, const Mat4& second);

// (p, 1) * m.
inline Vec4 TransformPoint(const Vec3& p, const Mat4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2],
          p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
}

// (v, 0) * m: directions ignore the translation row.
Vec3 TransformDirection(const Vec3& v, const Mat4& m);

// The matrix that carries normals along with points transformed by m: the inverse transpose
// of m's upper 3x3. A singular matrix yields its cofactor matrix, which still points normals
// the right way where any direction survives.
Mat3 NormalMatrix(const Mat4& m);

inline float Dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 Scale(const Vec3& v, float s) {
  return {v.x * s, v.y * s, v.z * s};
}

// Unit vector along v; the zero vector (or one that is not finite) stays as it is.
Vec3 Normalize(const Vec3& v);

}  // namespace swd3d
