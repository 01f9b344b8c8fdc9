// Where a point of the subdivided cube lands on the sphere, and its normal there.
#pragma once

// Each cube side is cut into kGridDivisions x kGridDivisions quadrilaterals.
constexpr int kGridDivisions = 10;

// A grid vertex of the cube's surface, counted in grid steps from the (-1, -1, -1) corner:
// every coordinate lies in 0..kGridDivisions and at least one of them is 0 or kGridDivisions.
struct LatticePoint {
  int x, y, z;
};

struct Point3 {
  double x, y, z;
};

// Position on the sphere of radius about 0.5 about the origin.
Point3 SpherePosition(LatticePoint point);

// Unit outward normal at SpherePosition(point).
Point3 SphereNormal(LatticePoint point);
