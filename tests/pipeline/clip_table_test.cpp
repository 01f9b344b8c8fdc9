// Clipping and culling over a table of triangles placed against each of the six clip planes:
// one corner outside, two corners outside, all three outside, corners outside two planes at
// once, and corners beyond the guard band or only beside the view inside it. With identity
// matrices clip space is the screen (w = 1), so the pixels a triangle must cover are worked out
// here from its corners alone: samples (at whole pixel coordinates) inside the triangle whose z
// lies in [0, 1].
// Samples within a hair of an edge or of z = 0 or 1 are left out, where snapping to the
// sub-pixel grid may tip them either way.
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr std::uint32_t kClearColor = 0x00123456u;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
// Screen distance, in pixels, below which a sample's side is not decided here.
constexpr double kMargin = 0.02;

using Corner = std::array<float, 3>;  // clip x, y, z (w = 1)
using Triangle = std::array<Corner, 3>;

// Planes: how a corner is moved past one. The guard band ends 16384 pixels from the centre,
// 1024 half-widths and 1365 half-heights here; 3000 lies beyond it either way.
enum Plane { kNear, kFar, kLeft, kRight, kBottom, kTop };
constexpr const char* kPlaneNames[] = {"near", "far", "left", "right", "bottom", "top"};

Corner Outside(Corner c, Plane plane) {
  switch (plane) {
    case kNear:
      c[2] = -0.6f;
      break;
    case kFar:
      c[2] = 1.7f;
      break;
    case kLeft:
      c[0] = -3000.0f;
      break;
    case kRight:
      c[0] = 3000.0f;
      break;
    case kBottom:
      c[1] = -3000.0f;
      break;
    case kTop:
      c[1] = 3000.0f;
      break;
  }
  return c;
}

// Inside the view, clockwise on the screen, at several depths.
constexpr Triangle kBase = {{{-0.8f, -0.7f, 0.3f}, {-0.2f, 0.85f, 0.6f}, {0.9f, -0.5f, 0.8f}}};

// Corners k and k + 1 past `plane`. Past a side plane the two are spread along the other axis,
// inside the guard band, so that a wedge of the triangle stays in view.
Triangle TwoOutside(Plane plane, int k) {
  Triangle t = kBase;
  const int second = (k + 1) % 3;
  if (plane == kNear || plane == kFar) {
    t[k] = Outside(t[k], plane);
    t[second] = Outside(t[second], plane);
    return t;
  }
  const int along = plane == kLeft || plane == kRight ? 0 : 1;
  const float side = plane == kLeft || plane == kBottom ? -1.0f : 1.0f;
  const int third = (k + 2) % 3;
  t[third][along] = -0.8f * side;
  t[third][1 - along] = 0.1f;
  t[k][along] = 3000.0f * side;
  t[k][1 - along] = -900.0f;
  t[second][along] = 3000.0f * side;
  t[second][1 - along] = 1000.0f;
  return t;
}

struct ClipCase {
  std::string name;
  Triangle corners;
};

std::vector<ClipCase> ClipCases() {
  std::vector<ClipCase> cases;
  for (int p = 0; p < 6; ++p) {
    const auto plane = static_cast<Plane>(p);
    const std::string name = kPlaneNames[p];
    for (int k = 0; k < 3; ++k) {
      Triangle one = kBase;
      one[k] = Outside(one[k], plane);
      cases.push_back({"corner " + std::to_string(k) + " outside " + name, one});
      cases.push_back({"corners " + std::to_string(k) + " and " + std::to_string((k + 1) % 3) +
                           " outside " + name,
                       TwoOutside(plane, k)});
    }
    Triangle all = kBase;
    for (Corner& c : all) c = Outside(c, plane);
    cases.push_back({"every corner outside " + name, all});
  }
  // Two planes at once: one corner past both, or two corners past one plane each.
  const std::array<Plane, 2> pairs[] = {{kNear, kLeft},    {kFar, kTop},     {kLeft, kTop},
                                        {kRight, kBottom}, {kNear, kFar},    {kLeft, kRight},
                                        {kTop, kBottom},   {kNear, kBottom}, {kFar, kRight}};
  for (const auto& [a, b] : pairs) {
    const std::string names = std::string(kPlaneNames[a]) + " and " + kPlaneNames[b];
    if (a / 2 != b / 2) {  // planes of two axes
      Triangle both = kBase;
      both[1] = Outside(Outside(both[1], a), b);
      cases.push_back({"one corner outside " + names, both});
    }
    Triangle each = kBase;
    each[0] = Outside(each[0], a);
    each[2] = Outside(each[2], b);
    cases.push_back({"one corner outside " + names + " each", each});
  }
  // Beside the view but inside the guard band: drawn whole, unclipped.
  cases.push_back({"corners beside the view inside the guard band",
                   {{{-40.0f, -3.0f, 0.5f}, {0.3f, 25.0f, 0.5f}, {30.0f, -0.4f, 0.5f}}}});
  cases.push_back({"one corner far beside the view inside the guard band",
                   {{{-0.8f, -0.7f, 0.3f}, {-0.2f, 0.85f, 0.6f}, {900.0f, -0.5f, 0.8f}}}});
  // Every corner beyond the band, on three sides, around the whole view.
  cases.push_back(
      {"around the view, every corner beyond the guard band",
       {{{-3000.0f, -3000.0f, 0.5f}, {0.0f, 3000.0f, 0.5f}, {3000.0f, -3000.0f, 0.5f}}}});
  cases.push_back(
      {"around the view, crossing the near and far planes",
       {{{-3000.0f, -3000.0f, -2.0f}, {0.0f, 3000.0f, 0.5f}, {3000.0f, -3000.0f, 3.0f}}}});
  return cases;
}

// On the screen: X = (x + 1) W/2, Y = (1 - y) H/2.
struct Point {
  double x, y;
};

Point ToScreen(const Corner& c) {
  return {(static_cast<double>(c[0]) + 1.0) * kWidth / 2.0,
          (1.0 - static_cast<double>(c[1])) * kHeight / 2.0};
}

double Cross(const Point& a, const Point& b, const Point& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Twice the signed area on the screen: positive is clockwise (y runs down).
double SignedArea2(const Triangle& t) {
  return Cross(ToScreen(t[0]), ToScreen(t[1]), ToScreen(t[2]));
}

enum class Sample { kOut, kIn, kUndecided };

// Whether the sample (x, y) lies inside t (either winding) with z in [0, 1].
Sample Expected(const Triangle& t, double x, double y) {
  const Point p{x, y};
  const Point s[3] = {ToScreen(t[0]), ToScreen(t[1]), ToScreen(t[2])};
  const double area = Cross(s[0], s[1], s[2]);
  if (area == 0) return Sample::kOut;
  bool near = false;
  double weight[3];
  for (int k = 0; k < 3; ++k) {
    const Point& a = s[(k + 1) % 3];
    const Point& b = s[(k + 2) % 3];
    const double e = Cross(a, b, p) / area;  // barycentric weight of corner k
    weight[k] = e;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double distance = std::abs(Cross(a, b, p)) / length;
    if (distance < kMargin) near = true;
    if (e < 0 && distance >= kMargin) return Sample::kOut;
  }
  if (near) return Sample::kUndecided;
  // z is linear on the screen (w = 1); its distance to 0 and 1 along its gradient.
  const double z = weight[0] * t[0][2] + weight[1] * t[1][2] + weight[2] * t[2][2];
  const double gx =
      ((s[1].y - s[2].y) * t[0][2] + (s[2].y - s[0].y) * t[1][2] + (s[0].y - s[1].y) * t[2][2]) /
      area;
  const double gy =
      ((s[2].x - s[1].x) * t[0][2] + (s[0].x - s[2].x) * t[1][2] + (s[1].x - s[0].x) * t[2][2]) /
      area;
  const double gradient = std::hypot(gx, gy);
  for (const double plane : {0.0, 1.0}) {
    if (gradient > 0 && std::abs(z - plane) / gradient < kMargin) return Sample::kUndecided;
  }
  return z >= 0.0 && z <= 1.0 ? Sample::kIn : Sample::kOut;
}

class ClipTable : public PipelineTest {
 protected:
  ClipTable() {
    SetState(D3DRS_LIGHTING, FALSE);
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
  }

  // Draws t and returns the decided samples that came out wrong, as a picture of the target:
  // '#' covered, '.' not, 'X' covered but outside, 'o' inside but not covered, '?' undecided.
  // `covered` counts the decided samples inside.
  std::string Mismatches(const Triangle& t, bool drawn, int* covered) {
    TestTarget target(kWidth, kHeight, kClearColor);
    std::vector<XyzDiffuseVertex> vertices;
    for (const Corner& c : t) vertices.push_back({c[0], c[1], c[2], kWhite});
    Draw(vertices, D3DPT_TRIANGLELIST, 1, target.WithDepth());
    EXPECT_TRUE(target.GuardsIntact());
    std::ostringstream picture;
    bool wrong = false;
    *covered = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool is = target.IsCovered(x, y);
        Sample should = Expected(t, x, y);
        if (!drawn && should != Sample::kUndecided) should = Sample::kOut;
        if (should == Sample::kIn) ++*covered;
        char mark = is ? '#' : '.';
        if (should == Sample::kUndecided) {
          mark = '?';
        } else if (is != (should == Sample::kIn)) {
          mark = is ? 'X' : 'o';
          wrong = true;
        }
        picture << mark;
      }
      picture << "\n";
    }
    return wrong ? picture.str() : std::string();
  }
};

TEST_F(ClipTable, EveryPlaneAndCornerPatternCoversTheWorkedOutPixels) {
  for (const ClipCase& c : ClipCases()) {
    SCOPED_TRACE(c.name);
    int covered = 0;
    EXPECT_EQ(Mismatches(c.corners, true, &covered), "");
    const bool allOutsideOnePlane = c.name.rfind("every corner outside", 0) == 0;
    if (allOutsideOnePlane) {
      EXPECT_EQ(covered, 0);
    } else {
      EXPECT_GT(covered, 4) << "the case should leave something to see";
    }
  }
}

// The same table, front- and back-facing, under each cull mode: a clipped triangle is culled
// by the winding of its corners on the screen, exactly as it would be unclipped.
TEST_F(ClipTable, CullingHoldsForClippedTrianglesAsForWholeOnes) {
  struct Mode {
    const char* name;
    DWORD mode;
  };
  constexpr Mode kModes[] = {
      {"none", D3DCULL_NONE}, {"clockwise", D3DCULL_CW}, {"counter-clockwise", D3DCULL_CCW}};
  for (const Mode& mode : kModes) {
    SetState(D3DRS_CULLMODE, mode.mode);
    for (const ClipCase& c : ClipCases()) {
      for (const bool reversed : {false, true}) {
        Triangle t = c.corners;
        if (reversed) std::swap(t[1], t[2]);
        const bool clockwise = SignedArea2(t) > 0;
        const bool drawn =
            mode.mode == D3DCULL_NONE || (mode.mode == D3DCULL_CW ? !clockwise : clockwise);
        SCOPED_TRACE(c.name + (clockwise ? ", clockwise" : ", counter-clockwise") + ", culling " +
                     mode.name);
        int covered = 0;
        EXPECT_EQ(Mismatches(t, drawn, &covered), "");
      }
    }
  }
}

}  // namespace
}  // namespace swd3d::pipeline_test
