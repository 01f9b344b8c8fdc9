// Presenting into a real Wayland window (run by tests/vcl/in_weston.sh under weston, whose X11
// backend draws its screen into a private Xvfb): what the compositor shows is read back from
// that X screen, polled with a deadline, since frames reach the window without the presenter
// waiting for them. The window's place on the screen is the compositor's choice, so a frame is
// found wherever it is.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// After gtest: Xlib's macros (None, Bool, Status) would rewrite its declarations.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/vcl/backend.h"
#include "platform/vcl/client_colour.h"
#include "platform/vcl/sdl_window.h"
#include "platform/vcl/wayland_window_flags.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

// The X screen weston draws its output into.
class Screen {
 public:
  Screen() : display_(XOpenDisplay(nullptr)) {}
  ~Screen() {
    if (display_) XCloseDisplay(display_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool Open() const { return display_ != nullptr; }

  // True once `frame` (width x height) is on the screen somewhere, whole (two seconds at most).
  bool Shows(const Pixels& frame, int width, int height) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!Find(frame, width, height)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

 private:
  bool Find(const Pixels& frame, int width, int height) {
    Pixels screen;
    int screenWidth = 0, screenHeight = 0;
    Grab(screen, screenWidth, screenHeight);
    for (int top = 0; top + height <= screenHeight; ++top) {
      for (int left = 0; left + width <= screenWidth; ++left) {
        if (Matches(screen, screenWidth, left, top, frame, width, height)) return true;
      }
    }
    return false;
  }

  static bool Matches(const Pixels& screen, int screenWidth, int left, int top, const Pixels& frame,
                      int width, int height) {
    for (int y = 0; y < height; ++y) {
      const auto row = screen.begin() + static_cast<std::ptrdiff_t>(top + y) * screenWidth + left;
      if (!std::equal(row, row + width, frame.begin() + static_cast<std::ptrdiff_t>(y) * width))
        return false;
    }
    return true;
  }

  void Grab(Pixels& pixels, int& width, int& height) {
    const int screen = DefaultScreen(display_);
    width = DisplayWidth(display_, screen);
    height = DisplayHeight(display_, screen);
    XImage* image =
        XGetImage(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    pixels.clear();
    if (!image) return;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
  }

  Display* display_;
};

Pixels Pattern(int width, int height, std::uint32_t seed) {
  Pixels pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint32_t>((i + 1) * 2654435761u + seed) & 0xFFFFFFu;
  return pixels;
}

// Libraries of GL and its drivers that a window drawn through shared memory must not load.
bool GlDriverMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  for (const char* name : {"libEGL", "libGL", "_dri.so", "libvulkan", "libLLVM"}) {
    maps.clear();
    maps.seekg(0);
    while (std::getline(maps, line))
      if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

class WaylandPresentation : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "wayland");
    ASSERT_TRUE(screen_.Open()) << "no X screen to read weston's output from";
  }
  void TearDown() override {
    target_.reset();
    if (window_) SDL_DestroyWindow(window_);
    flags_.Release();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // A shown window of the size, made as the framework makes its own, and frames into it.
  vcl::SdlWindow& Shown(int width, int height) {
    window_ = SDL_CreateWindow("wayland", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_HIDDEN | flags_.Flags());
    EXPECT_NE(window_, nullptr) << SDL_GetError();
    target_ = std::make_unique<vcl::SdlWindow>(window_);
    SDL_ShowWindow(window_);
    SDL_PumpEvents();
    return *target_;
  }

  Screen screen_;
  vcl::WaylandWindowFlags flags_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<vcl::SdlWindow> target_;
};

// The framework's own window: through Wayland shared memory, shown at once in clBtnFace before
// any frame, and without a GL driver in the process.
TEST(WaylandBackend, ShowsTheWindowInItsColourWithoutAGlDriver) {
  ASSERT_FALSE(GlDriverMapped()) << "before any window";
  std::string error;
  std::unique_ptr<vcl::Backend> backend = vcl::CreateSdlBackend(error);
  ASSERT_NE(backend, nullptr) << error;
  ASSERT_TRUE(backend->CreateMainWindow("w", 120, 90));
  auto* window = dynamic_cast<vcl::SdlWindow*>(backend->Handle());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ActivePath(), vcl::PresentPath::WaylandSharedMemory);
  backend->ShowMainWindow();
  Screen screen;
  ASSERT_TRUE(screen.Open());
  EXPECT_TRUE(screen.Shows(Pixels(120 * 90, vcl::clBtnFace), 120, 90));
  EXPECT_FALSE(GlDriverMapped());
  backend->DestroyMainWindow();
}

// Odd sizes leave every row unaligned; more frames than buffers go round all of them.
TEST_F(WaylandPresentation, FramesLandExactlyThroughSharedMemory) {
  constexpr int kWidth = 37, kHeight = 23;
  vcl::SdlWindow& target = Shown(kWidth, kHeight);
  EXPECT_EQ(target.ActivePath(), vcl::PresentPath::WaylandSharedMemory);
  for (std::uint32_t frame = 0; frame < 7; ++frame) {
    const Pixels pixels = Pattern(kWidth, kHeight, frame * 77);
    ASSERT_TRUE(target.PresentPixels(pixels.data(), kWidth, kHeight));
    EXPECT_TRUE(screen_.Shows(pixels, kWidth, kHeight)) << "frame " << frame;
  }
  EXPECT_EQ(target.ActivePath(), vcl::PresentPath::WaylandSharedMemory);
}

// Frames written straight into the buffers land as exactly as frames handed over; one piece
// is out at a time, and a piece given back unshown shows nothing.
TEST_F(WaylandPresentation, FramesWrittenIntoTheWindowsMemoryLandExactly) {
  constexpr int kWidth = 37, kHeight = 23;
  vcl::SdlWindow& target = Shown(kWidth, kHeight);
  EXPECT_EQ(target.FrameMemory(kWidth + 1, kHeight), nullptr) << "not the window's size";
  Pixels last;
  for (std::uint32_t frame = 1; frame < 6; ++frame) {
    std::uint32_t* memory = target.FrameMemory(kWidth, kHeight);
    ASSERT_NE(memory, nullptr) << "frame " << frame;
    EXPECT_EQ(target.FrameMemory(kWidth, kHeight), nullptr) << "a second piece while one is out";
    last = Pattern(kWidth, kHeight, frame * 91);
    std::copy(last.begin(), last.end(), memory);
    ASSERT_TRUE(target.FinishFrameMemory(true));
    EXPECT_TRUE(screen_.Shows(last, kWidth, kHeight)) << "frame " << frame;
  }
  std::uint32_t* unshown = target.FrameMemory(kWidth, kHeight);
  ASSERT_NE(unshown, nullptr);
  std::fill(unshown, unshown + kWidth * kHeight, 0x123456u);
  ASSERT_TRUE(target.FinishFrameMemory(false));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(screen_.Shows(last, kWidth, kHeight));
}

// A frame of another size fills the window, stretched; the window keeps its size.
TEST_F(WaylandPresentation, OtherSizesAreStretchedToTheWindow) {
  vcl::SdlWindow& target = Shown(8, 8);
  const std::uint32_t quad[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  ASSERT_TRUE(target.PresentPixels(quad, 2, 2));
  Pixels stretched;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) stretched.push_back(quad[(y / 4) * 2 + x / 4]);
  EXPECT_TRUE(screen_.Shows(stretched, 8, 8));
  const Pixels full = Pattern(8, 8, 5);
  ASSERT_TRUE(target.PresentPixels(full.data(), 8, 8));
  EXPECT_TRUE(screen_.Shows(full, 8, 8));
}

// After a resize the buffers are made anew at the new size, those the compositor still holds
// once it lets them go; frames of the old size are stretched to the new one meanwhile.
TEST_F(WaylandPresentation, AResizedWindowTakesFramesOfItsNewSize) {
  vcl::SdlWindow& target = Shown(40, 30);
  for (std::uint32_t frame = 0; frame < 4; ++frame) {
    const Pixels pixels = Pattern(40, 30, frame * 13);
    ASSERT_TRUE(target.PresentPixels(pixels.data(), 40, 30));
    ASSERT_TRUE(screen_.Shows(pixels, 40, 30)) << "frame " << frame;
  }
  SDL_SetWindowSize(window_, 64, 48);
  SDL_PumpEvents();
  int width = 0, height = 0;
  target.GetClientSize(&width, &height);
  ASSERT_EQ(width, 64);
  ASSERT_EQ(height, 48);
  const Pixels old(40 * 30, 0x204060u);
  ASSERT_TRUE(target.PresentPixels(old.data(), 40, 30));
  EXPECT_TRUE(screen_.Shows(Pixels(64 * 48, 0x204060u), 64, 48)) << "the old size, stretched";
  for (std::uint32_t frame = 0; frame < 4; ++frame) {
    std::uint32_t* memory = target.FrameMemory(64, 48);
    ASSERT_NE(memory, nullptr) << "frame " << frame;
    const Pixels pixels = Pattern(64, 48, frame * 17);
    std::copy(pixels.begin(), pixels.end(), memory);
    ASSERT_TRUE(target.FinishFrameMemory(true));
    EXPECT_TRUE(screen_.Shows(pixels, 64, 48)) << "frame " << frame;
  }
}

}  // namespace
