#include "cube_sphere_mapping.h"

#include <cmath>

namespace {

// The cube corners sit at 0.288073 on every axis; every other point lies farther out, up to a
// hair inside 0.5 so that rounding the stored six-decimal coordinates never carries a point past
// radius 0.5.
const double kCornerRadius = 0.288073 * std::sqrt(3.0);
constexpr double kOuterRadius = 0.5 - 1e-6;

struct CubePoint {
  double x, y, z;  // each in -1..1, one of them at -1 or 1
};

CubePoint ToCubePoint(LatticePoint point) {
  constexpr double kHalf = kGridDivisions / 2.0;
  return {point.x / kHalf - 1.0, point.y / kHalf - 1.0, point.z / kHalf - 1.0};
}

// Each coordinate is scaled by the factor that lands the point on the unit sphere while keeping
// the grid cells of nearly equal size, unlike a plain normalisation, which crowds them toward
// the side centres.
double StretchFactor(double a, double b) {
  return std::sqrt(1.0 - a * a / 2.0 - b * b / 2.0 + a * a * b * b / 3.0);
}

Point3 UnitDirection(CubePoint c) {
  return {c.x * StretchFactor(c.y, c.z), c.y * StretchFactor(c.z, c.x),
          c.z * StretchFactor(c.x, c.y)};
}

// Falls smoothly from the outer radius at the side centres and edge midlines to the corner
// radius at the eight corners, where |x y z| reaches 1.
double RadiusAt(CubePoint c) {
  return kOuterRadius - (kOuterRadius - kCornerRadius) * std::fabs(c.x * c.y * c.z);
}

}  // namespace

Point3 SpherePosition(LatticePoint point) {
  const CubePoint cube = ToCubePoint(point);
  const Point3 direction = UnitDirection(cube);
  const double radius = RadiusAt(cube);
  return {direction.x * radius, direction.y * radius, direction.z * radius};
}

// The radius varies by a fifth of a percent between side centre and corner, which tilts the
// true surface normal off the radial direction by at most about a third of a degree; the
// radial direction serves as the normal.
Point3 SphereNormal(LatticePoint point) {
  return UnitDirection(ToCubePoint(point));
}
