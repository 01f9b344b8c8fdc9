// Vertices are snapped to the nearest 1/256 of a pixel, not truncated: an edge placed a fraction
// of a sub-pixel either side of the half step lands on the grid position nearest it, and which
// samples it covers follows from that. Samples lie at whole pixel coordinates; one exactly on
// an edge belongs to the triangle on a left or top edge only. Both ways a vertex reaches the
// screen are checked: the vertex stage's own (corners in view) and the clipper's (corners it
// makes where an edge crosses the near plane). With identity matrices X = (x + 1) W/2 and
// Y = (1 - y) H/2, and every position here is a binary fraction, exact in float and double.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr int kSize = 32;
constexpr std::uint32_t kClearColor = 0x00123456u;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

// Sub-pixel fractions past a grid position, either side of the half step.
constexpr float kFractions[] = {0.25f, 0.484375f, 0.515625f, 0.75f};

// The grid position an edge at `pixels` snaps to, in sub-pixels: the nearest one.
long long Snapped(double pixels) {
  const double scaled = pixels * 256.0;
  const auto below = static_cast<long long>(scaled);  // positive here
  return scaled - static_cast<double>(below) > 0.5 ? below + 1 : below;
}

// The samples k (whole pixels) on the triangle's side of an edge snapped to `edge` sub-pixels.
bool Inside(int k, long long edge, bool lowSide) {
  const long long sample = 256LL * k;
  return lowSide ? sample < edge : sample >= edge;
}

enum Side { kLeft, kRight, kTop, kBottom };
constexpr const char* kSideNames[] = {"left", "right", "top", "bottom"};

// Across the edge (X for left and right) and along it.
bool AcrossIsX(Side side) {
  return side == kLeft || side == kRight;
}
// Whether the triangle lies on the edge's lower side (left of a right edge, above a bottom one).
bool LowSide(Side side) {
  return side == kRight || side == kBottom;
}

float ToClip(double pixels, bool x) {
  return x ? static_cast<float>(pixels / (kSize / 2) - 1.0)
           : static_cast<float>(1.0 - pixels / (kSize / 2));
}

XyzDiffuseVertex At(double across, double along, Side side, float z) {
  const bool acrossIsX = AcrossIsX(side);
  const double x = acrossIsX ? across : along;
  const double y = acrossIsX ? along : across;
  return {ToClip(x, true), ToClip(y, false), z, kWhite};
}

// Where the edge lies: at 20 + f/256 for edges with the triangle below them, 11 + f/256 for the
// others; the opposite side of the shape is half-way between samples.
double EdgeAt(Side side, float fraction) {
  return (LowSide(side) ? 20.0 : 11.0) + fraction / 256.0;
}
double OppositeAt(Side side) {
  return LowSide(side) ? 6.5 : 25.5;
}

class SubpixelSnap : public PipelineTest {
 protected:
  SubpixelSnap() {
    SetState(D3DRS_LIGHTING, FALSE);
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
  }

  // Every side and fraction. In view: a rectangle of two triangles from 4.5 to 27.5 along the
  // edge, checked on lines through its middle. Clipped: two corners in view on the opposite
  // side and one behind the near plane, mirrored across the edge's position, so that clipping
  // makes the two corners on the edge (at t = 1/2 of each crossing edge); the edge runs from 4.5
  // to 16 along (half-way to the far corner).
  void CheckEveryEdge(bool clipped) {
    for (int s = 0; s < 4; ++s) {
      const auto side = static_cast<Side>(s);
      for (const float fraction : kFractions) {
        SCOPED_TRACE(std::string(kSideNames[s]) + " edge at " + std::to_string(fraction) +
                     " of a sub-pixel past the grid");
        const double edge = EdgeAt(side, fraction);
        const double opposite = OppositeAt(side);
        std::vector<XyzDiffuseVertex> vertices;
        if (clipped) {
          vertices = {At(opposite, 4.5, side, 0.5f), At(2.0 * edge - opposite, 4.5, side, -0.5f),
                      At(opposite, 27.5, side, 0.5f)};
        } else {
          vertices = {At(opposite, 4.5, side, 0.5f), At(edge, 4.5, side, 0.5f),
                      At(edge, 27.5, side, 0.5f),    At(opposite, 4.5, side, 0.5f),
                      At(edge, 27.5, side, 0.5f),    At(opposite, 27.5, side, 0.5f)};
        }
        TestTarget target(kSize, kSize, kClearColor);
        Draw(vertices, D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3),
             target.WithDepth());
        for (const int along :
             clipped ? std::vector<int>{6, 10, 14} : std::vector<int>{8, 16, 24}) {
          for (int across = 8; across <= 23; ++across) {
            const bool covered =
                AcrossIsX(side) ? target.IsCovered(across, along) : target.IsCovered(along, across);
            EXPECT_EQ(covered, Inside(across, Snapped(edge), LowSide(side)) &&
                                   Inside(across, Snapped(opposite), !LowSide(side)))
                << "sample " << across << " across, " << along << " along";
          }
        }
      }
    }
  }
};

TEST_F(SubpixelSnap, CornersInViewRoundToTheNearestGridPosition) {
  CheckEveryEdge(false);
}

TEST_F(SubpixelSnap, CornersMadeByTheClipperRoundToTheNearestGridPosition) {
  CheckEveryEdge(true);
}

}  // namespace
}  // namespace swd3d::pipeline_test
