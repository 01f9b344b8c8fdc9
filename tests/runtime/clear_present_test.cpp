// Clearing the targets and presenting the back buffer into the window.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime_fixture.h"

namespace runtime_test {
namespace {

constexpr DWORD kBoth = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;

// Colour is checked through the window and so needs a Present first; depth is read straight from
// the device and needs none.
class ClearTest : public DeviceTest {
 protected:
  // Clears, presents and returns what the window received.
  std::vector<std::uint32_t> ClearAndPresent(DWORD count, const D3DRECT* rects, D3DCOLOR color) {
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_EQ(device->Clear(count, rects, D3DCLEAR_TARGET, color, 1.0f, 0), S_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    return window.Frame();
  }

  // Counts in the frame the window received, so a clear shows up here only after a Present.
  int CountPixels(std::uint32_t value) {
    int count = 0;
    for (std::uint32_t pixel : window.Frame()) count += pixel == value ? 1 : 0;
    return count;
  }

  void ExpectDepthEverywhere(std::uint16_t expected) {
    for (int y = 0; y < kHeight; ++y) {
      // The ASSERT stops at the first wrong pixel instead of reporting up to 48 of them. It leaves
      // only this helper; the calling test carries on.
      for (int x = 0; x < kWidth; ++x) ASSERT_EQ(Self().DepthAt(x, y), expected) << x << "," << y;
    }
  }
};

TEST_F(ClearTest, WhiteClearReachesEveryPresentedPixel) {
  ASSERT_EQ(device->Clear(0, nullptr, kBoth, 0x00FFFFFF, 1.0f, 0), S_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(window.Presents(), 1);
  EXPECT_EQ(window.FrameWidth(), kWidth);
  EXPECT_EQ(window.FrameHeight(), kHeight);
  EXPECT_EQ(CountPixels(0x00FFFFFF), kWidth * kHeight);
  ExpectDepthEverywhere(65535);
}

TEST_F(ClearTest, AlphaOfTheClearColourIsNotStored) {
  ClearAndPresent(0, nullptr, 0x80123456);
  // The 0x80 in the top byte must come back as zero, while the three colour bytes arrive
  // unchanged.
  EXPECT_EQ(CountPixels(0x00123456), kWidth * kHeight);
}

// The depth is limited to 0 through 1, multiplied by 65535 and rounded to nearest: 0.25 gives
// 16383.75, stored as 16384. Values outside the range, infinity included, end at the nearer limit,
// and NaN is stored as 0.
TEST_F(ClearTest, DepthIsStoredAsRoundedSixteenBitFraction) {
  struct Case {
    float z;
    std::uint16_t stored;
  };
  const Case cases[] = {
      {0.0f, 0},
      {1.0f, 65535},
      {0.5f, 32768},  // 32767.5 rounds up
      {0.25f, 16384},
      {-0.5f, 0},
      {7.0f, 65535},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, c.z, 0), S_OK);
    ExpectDepthEverywhere(c.stored);
  }
}

TEST_F(ClearTest, EachFlagClearsOnlyItsBuffer) {
  ASSERT_EQ(device->Clear(0, nullptr, kBoth, 0x00000000, 0.0f, 0), S_OK);
  // White is passed without the target flag, so the frame must stay black from the clear before,
  // while the depth goes from 0 to 65535.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0), S_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(CountPixels(0), kWidth * kHeight);
  ExpectDepthEverywhere(65535);

  // The reverse check: a depth of 0.0 is passed without the depth flag, so the stored 65535 must
  // survive.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 0.0f, 0), S_OK);
  ExpectDepthEverywhere(65535);
}

// Which pixels of the 8 x 6 target a rectangle clear must reach, worked out by hand.
TEST_F(ClearTest, RectanglesAreClippedToTheTarget) {
  struct Case {
    const char* name;
    D3DRECT rect;
    int left, top, right, bottom;  // the clipped, half-open area expected white
  };
  const Case cases[] = {
      {"inside", {2, 1, 5, 3}, 2, 1, 5, 3},
      {"over the top left", {-5, -5, 2, 2}, 0, 0, 2, 2},
      {"over the bottom right", {6, 4, 1000, 1000}, 6, 4, 8, 6},
      {"covering all", {-100, -100, 100, 100}, 0, 0, 8, 6},
      {"inverted", {5, 5, 2, 2}, 0, 0, 0, 0},
      {"inverted across", {5, 1, 2, 3}, 0, 0, 0, 0},
      {"inverted down", {2, 4, 5, 1}, 0, 0, 0, 0},
      {"empty", {3, 3, 3, 4}, 0, 0, 0, 0},
      {"outside", {20, 20, 30, 30}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wipes the white left by the previous case, so that each rectangle is judged alone.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), S_OK);
    ClearAndPresent(1, &c.rect, 0x00FFFFFF);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Right and bottom are exclusive. For "over the bottom right" columns 6 and 7 of rows 4
        // and 5 are white, four pixels in all. An expected area of 0, 0, 0, 0 contains no pixel,
        // so those cases require an all-black frame.
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        ASSERT_EQ(window.Pixel(x, y), inside ? 0x00FFFFFFu : 0u) << x << "," << y;
      }
    }
  }
}

TEST_F(ClearTest, SeveralRectanglesAreAllCleared) {
  // Opposite corners of the target, one pixel each: {7, 5, 8, 6} covers only column 7 of row 5.
  const D3DRECT rects[] = {{0, 0, 1, 1}, {7, 5, 8, 6}};
  ASSERT_EQ(device->Clear(0, nullptr, kBoth, 0, 0.0f, 0), S_OK);
  ASSERT_EQ(device->Clear(2, rects, kBoth, 0x00ABCDEF, 1.0f, 0), S_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(window.Pixel(0, 0), 0x00ABCDEFu);
  EXPECT_EQ(window.Pixel(7, 5), 0x00ABCDEFu);
  EXPECT_EQ(CountPixels(0x00ABCDEF), 2);
  EXPECT_EQ(Self().DepthAt(0, 0), 65535);
  EXPECT_EQ(Self().DepthAt(7, 5), 65535);
  // The pixel beside the first rectangle keeps the 0 of the full clear, which shows that
  // rectangles confine the depth clear as well as the colour.
  EXPECT_EQ(Self().DepthAt(1, 0), 0);
}

TEST_F(ClearTest, RefusedClearsChangeNothing) {
  const D3DRECT rect{0, 0, 8, 6};
  struct Case {
    const char* name;
    DWORD count;
    const D3DRECT* rects;
    DWORD flags;
  };
  const Case cases[] = {
      {"no flags", 0, nullptr, 0},
      {"unknown flag", 0, nullptr, D3DCLEAR_TARGET | 0x8},
      {"stencil without a stencil buffer", 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL},
      {"count without rectangles", 1, nullptr, D3DCLEAR_TARGET},
  };
  // Sets a state that differs from what the refused calls ask for in both colour and depth; 0.5 is
  // stored as 32768, the value expected at the end.
  ASSERT_EQ(device->Clear(1, &rect, kBoth, 0x00112233, 0.5f, 0), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three of the four cases include the valid target flag, so a device that cleared the target
    // before checking the other arguments would leave white pixels behind.
    EXPECT_EQ(device->Clear(c.count, c.rects, c.flags, 0x00FFFFFF, 1.0f, 0), D3DERR_INVALIDCALL);
  }
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(CountPixels(0x00112233), kWidth * kHeight);
  ExpectDepthEverywhere(32768);
}

TEST_F(RuntimeTest, DepthClearWithoutDepthBufferIsRefused) {
  MemoryWindow window(4, 4);
  D3DPRESENT_PARAMETERS parameters = ProgramParameters();
  parameters.EnableAutoDepthStencil = FALSE;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(CreateProgramDevice(root, &window, &parameters, &device), S_OK);
  EXPECT_FALSE(Concrete(device).HasDepthBuffer());
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // A request that is only partly possible is refused as a whole. The target flag alone still
  // works, as the next call shows.
  EXPECT_EQ(device->Clear(0, nullptr, kBoth, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), S_OK);
  device->Release();
}

// Stretching to a changed client area is the window's job: the device keeps handing over the
// back buffer it was made with.
TEST_F(ClearTest, PresentAfterResizeHandsOverTheOriginalBackBuffer) {
  window.Resize(100, 50);
  ClearAndPresent(0, nullptr, 0x00FF8000);
  EXPECT_EQ(window.FrameWidth(), kWidth);
  EXPECT_EQ(window.FrameHeight(), kHeight);
  EXPECT_EQ(CountPixels(0x00FF8000), kWidth * kHeight);
}

TEST_F(ClearTest, PresentGoesToTheOverrideWindowWhenGiven) {
  MemoryWindow other(3, 3);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00010203, 1.0f, 0), S_OK);
  // The third argument replaces the device's own window for this call only, so the fixture's
  // window must receive nothing.
  ASSERT_EQ(device->Present(nullptr, nullptr, &other, nullptr), S_OK);
  EXPECT_EQ(window.Presents(), 0);
  ASSERT_EQ(other.Presents(), 1);
  // The frame keeps the back buffer's width although this window is only 3 pixels wide: the device
  // neither scales nor crops it.
  EXPECT_EQ(other.FrameWidth(), kWidth);
  EXPECT_EQ(other.Pixel(kWidth - 1, kHeight - 1), 0x00010203u);
}

}  // namespace
}  // namespace runtime_test
