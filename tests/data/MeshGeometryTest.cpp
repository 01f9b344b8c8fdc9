// Shape of the stored sphere mesh: positions on the sphere, winding, and vertex normals.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "MeshTestGeometry.h"
#include "data/MeshData.h"

namespace {

using mesh_test::Corner;
using mesh_test::Cross;
using mesh_test::Dot;
using mesh_test::Length;
using mesh_test::ToVec;
using mesh_test::Vec;

// Tolerance for reading six-decimal values through 32-bit floats.
constexpr double kStorageSlack = 1e-6;

TEST(MeshGeometry, PositionsLieBetween99Point7And100PercentOfRadiusOneHalf) {
  for (int p = 0; p < kMeshPositionCount; ++p) {
    const double radius = Length(ToVec(MeshPositions[p]));
    EXPECT_GE(radius, 0.997 * 0.5 - kStorageSlack) << "position " << p;
    EXPECT_LE(radius, 0.5 + kStorageSlack) << "position " << p;
  }
}

TEST(MeshGeometry, EveryCoordinateLiesWithinMinusHalfToHalf) {
  for (int p = 0; p < kMeshPositionCount; ++p) {
    for (float c : {MeshPositions[p].x, MeshPositions[p].y, MeshPositions[p].z}) {
      EXPECT_GE(c, -0.5f) << "position " << p;
      EXPECT_LE(c, 0.5f) << "position " << p;
    }
  }
}

// Clockwise seen from outside: (c1 - c0) x (c2 - c0) points away from the centre. The faces
// are small against the radius, so the dot with the centroid direction stays clearly
// positive; a reversed face would give a clearly negative value.
TEST(MeshGeometry, CornersRunClockwiseSeenFromOutside) {
  for (int f = 0; f < kMeshFaceCount; ++f) {
    const MeshFace& face = MeshFaces[f];
    const Vec normal = Cross(Corner(face, 1) - Corner(face, 0), Corner(face, 2) - Corner(face, 0));
    const Vec centroid = mesh_test::Centroid(face);
    const double cosine = Dot(normal, centroid) / (Length(normal) * Length(centroid));
    EXPECT_GT(cosine, 0.9) << "face " << f;
  }
}

TEST(MeshGeometry, NormalsAreUnitLength) {
  for (int n = 0; n < kMeshNormalCount; ++n) {
    EXPECT_NEAR(Length(ToVec(MeshNormals[n])), 1.0, 1e-5) << "normal " << n;
  }
}

TEST(MeshGeometry, NormalsPointOutwardWithin2Point7DegreesOfRadial) {
  const double minCosine = std::cos(2.7 * mesh_test::kPi / 180.0);
  for (int f = 0; f < kMeshFaceCount; ++f) {
    for (int j = 0; j < 3; ++j) {
      const Vec normal = ToVec(MeshNormals[MeshFaces[f].Normal[j]]);
      const Vec radial = Corner(MeshFaces[f], j);
      EXPECT_GE(Dot(normal, radial) / (Length(normal) * Length(radial)), minCosine)
          << "face " << f << " corner " << j;
    }
  }
}

bool SamePoint(const MeshPoint& a, const MeshPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(MeshGeometry, CornersSharingAPositionCarryTheSameNormal) {
  std::map<int, int> firstNormalOfPosition;
  for (int f = 0; f < kMeshFaceCount; ++f) {
    for (int j = 0; j < 3; ++j) {
      const auto [first, isNew] =
          firstNormalOfPosition.emplace(MeshFaces[f].Position[j], MeshFaces[f].Normal[j]);
      EXPECT_TRUE(isNew ||
                  SamePoint(MeshNormals[first->second], MeshNormals[MeshFaces[f].Normal[j]]))
          << "face " << f << " corner " << j << " differs from normal " << first->second;
    }
  }
}

}  // namespace
