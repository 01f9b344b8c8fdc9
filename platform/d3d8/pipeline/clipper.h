// Clipping stage: cuts a triangle in homogeneous clip space against the planes its vertices
// cross (near, far, the guard band and w > 0), leaving a convex polygon to draw as a fan.
#pragma once

#include <cstdint>

#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {

// Each plane adds at most one vertex to a convex polygon (3 + 7 planes); the rest is headroom
// for polygons that rounding has made very slightly non-convex.
constexpr int kMaxClippedVertices = 16;

// Attributes are interpolated linearly in clip space, which is exact for anything that is
// linear in the triangle's plane before the perspective division.
struct ClipVertex {
  double x, y, z, w;
  double r, g, b;
  int source;  // index of the draw vertex it is, or -1 for a vertex made by clipping
};

struct ClippedPolygon {
  ClipVertex vertices[kMaxClippedVertices];
  int count;
};

// Clips against every plane whose bit is set in `planes` (a union of clip codes). The result
// may be empty. A new vertex on an edge is always interpolated from the edge's inside end, so
// two triangles sharing a clipped edge get the very same new vertex.
void ClipTriangle(const ClipVertex (&triangle)[3], std::uint32_t planes, const Viewport& viewport,
                  ClippedPolygon& out);

}  // namespace swd3d
