// The orange sphere: its colour, its motion along the orbit, its size on screen and its depth
// against the cone, compared with values worked out by hand.
//
// Screen mapping as in fixed_pixels_test.cpp: view space x' = -x, y' = y, z' = 2.577 - z, and the
// sample of pixel (i, j) sees x'/z' = (i/200 - 1)/h, y'/z' = (1 - j/200)/h with h = cot 0.5.
// The sphere's centre at angle a is (cos a / 2, -0.5, sin a / 2), radius 0.25. It is lit by the
// directional light alone: L = (1, 1, 2)/sqrt 6 and material (1, 0.5, 0), so a pixel is
// (32/255 + N.L, (32/255 + N.L)/2, 0), red clamped at 1, and blue is exactly 0 everywhere.
// Seen through its centre, the sphere shows the point whose normal points at the eye.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/scene/scene_picture.h"

namespace scene_test {
namespace {

// Blue stays 0 on the sphere, even where only the ambient lights it (red 32); the room is grey
// and the cone has no red, so these are the sphere's pixels and nothing else's.
bool IsSphereColour(const Rgb& c) {
  return c.b <= 8 && c.r >= 24;
}

// The pixel samples whose rays pass within `radius` of `centre`: the area a true sphere covers.
int SamplesCoveredBySphere(double cx, double cy, double cz, double radius) {
  const double h = std::cos(0.5) / std::sin(0.5);
  const double ex = -cx, ey = cy, ez = 2.577 - cz;  // the centre in view space
  int covered = 0;
  for (int j = 0; j < kPictureSize; ++j) {
    for (int i = 0; i < kPictureSize; ++i) {
      const double dx = (i / 200.0 - 1) / h, dy = (1 - j / 200.0) / h, dz = 1;
      const double along = (ex * dx + ey * dy + ez * dz) / (dx * dx + dy * dy + dz * dz);
      const double ox = ex - along * dx, oy = ey - along * dy, oz = ez - along * dz;
      if (ox * ox + oy * oy + oz * oz < radius * radius) ++covered;
    }
  }
  return covered;
}

int SphereColouredPixels(const MemoryWindow& window) {
  int count = 0;
  for (std::uint32_t pixel : window.Frame()) count += IsSphereColour(Unpack(pixel)) ? 1 : 0;
  return count;
}

using SpherePicture = ScenePicture;

// Angle 0: centre (0.5, -0.5, 0), z' = 2.577, x'/z' = y'/z' = -0.5/2.577, so pixel X = Y =
// (1 - 0.35516) 200 = 128.97 and (129, 271). Normal toward the eye (-0.5, 0.5, 2.577)/2.67283
// = (-0.18707, 0.18707, 0.96414), N.L = 1.92828/2.44949 = 0.78722: red 0.91271, 232.7; green
// 116.4. The mesh's own normals (within 2.7 degrees of the true ones) give 231.8 and 115.9.
TEST_F(SpherePicture, CentreIsOrangeAtAngleZero) {
  RenderAt(0.0f);
  EXPECT_TRUE(ColourNear(PixelAt(129, 271), {232, 116, 0}));
  EXPECT_EQ(PixelAt(129, 271).b, 0) << "a material without blue reflects none of any light";
}

// Angle pi: centre (-0.5, -0.5, 0) at pixel (271, 271); normal (0.18707, 0.18707, 0.96414),
// N.L = 0.94002: red 1.0655 clamped to 255, green 0.53276, 135.9 (135.4 from the mesh).
// Pixel (129, 271) now shows the back wall: x'/z' = y'/z' = -0.355/h gives x = -y = 0.69371
// in the triangle (-1,-1,-1), (1,-1,-1), (1,1,-1) with weights (1 - x)/2 = 0.15314, 0.69371,
// (1 + y)/2 = 0.15314: 0.15314 131.96 + 0.84686 164.17 = 159.24.
TEST_F(SpherePicture, MovesToTheMirroredPlaceAtAnglePi) {
  RenderAt(kPi);
  EXPECT_TRUE(ColourNear(PixelAt(271, 271), {255, 135, 0})) << "the sphere's new centre";
  EXPECT_TRUE(ColourNear(PixelAt(129, 271), {159, 159, 159})) << "where the sphere was";
}

// At pi/2 the centre (0, -0.5, 0.5) is 2.136 from the eye against 2.672 at angle 0, so the
// sphere covers about (2.672/2.136)^2 = 1.56 times the pixels; nothing hides it at either angle.
// The stored mesh lies within 99.7-100 % of the radius and its flat faces cut a little inside
// the true sphere, so it covers slightly fewer samples than the true sphere.
TEST_F(SpherePicture, CoversThePixelsOfItsSizeAndDistance) {
  struct Case {
    float angle;
    double cx, cz;
  };
  for (const Case& c : {Case{0.0f, 0.5, 0.0}, Case{kPi / 2, 0.0, 0.5}}) {
    RenderAt(c.angle);
    const int expected = SamplesCoveredBySphere(c.cx, -0.5, c.cz, 0.25);
    const int drawn = SphereColouredPixels(backend->Window());
    EXPECT_GE(drawn, expected * 0.97) << "angle " << c.angle << ", true sphere " << expected;
    EXPECT_LE(drawn, expected * 1.01) << "angle " << c.angle << ", true sphere " << expected;
  }
}

// At pi/2 the sphere (z from 0.25 to 0.75) is in front of the cone (|z| <= 0.25) and is drawn
// after it. Pixel (200, 288) is on the cone's axis at the sphere's centre (y'/z' = -0.5/2.077,
// Y = 288.1). Normal (0, 0.5, 2.077)/2.13634 = (0, 0.23404, 0.97222), N.L = 0.88936: red 1.0149
// clamped, green 129.4 (the mesh: 254.3, 129.2).
TEST_F(SpherePicture, HidesTheConeWhenInFront) {
  RenderAt(kPi / 2);
  EXPECT_TRUE(ColourNear(PixelAt(200, 288), {254, 129, 0}));
}

// At 3 pi/2 the sphere (z from -0.75 to -0.25) is behind the cone, though drawn after it; the
// depth test keeps the cone. Pixel (200, 260) is on the cone's axis at the sphere's height
// (centre at y'/z' = -0.5/3.077, Y = 259.5). Its ray meets cone facet 36 at (0, -0.4057, 0.1013)
// with weights 0.59425, 0.10154, 0.30421 for the apex (green 68.05, blue 136.10), rim 36 (122.83,
// 245.66) and rim 37 (131.56, 255) (see fixed_pixels_test.cpp): green 92.93, blue 183.39. The
// sphere, wider than the cone there, still shows beside it at (180, 260).
TEST_F(SpherePicture, IsHiddenByTheConeWhenBehind) {
  RenderAt(3 * kPi / 2);
  EXPECT_TRUE(ColourNear(PixelAt(200, 260), {0, 93, 183}));
  EXPECT_TRUE(IsSphereColour(PixelAt(180, 260))) << PixelAt(180, 260);
}

}  // namespace
}  // namespace scene_test
