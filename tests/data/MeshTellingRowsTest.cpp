// The stored rows that fix the mesh's numbering and scale.
#include <gtest/gtest.h>

#include <array>

#include "data/MeshData.h"

namespace {

using Row = std::array<std::int32_t, 9>;

// Flattens a face into one comparable value, so a single expectation covers all nine numbers.
Row RowOf(const MeshFace& face) {
  const auto& p = face.Position;
  const auto& n = face.Normal;
  const auto& u = face.Unused;
  return {p[0], p[1], p[2], n[0], n[1], n[2], u[0], u[1], u[2]};
}

TEST(MeshTellingRows, FacesFixTheQuadSplitAndTheNumbering) {
  struct Case {
    int face;
    Row row;
  };
  // Faces 0 and 1 share the diagonal between positions 2 and 0, which fixes how the quad is split.
  // Normals run on by three per face, ending at 3 * 1199 + 2 = 3599.
  const Case cases[] = {
      {0, {0, 1, 2, 0, 1, 2, 0, 0, 0}},
      {1, {2, 3, 0, 3, 4, 5, 0, 0, 0}},
      {kMeshFaceCount - 1, {230, 430, 601, 3597, 3598, 3599, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowOf(MeshFaces[c.face]), c.row) << "face " << c.face;
}

TEST(MeshTellingRows, FirstPositionIsTheCubeCornerMinusXPlusYMinusZOnTheSphere) {
  // The corner's radius is 0.288073 * sqrt(3), about 0.49896, slightly inside 0.5.
  EXPECT_EQ(MeshPositions[0].x, -0.288073f);
  EXPECT_EQ(MeshPositions[0].y, 0.288073f);
  EXPECT_EQ(MeshPositions[0].z, -0.288073f);
}

TEST(MeshTellingRows, FirstNormalIsTheUnitDiagonalThroughThatCorner) {
  // 0.57735 is 1 / sqrt(3) to the stored precision.
  EXPECT_EQ(MeshNormals[0].x, -0.57735f);
  EXPECT_EQ(MeshNormals[0].y, 0.57735f);
  EXPECT_EQ(MeshNormals[0].z, -0.57735f);
}

}  // namespace
