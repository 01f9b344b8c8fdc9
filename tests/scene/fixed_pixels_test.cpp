// Pixels of the room and the cone, compared with colours worked out by hand from the scene's
// description and the fixed-function rules, independently of the runtime.
//
// Screen: the camera at (0, 0, 2.577) looks down -z with +y up, so view space is x' = -x, y' = y,
// z' = 2.577 - z, and with h = cot 0.5 = 1.830488 the sample of pixel (i, j) (at (i, j) exactly)
// sees x' / z' = (i / 200 - 1) / h and y' / z' = (1 - j / 200) / h.
//
// Room colour at a vertex (white material, so grey): 32/255 + sum of 0.4 (1 + max(0, N.L)) /
// (1 + d) over the point lights (0.5, 0.75, 1.5), (0.5, 0.3, 0.3), (0.5, -0.3, 0.3) whose range
// (2.56, 2.5, 2.5) reaches the vertex at distance d; a light out of range adds nothing, not even
// its ambient. Clamped at 1, times 255. The corners used below (N: into the room):
//   back wall  (-1,-1,-1) 131.96   (1, 1,-1) 164.17   (light 0 out of range at both)
//   floor      (-1,-1, 1) 188.72   (1,-1, 1) 252.07   (1,-1,-1) 148.83
//   ceiling    (-1, 1,-1) 122.59   (1, 1, 1) 255 (1.026 clamped)   (-1, 1, 1) 181.16
//   wall x=+1  ( 1, 1,-1) 128.97   (1,-1, 1) 199.49   (1, 1, 1) 251.95
//   wall x=-1  (-1,-1,-1) 137.63   (-1, 1,-1) 137.63  (-1, 1, 1) 231.13   (-1,-1, 1) 204.85
// e.g. floor (1,-1,1): light 0 at d = 1.8875, N.L = 1.75/d = 0.9272 gives 0.26697; light 1 at
// d = 1.5588, N.L = 0.8340 gives 0.28670; light 2 at d = 1.1091, N.L = 0.6312 gives 0.30936;
// with the ambient 0.12549 that is 0.98852, 252.07.
// Gouraud shading with perspective correction makes a pixel the world-space barycentric mean of
// its triangle's corner colours at the point its ray meets.
#include <gtest/gtest.h>

#include <vector>

#include "tests/scene/scene_picture.h"

namespace scene_test {
namespace {

struct ExpectedPixel {
  const char* what;
  int x, y;
  Rgb colour;
};

// Each of these rays passes at least 0.3 from every centre the sphere (radius 0.25) takes on its
// orbit, so they hold at any angle.
const std::vector<ExpectedPixel>& SphereIndependentPixels() {
  static const std::vector<ExpectedPixel> pixels = {
      // Back wall z = -1 (z' = 3.577): the screen line X = Y is its diagonal from (-1,-1,-1)
      // to (1,1,-1); at 150 it is x = y = 50 / (200 h / 3.577) = 0.48853, a fraction
      // (1 + 0.48853) / 2 = 0.74427 along: 131.96 + 0.74427 (164.17 - 131.96) = 155.93.
      // (The wall's centre pixel (200, 200) is where the cone's apex (0, 0, 0) appears.)
      {"back wall", 150, 150, {156, 156, 156}},
      // Floor y = -1: X = 200 is x = 0, and y'/z' = -0.95 / h gives z' = 1.92683, z = 0.65017,
      // in the triangle (-1,-1,1), (1,-1,1), (1,-1,-1) with weights (1 - x)/2 = 0.5,
      // 0.32509, (1 - z)/2 = 0.17491: 94.36 + 81.95 + 26.03 = 202.34.
      {"floor near the front", 200, 390, {202, 202, 202}},
      // Ceiling y = 1: x = 0, z' = h / 0.9 = 2.03388, z = 0.54312, in the triangle (-1,1,-1),
      // (1,1,1), (-1,1,1) with weights (1 - z)/2 = 0.22844, (1 + x)/2 = 0.5, 0.27156:
      // 28.01 + 127.5 + 49.20 = 204.70.
      {"ceiling", 200, 20, {205, 205, 205}},
      // The wall x = +1 is seen on the left (x' = -1): y = 0, z' = h / 0.75 = 2.44065,
      // z = 0.13635, in the triangle (1,1,-1), (1,-1,1), (1,1,1) with weights (1 - z)/2 =
      // 0.43183, (1 - y)/2 = 0.5, 0.06817: 55.69 + 99.75 + 17.18 = 172.62.
      {"wall x=+1 at mid-height", 50, 200, {173, 173, 173}},
      // The mirrored pixel is on the wall x = -1 at the same y and z, in the triangle
      // (-1,-1,-1), (-1,1,1), (-1,-1,1) with the same weights: 59.43 + 115.57 + 13.96 = 188.96.
      // Brighter than the lights' own wall: they stand 0.5 from that one and light it at a
      // grazing angle.
      {"wall x=-1 at mid-height", 350, 200, {189, 189, 189}},
      // Near the lights' top front corner: x' = -1 gives z' = h / 0.95 = 1.92683, z = 0.65017,
      // y = 0.8 / 0.95 = 0.84211; triangle (1,1,-1), (1,-1,1), (1,1,1) with weights 0.17491,
      // 0.07895, 0.74614: 22.56 + 15.75 + 187.99 = 226.30.
      {"wall x=+1 near the lights", 10, 40, {226, 226, 226}},
      // Mirrored: triangle (-1,-1,-1), (-1,1,-1), (-1,1,1) with weights (1 - y)/2 = 0.07895,
      // 0.09597, (1 + z)/2 = 0.82509: 10.87 + 13.21 + 190.70 = 214.78.
      {"wall x=-1 opposite the lights", 390, 40, {215, 215, 215}},
      // Cone, lit by the directional light alone: L = (1, 1, 2)/sqrt 6, material (0, 0.5, 1),
      // colour = material (32/255 + max(0, N.L)), clamped. The world's inverse transpose turns
      // the model normal (cos t, sin t, 1) into (5 cos t, 1, -4 sin t) and the apex normal into
      // (0, 1, 0). Apex: N.L = 0.40825, green 68.05, blue 136.10. Rim 36 (t = 4.61626):
      // N.L = 0.83788, green 122.83, blue 245.66. Rim 37 (t = 4.74448): N.L = 0.90635, green
      // 131.56, blue 1.0318 clamped to 255. The ray meets facet 36 (apex, rim 36, rim 37) at
      // (-0.0064, -0.9289, 0.2316) with weights 0.07107, 0.48258, 0.44636: green 122.83,
      // blue 9.67 + 118.55 + 113.82 = 242.04.
      {"cone side facing the camera", 201, 345, {0, 123, 242}},
  };
  return pixels;
}

class FixedPixels : public ScenePicture, public ::testing::WithParamInterface<float> {};

TEST_P(FixedPixels, MatchTheWorkedColours) {
  RenderAt(GetParam());
  for (const ExpectedPixel& expected : SphereIndependentPixels()) {
    EXPECT_TRUE(ColourNear(PixelAt(expected.x, expected.y), expected.colour))
        << expected.what << " at (" << expected.x << ", " << expected.y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(AnyOrbitAngle, FixedPixels,
                         ::testing::Values(0.0f, kPi / 2, kPi, 3 * kPi / 2));

using RoomPicture = ScenePicture;

// The open side's edge at z = 1 (z' = 1.577) lies at |x'/z'| = 1 / 1.577, beyond the view's
// 1 / h, so the room fills the picture and the white clear colour shows nowhere: a pixel left
// white is a crack between triangles or a lost one. No visible surface reaches white (the
// brightest, the ceiling at the top left corner, is about 242).
TEST_F(RoomPicture, FillsThePictureWithoutGaps) {
  RenderAt(0.0f);
  int white = 0;
  for (int y = 0; y < kPictureSize; ++y) {
    for (int x = 0; x < kPictureSize; ++x) {
      if (backend->Window().Pixel(x, y) == 0x00FFFFFF) {
        if (white == 0) ADD_FAILURE() << "first white pixel at (" << x << ", " << y << ")";
        ++white;
      }
    }
  }
  EXPECT_EQ(white, 0);
}

// The picture's corner (0, 0) lies on the screen diagonal X = Y, which is the edge where the
// ceiling meets the wall x = +1: x' / z' = -1 / h gives z' = 1.830488, z = 0.74651 on the edge
// from (1, 1, -1) to (1, 1, 1), a fraction 0.87326 along. Whichever of the two owns the sample,
// it shows the room: the ceiling's 148.83 + 0.87326 (255 - 148.83) = 241.55, or the wall's
// 128.97 + 0.87326 (251.95 - 128.97) = 236.37.
TEST_F(RoomPicture, CornerShowsTheEdgeOfCeilingAndWall) {
  RenderAt(0.0f);
  const Rgb corner = PixelAt(0, 0);
  EXPECT_TRUE(ColourNear(corner, {242, 242, 242}) || ColourNear(corner, {236, 236, 236})) << corner;
}

// The camera's right is world -x, so the lights' wall x = +1 is on the left; near the lights'
// corner it is the brighter one (226 against 215 at the mirrored pixel, worked out above). A
// picture mirrored left to right would show the opposite.
TEST_F(RoomPicture, WallOfTheLightsIsOnTheLeft) {
  RenderAt(0.0f);
  const Rgb left = PixelAt(10, 40);
  const Rgb right = PixelAt(390, 40);
  EXPECT_GT(left.g, right.g + 6) << "left " << left << ", right " << right;
}

}  // namespace
}  // namespace scene_test
