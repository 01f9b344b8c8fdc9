// Connectivity of the stored sphere mesh: indices, the closed cube-grid surface, side order.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "MeshTestGeometry.h"
#include "data/MeshData.h"

namespace {

using mesh_test::Centroid;
using mesh_test::Vec;

constexpr int kFacesPerSide = 200;

TEST(MeshTopology, EveryIndexLiesInItsTable) {
  for (int f = 0; f < kMeshFaceCount; ++f) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_GE(MeshFaces[f].Position[j], 0) << "face " << f << " corner " << j;
      EXPECT_LT(MeshFaces[f].Position[j], kMeshPositionCount) << "face " << f << " corner " << j;
      EXPECT_GE(MeshFaces[f].Normal[j], 0) << "face " << f << " corner " << j;
      EXPECT_LT(MeshFaces[f].Normal[j], kMeshNormalCount) << "face " << f << " corner " << j;
    }
  }
}

TEST(MeshTopology, NormalOfCornerJOfFaceFIsThreeFPlusJ) {
  for (int f = 0; f < kMeshFaceCount; ++f) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(MeshFaces[f].Normal[j], 3 * f + j) << "face " << f;
  }
}

TEST(MeshTopology, ThirdTripleIsZeroInEveryFace) {
  for (int f = 0; f < kMeshFaceCount; ++f) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(MeshFaces[f].Unused[j], 0) << "face " << f;
  }
}

TEST(MeshTopology, FacesHaveThreeDistinctCornersAndUseEveryPosition) {
  std::set<int> used;
  for (int f = 0; f < kMeshFaceCount; ++f) {
    const auto& p = MeshFaces[f].Position;
    EXPECT_TRUE(p[0] != p[1] && p[1] != p[2] && p[2] != p[0]) << "face " << f;
    used.insert(p, p + 3);
  }
  EXPECT_EQ(used.size(), static_cast<std::size_t>(kMeshPositionCount));
}

// A closed, consistently wound surface holds every edge exactly once in each direction, so
// each of its 1800 undirected edges belongs to exactly two faces.
TEST(MeshTopology, SurfaceIsClosedAndConsistentlyWound) {
  std::map<std::pair<int, int>, int> directedUses;
  for (const MeshFace& face : MeshFaces) {
    for (int j = 0; j < 3; ++j) ++directedUses[{face.Position[j], face.Position[(j + 1) % 3]}];
  }
  std::map<std::pair<int, int>, int> facesPerEdge;
  for (const auto& [edge, uses] : directedUses) {
    EXPECT_EQ(uses, 1) << "edge " << edge.first << "-" << edge.second;
    EXPECT_EQ(directedUses.count({edge.second, edge.first}), 1u)
        << "edge " << edge.first << "-" << edge.second << " has no opposite face";
    facesPerEdge[std::minmax(edge.first, edge.second)] += uses;
  }
  EXPECT_EQ(facesPerEdge.size(), 1800u);
  for (const auto& [edge, faces] : facesPerEdge) {
    EXPECT_EQ(faces, 2) << "edge " << edge.first << "-" << edge.second;
  }
}

struct SideAxis {
  int axis;  // 0 = x, 1 = y, 2 = z
  int sign;
};

SideAxis DominantAxis(Vec v) {
  const std::array<double, 3> c{v.x, v.y, v.z};
  int axis = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::fabs(c[i]) > std::fabs(c[axis])) axis = i;
  }
  return {axis, c[axis] < 0 ? -1 : 1};
}

TEST(MeshTopology, FacesAreStoredSideBySideInTheOrderMinusXYZThenPlusXYZ) {
  constexpr std::array<SideAxis, 6> kSideOrder{{{0, -1}, {1, -1}, {2, -1}, {0, 1}, {1, 1}, {2, 1}}};
  for (int f = 0; f < kMeshFaceCount; ++f) {
    const SideAxis expected = kSideOrder[f / kFacesPerSide];
    const SideAxis actual = DominantAxis(Centroid(MeshFaces[f]));
    EXPECT_EQ(actual.axis, expected.axis) << "face " << f;
    EXPECT_EQ(actual.sign, expected.sign) << "face " << f;
  }
}

// The grid of a cube: 8 corners touch three sides, the 9 inner points of each of the 12 edges
// touch two, and each side's 81 inner points touch only their own side.
TEST(MeshTopology, PositionsSplitIntoCubeCornersEdgePointsAndSideInteriors) {
  std::vector<std::set<int>> sidesOfPosition(kMeshPositionCount);
  for (int f = 0; f < kMeshFaceCount; ++f) {
    for (int j = 0; j < 3; ++j) sidesOfPosition[MeshFaces[f].Position[j]].insert(f / kFacesPerSide);
  }
  std::map<std::size_t, int> positionsBySideCount;
  for (const auto& sides : sidesOfPosition) ++positionsBySideCount[sides.size()];
  const std::map<std::size_t, int> expected{{1, 6 * 81}, {2, 12 * 9}, {3, 8}};
  EXPECT_EQ(positionsBySideCount, expected);
}

// Each side numbers only the positions no earlier side has used: -x brings 121, -y 110
// (sharing one edge), -z and +x 100 each (two edges), +y 90 (three), +z the last 81.
TEST(MeshTopology, EachSideAddsPositionsInOneUnbrokenRunAfterTheSidesBeforeIt) {
  constexpr std::array<int, 6> kFirstNewPosition{0, 121, 231, 331, 431, 521};
  constexpr std::array<int, 6> kNewPositions{121, 110, 100, 100, 90, 81};
  int numbered = 0;
  for (int side = 0; side < 6; ++side) {
    std::set<int> added;
    for (int f = side * kFacesPerSide; f < (side + 1) * kFacesPerSide; ++f) {
      for (int p : MeshFaces[f].Position) {
        if (p >= numbered) added.insert(p);
      }
    }
    ASSERT_EQ(static_cast<int>(added.size()), kNewPositions[side]) << "side " << side;
    EXPECT_EQ(*added.begin(), kFirstNewPosition[side]) << "side " << side;
    EXPECT_EQ(*added.rbegin(), kFirstNewPosition[side] + kNewPositions[side] - 1)
        << "side " << side;
    numbered += kNewPositions[side];
  }
}

}  // namespace
