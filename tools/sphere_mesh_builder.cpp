#include "sphere_mesh_builder.h"

#include <array>
#include <map>
#include <tuple>

namespace {

// One cube side as a grid walked from its origin corner: rows advance along `row`, and each
// row steps along `column`. column x row points out of the cube, so a quad's corners taken
// as origin, +column, +column+row, +row run clockwise seen from outside.
struct CubeSide {
  const char* name;
  LatticePoint origin;
  LatticePoint column;
  LatticePoint row;
};

constexpr int N = kGridDivisions;

// The origins and axes fix the numbering of the stored tables: position 0 is the corner
// (-1, 1, -1) that starts the -x side, and the last face closes the +z side at (1, -1, 1).
constexpr std::array<CubeSide, kSideCount> kSides{{
    {"-x", {0, N, 0}, {0, -1, 0}, {0, 0, 1}},
    {"-y", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
    {"-z", {0, N, 0}, {1, 0, 0}, {0, -1, 0}},
    {"+x", {N, N, 0}, {0, 0, 1}, {0, -1, 0}},
    {"+y", {0, N, 0}, {0, 0, 1}, {1, 0, 0}},
    {"+z", {0, N, N}, {0, -1, 0}, {1, 0, 0}},
}};

LatticePoint GridPoint(const CubeSide& side, int column, int row) {
  return {side.origin.x + column * side.column.x + row * side.row.x,
          side.origin.y + column * side.column.y + row * side.row.y,
          side.origin.z + column * side.column.z + row * side.row.z};
}

// Hands out position indices in order of first use, so that each side adds only the points
// that the sides before it have not numbered.
class PositionNumbering {
 public:
  explicit PositionNumbering(std::vector<Point3>& positions) : positions_(positions) {}

  std::int32_t IndexOf(LatticePoint point) {
    const auto key = std::make_tuple(point.x, point.y, point.z);
    const auto found = indices_.find(key);
    if (found != indices_.end()) return found->second;
    const auto index = static_cast<std::int32_t>(positions_.size());
    indices_.emplace(key, index);
    positions_.push_back(SpherePosition(point));
    return index;
  }

 private:
  std::vector<Point3>& positions_;
  std::map<std::tuple<int, int, int>, std::int32_t> indices_;
};

void AddTriangle(SphereMesh& mesh, const std::array<LatticePoint, 3>& corners,
                 PositionNumbering& numbering) {
  MeshFace face{};
  for (int j = 0; j < 3; ++j) {
    face.Position[j] = numbering.IndexOf(corners[j]);
    face.Normal[j] = static_cast<std::int32_t>(mesh.normals.size());
    mesh.normals.push_back(SphereNormal(corners[j]));
  }
  mesh.faces.push_back(face);
}

// The quad is split along its origin-to-far diagonal: (c0, c1, c2), then (c2, c3, c0).
void AddQuad(SphereMesh& mesh, const CubeSide& side, int column, int row,
             PositionNumbering& numbering) {
  const LatticePoint c0 = GridPoint(side, column, row);
  const LatticePoint c1 = GridPoint(side, column + 1, row);
  const LatticePoint c2 = GridPoint(side, column + 1, row + 1);
  const LatticePoint c3 = GridPoint(side, column, row + 1);
  AddTriangle(mesh, {c0, c1, c2}, numbering);
  AddTriangle(mesh, {c2, c3, c0}, numbering);
}

}  // namespace

const char* SideName(int side) {
  return kSides[static_cast<std::size_t>(side)].name;
}

SphereMesh BuildSphereMesh() {
  SphereMesh mesh;
  PositionNumbering numbering(mesh.positions);
  for (const CubeSide& side : kSides) {
    for (int row = 0; row < N; ++row) {
      for (int column = 0; column < N; ++column) AddQuad(mesh, side, column, row, numbering);
    }
  }
  return mesh;
}
