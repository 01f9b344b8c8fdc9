/*
 * Cuts a triangle to the inside of the requested planes, one plane at a time. ClipTriangle keeps
 * two polygons, the caller's and a local one: each pass reads one and writes the other, then the
 * two swap roles. ClipAgainstPlane walks the polygon's edges, using the sign of PlaneDistance to
 * decide which ends stay and Lerp to make the vertex where an edge crosses.
 */
#include "platform/d3d8/pipeline/clipper.h"

#include "platform/d3d8/pipeline/clip_codes.h"

namespace swd3d {
namespace {

// Signed distance to a plane, positive inside. Double keeps guard * w finite for any float w.
double PlaneDistance(const ClipVertex& v, std::uint32_t plane, const Viewport& viewport) {
  // The default case handles kClipW; ClipTriangle passes no bit above it.
  switch (plane) {
    case kClipNear:
      return v.z;
    case kClipFar:
      return v.w - v.z;
    case kClipLeft:
      return v.x + viewport.guardX * v.w;
    case kClipRight:
      return viewport.guardX * v.w - v.x;
    case kClipBottom:
      return v.y + viewport.guardY * v.w;
    case kClipTop:
      return viewport.guardY * v.w - v.y;
    default:
      return v.w - kMinClipW;
  }
}

ClipVertex Lerp(const ClipVertex& from, const ClipVertex& to, double t) {
  auto mix = [t](double a, double b) { return a + t * (b - a); };
  return {mix(from.x, to.x), mix(from.y, to.y), mix(from.z, to.z), mix(from.w, to.w),
          mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), -1};
}

void Append(ClippedPolygon& polygon, const ClipVertex& v) {
  if (polygon.count < kMaxClippedVertices) polygon.vertices[polygon.count++] = v;
}

// One Sutherland-Hodgman pass.
void ClipAgainstPlane(const ClippedPolygon& in, std::uint32_t plane, const Viewport& viewport,
                      ClippedPolygon& out) {
  out.count = 0;
  for (int i = 0; i < in.count; ++i) {
    const ClipVertex& a = in.vertices[i];
    const ClipVertex& b = in.vertices[(i + 1) % in.count];
    const double da = PlaneDistance(a, plane, viewport);
    const double db = PlaneDistance(b, plane, viewport);
    const bool aInside = da >= 0.0;
    const bool bInside = db >= 0.0;
    if (aInside) Append(out, a);
    if (aInside != bInside) {
      // The inside distance is at least 0 and the outside one below 0, so the divisor is above 0.
      // With da = 3 and db = -1 the new vertex lies 3/4 of the way from a to b.
      Append(out, aInside ? Lerp(a, b, da / (da - db)) : Lerp(b, a, db / (db - da)));
    }
  }
}

}  // namespace

void ClipTriangle(const ClipVertex (&triangle)[3], std::uint32_t planes, const Viewport& viewport,
                  ClippedPolygon& out) {
  ClippedPolygon scratch;
  ClippedPolygon* current = &out;
  ClippedPolygon* next = &scratch;
  current->count = 3;
  for (int i = 0; i < 3; ++i) current->vertices[i] = triangle[i];
  for (std::uint32_t plane = 1; plane <= kClipW; plane <<= 1) {
    if ((planes & plane) == 0 || current->count == 0) continue;
    ClipAgainstPlane(*current, plane, viewport, *next);
    ClippedPolygon* done = current;
    current = next;
    next = done;
  }
  // After an odd number of passes the result sits in scratch and has to be copied to the caller.
  if (current != &out) out = *current;
}

}  // namespace swd3d
