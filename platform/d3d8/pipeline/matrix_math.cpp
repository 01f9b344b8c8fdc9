/*
 * Implements the matrix products, the normal matrix and the guarded normalisation used to move
 * points, directions and normals between spaces.
 */
#include "platform/d3d8/pipeline/matrix_math.h"

#include <cmath>

namespace swd3d {

Mat4 ToMat4(const D3DMATRIX& matrix) {
  Mat4 out{};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) out.m[row][col] = matrix.m[row][col];
  }
  return out;
}

Mat4 Multiply(const Mat4& first, const Mat4& second) {
  Mat4 out{};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += first.m[row][k] * second.m[k][col];
      out.m[row][col] = sum;
    }
  }
  return out;
}

Vec3 TransformDirection(const Vec3& v, const Mat4& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// The inverse transpose is the cofactor matrix divided by the determinant. Cofactors are
// worked in double so that nearly singular but valid matrices keep their precision.
Mat3 NormalMatrix(const Mat4& m) {
  auto a = [&m](int row, int col) { return static_cast<double>(m.m[row][col]); };
  double cof[3][3];
  for (int row = 0; row < 3; ++row) {
    const int r1 = (row + 1) % 3;
    const int r2 = (row + 2) % 3;
    for (int col = 0; col < 3; ++col) {
      const int c1 = (col + 1) % 3;
      const int c2 = (col + 2) % 3;
      // The cyclic indices already carry the cofactor's sign: row 0, col 1 gives a(1, 2) * a(2, 0)
      // - a(1, 0) * a(2, 2).
      cof[row][col] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
    }
  }
  const double det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
  const bool invertible = std::isfinite(det) && std::fabs(det) > 1e-30;
  // A scale of 1 leaves the bare cofactors. For diag(2, 1, 1) they are diag(1, 2, 2) with
  // determinant 2, giving diag(0.5, 1, 1); for diag(1, 1, 0) the determinant is 0 and diag(0, 0,
  // 1) remains.
  const double scale = invertible ? 1.0 / det : 1.0;
  Mat3 out{};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) out.m[row][col] = static_cast<float>(cof[row][col] * scale);
  }
  return out;
}

Vec3 Normalize(const Vec3& v) {
  const float length = std::sqrt(Dot(v, v));
  // The negated test also catches a NaN length; a length that overflows to infinity leaves v
  // unscaled too.
  if (!(length > 0.0f) || !std::isfinite(length)) return v;
  return Scale(v, 1.0f / length);
}

}  // namespace swd3d
