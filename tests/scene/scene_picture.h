// The program's own scene, set up by its own window code and drawn by the software runtime into a
// window in memory, so that single pixels of the picture can be compared with worked-out values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "platform/d3d8/runtime.h"
#include "tests/app/app_fixture.h"

namespace scene_test {

// The window's client area, as the form's stored layout makes it.
constexpr int kPictureSize = 400;

constexpr float kPi = 3.14159265358979f;

struct Rgb {
  int r, g, b;
};

inline Rgb Unpack(std::uint32_t pixel) {
  return Rgb{static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
             static_cast<int>(pixel & 0xFF)};
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Worked values are rounded from exact arithmetic; the runtime computes in 32-bit floats and
// may round the last step differently, so a few levels of difference are accepted.
inline ::testing::AssertionResult ColourNear(const Rgb& actual, const Rgb& expected,
                                             int tolerance = 3) {
  const bool near = std::abs(actual.r - expected.r) <= tolerance &&
                    std::abs(actual.g - expected.g) <= tolerance &&
                    std::abs(actual.b - expected.b) <= tolerance;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual << " is not within " << tolerance << " levels of " << expected;
}

// The export the program looks up in "D3d8.dll", served by the runtime linked into the test.
inline IDirect3D8* CreateSoftwareRuntime(UINT sdkVersion) {
  return swd3d::CreateRoot(sdkVersion);
}

class ScenePicture : public AppFixture {
 protected:
  // The program's whole set-up sequence, as at start.
  void SetUp() override {
    ASSERT_TRUE(InstallRuntime(&CreateSoftwareRuntime));
    application->CreateForm(frmD3D);
    ASSERT_TRUE(services.boxes.empty())
        << services.boxes.front().caption << ": " << services.boxes.front().text;
    ASSERT_NE(frmD3D->VertexBuffer, nullptr);
  }

  // One frame with the sphere at `angle`, presented whole into the window.
  void RenderAt(float angle) {
    OrbitAngle = angle;
    ASSERT_EQ(frmD3D->Render(), S_OK);
    ASSERT_EQ(backend->Window().FrameWidth(), kPictureSize);
    ASSERT_EQ(backend->Window().FrameHeight(), kPictureSize);
  }

  Rgb PixelAt(int x, int y) { return Unpack(backend->Window().Pixel(x, y)); }
};

}  // namespace scene_test
