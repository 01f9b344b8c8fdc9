// Presenting into a real X window (run by tests/vcl/in_x_server.sh under a private Xvfb): the
// pixels read back from the server, polled with a deadline, since frames reach the window
// without the presenter waiting for them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

// After gtest: Xlib's macros (None, Bool, Status) would rewrite its declarations.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/vcl/sdl_window.h"

namespace {

class XWindowPresentation : public ::testing::Test {
 protected:
  // As the framework's backend asks: the native framebuffer, which keeps the window (SDL's
  // default under X makes a renderer for it and may make the window anew).
  void SetUp() override {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // A shown window of the size, once the server has mapped it.
  SDL_Window* Shown(int width, int height) {
    window_ = SDL_CreateWindow("x", 0, 0, width, height, SDL_WINDOW_SHOWN);
    if (!window_) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info)) return nullptr;
    display_ = info.info.x11.display;
    xwindow_ = info.info.x11.window;
    for (int i = 0; i < 200; ++i) {
      SDL_PumpEvents();
      XWindowAttributes attributes{};
      XGetWindowAttributes(display_, xwindow_, &attributes);
      if (attributes.map_state == IsViewable) return window_;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }

  // The window's pixels as 0x00RRGGBB, row by row.
  std::vector<std::uint32_t> WindowPixels(int width, int height) {
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(display_, xwindow_, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
  }

  // True once the window shows `expected` (a deadline of two seconds).
  bool Shows(const std::vector<std::uint32_t>& expected, int width, int height) {
    for (int i = 0; i < 200; ++i) {
      if (WindowPixels(width, height) == expected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  static std::vector<std::uint32_t> Pattern(int width, int height, std::uint32_t seed) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint32_t>((i + 1) * 2654435761u + seed) & 0xFFFFFFu;
    return pixels;
  }

  SDL_Window* window_ = nullptr;
  Display* display_ = nullptr;
  Window xwindow_ = 0;
};

// Odd sizes leave every row unaligned; successive frames go through both images in turn.
TEST_F(XWindowPresentation, FramesLandExactlyThroughSharedMemory) {
  constexpr int kWidth = 37, kHeight = 23;
  ASSERT_NE(Shown(kWidth, kHeight), nullptr);
  vcl::SdlWindow target(window_);
  EXPECT_EQ(target.ActivePath(), vcl::PresentPath::SharedMemory);
  for (std::uint32_t frame = 0; frame < 5; ++frame) {
    const std::vector<std::uint32_t> pixels = Pattern(kWidth, kHeight, frame * 77);
    ASSERT_TRUE(target.PresentPixels(pixels.data(), kWidth, kHeight));
    EXPECT_TRUE(Shows(pixels, kWidth, kHeight)) << "frame " << frame;
  }
  EXPECT_EQ(target.ActivePath(), vcl::PresentPath::SharedMemory);
}

// Frames written straight into the window's memory land as exactly as frames handed over; one
// piece of memory is out at a time, and memory given back unshown shows nothing.
TEST_F(XWindowPresentation, FramesWrittenIntoTheWindowsMemoryLandExactly) {
  constexpr int kWidth = 37, kHeight = 23;
  ASSERT_NE(Shown(kWidth, kHeight), nullptr);
  vcl::SdlWindow target(window_);
  const std::vector<std::uint32_t> first = Pattern(kWidth, kHeight, 5);
  ASSERT_TRUE(target.PresentPixels(first.data(), kWidth, kHeight));
  EXPECT_EQ(target.FrameMemory(kWidth + 1, kHeight), nullptr) << "not the window's size";
  for (std::uint32_t frame = 1; frame < 5; ++frame) {
    std::uint32_t* memory = target.FrameMemory(kWidth, kHeight);
    ASSERT_NE(memory, nullptr) << "frame " << frame;
    EXPECT_EQ(target.FrameMemory(kWidth, kHeight), nullptr) << "a second piece while one is out";
    const std::vector<std::uint32_t> pixels = Pattern(kWidth, kHeight, frame * 91);
    std::copy(pixels.begin(), pixels.end(), memory);
    ASSERT_TRUE(target.FinishFrameMemory(true));
    EXPECT_TRUE(Shows(pixels, kWidth, kHeight)) << "frame " << frame;
  }
  std::uint32_t* unshown = target.FrameMemory(kWidth, kHeight);
  ASSERT_NE(unshown, nullptr);
  std::fill(unshown, unshown + kWidth * kHeight, 0x123456u);
  ASSERT_TRUE(target.FinishFrameMemory(false));
  EXPECT_TRUE(Shows(Pattern(kWidth, kHeight, 4 * 91), kWidth, kHeight));
}

// A frame of another size is stretched (through the surface); frames of the window's size
// afterwards are not covered by it.
TEST_F(XWindowPresentation, OtherSizesAreStretchedAndLaterFramesStillShow) {
  ASSERT_NE(Shown(8, 8), nullptr);
  vcl::SdlWindow target(window_);
  const std::uint32_t quad[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  ASSERT_TRUE(target.PresentPixels(quad, 2, 2));
  std::vector<std::uint32_t> stretched;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) stretched.push_back(quad[(y / 4) * 2 + x / 4]);
  EXPECT_TRUE(Shows(stretched, 8, 8));
  const std::vector<std::uint32_t> full = Pattern(8, 8, 5);
  ASSERT_TRUE(target.PresentPixels(full.data(), 8, 8));
  EXPECT_TRUE(Shows(full, 8, 8));
  ASSERT_TRUE(target.PresentPixels(quad, 2, 2));
  EXPECT_TRUE(Shows(stretched, 8, 8));
}

// What covered the window is drawn over by the last frame again, as after an exposure.
TEST_F(XWindowPresentation, RepaintShowsTheLastFrameAgain) {
  constexpr int kSide = 16;
  ASSERT_NE(Shown(kSide, kSide), nullptr);
  vcl::SdlWindow target(window_);
  const std::vector<std::uint32_t> pixels = Pattern(kSide, kSide, 9);
  ASSERT_TRUE(target.PresentPixels(pixels.data(), kSide, kSide));
  ASSERT_TRUE(Shows(pixels, kSide, kSide));
  GC gc = XCreateGC(display_, xwindow_, 0, nullptr);
  XSetForeground(display_, gc, 0x000000);
  XFillRectangle(display_, xwindow_, gc, 0, 0, kSide, kSide);
  XFreeGC(display_, gc);
  XSync(display_, False);
  ASSERT_NE(WindowPixels(kSide, kSide), pixels);
  target.Repaint();
  EXPECT_TRUE(Shows(pixels, kSide, kSide));
}

}  // namespace
