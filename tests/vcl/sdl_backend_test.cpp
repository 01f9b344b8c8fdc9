#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/vcl/backend.h"
#include "platform/vcl/client_colour.h"
#include "platform/vcl/sdl_window.h"
#include "platform/vcl/window_size_limit.h"

namespace {

using vcl::WindowEventKind;

// A real backend on SDL's offscreen driver, asked for explicitly.
class OffscreenBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    backend_ = vcl::CreateSdlBackend(error);
    ASSERT_NE(backend_, nullptr) << error;
  }
  void TearDown() override { backend_.reset(); }

  SDL_Window* Created(int width, int height) {
    if (!backend_->CreateMainWindow("frmD3D", width, height)) return nullptr;
    return static_cast<SDL_Window*>(backend_->Handle()->SystemWindow());
  }

  std::vector<WindowEventKind> PendingKinds() {
    std::vector<WindowEventKind> kinds;
    vcl::WindowEvent event;
    while (backend_->PollEvent(event)) kinds.push_back(event.kind);
    return kinds;
  }

  std::unique_ptr<vcl::Backend> backend_;
};

TEST_F(OffscreenBackend, CreatesHiddenResizableWindowOfTheClientSize) {
  EXPECT_EQ(backend_->Handle(), nullptr);
  SDL_Window* window = Created(400, 400);
  ASSERT_NE(window, nullptr);
  const Uint32 flags = SDL_GetWindowFlags(window);
  EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
  EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
  int width = 0, height = 0;
  backend_->Handle()->GetClientSize(&width, &height);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "frmD3D");
}

TEST_F(OffscreenBackend, BoundsTheWindowSize) {
  SDL_Window* window = Created(400, 400);
  ASSERT_NE(window, nullptr);
  int width = 0, height = 0;
  SDL_GetWindowMaximumSize(window, &width, &height);
  EXPECT_EQ(width, vcl::kMaxWindowSide);
  EXPECT_EQ(height, vcl::kMaxWindowSide);
  SDL_SetWindowSize(window, 32767, 32767);
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, vcl::kMaxWindowSide);
  EXPECT_EQ(height, vcl::kMaxWindowSide);
}

TEST_F(OffscreenBackend, CaptionReachesTheWindow) {
  SDL_Window* window = Created(64, 48);
  ASSERT_NE(window, nullptr);
  backend_->SetCaption("FPS = 312.50");
  EXPECT_STREQ(SDL_GetWindowTitle(window), "FPS = 312.50");
}

// The framework activates on the first Shown where no window manager gives focus.
TEST_F(OffscreenBackend, ShowingDeliversShownOnce) {
  ASSERT_NE(Created(64, 48), nullptr);
  PendingKinds();
  backend_->ShowMainWindow();
  const auto kinds = PendingKinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), WindowEventKind::Shown), 1);
  EXPECT_FALSE(SDL_GetWindowFlags(static_cast<SDL_Window*>(backend_->Handle()->SystemWindow())) &
               SDL_WINDOW_HIDDEN);
}

TEST_F(OffscreenBackend, ShownWindowShowsItsColour) {
  SDL_Window* window = Created(8, 6);
  ASSERT_NE(window, nullptr);
  backend_->ShowMainWindow();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  Uint32 raw = 0;
  std::memcpy(&raw, static_cast<const unsigned char*>(surface->pixels) + 5 * surface->pitch + 7 * 4,
              4);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(raw, surface->format, &r, &g, &b);
  EXPECT_EQ((std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b, vcl::clBtnFace);
}

TEST_F(OffscreenBackend, DestroyLeavesNoHandle) {
  ASSERT_NE(Created(64, 48), nullptr);
  backend_->ShowMainWindow();
  backend_->DestroyMainWindow();
  EXPECT_EQ(backend_->Handle(), nullptr);
  PendingKinds();  // events of the destroyed window are harmless
  ASSERT_NE(Created(32, 32), nullptr) << "a window can be created again";
}

// SDL2 has no wait that leaves the event queued; the event the wait took must still arrive.
TEST_F(OffscreenBackend, WaitKeepsTheEventItWokeOn) {
  SDL_Window* window = Created(64, 48);
  ASSERT_NE(window, nullptr);
  PendingKinds();
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(window);
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  backend_->WaitEvent();
  backend_->WaitEvent();  // already woken: must not block or take another
  EXPECT_EQ(PendingKinds(), std::vector<WindowEventKind>{WindowEventKind::CloseRequested});
}

TEST_F(OffscreenBackend, KeyEventsArriveAsVirtualKeys) {
  SDL_Window* window = Created(64, 48);
  ASSERT_NE(window, nullptr);
  PendingKinds();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(window);
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.keysym.mod = KMOD_LALT;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  vcl::WindowEvent event;
  ASSERT_TRUE(backend_->PollEvent(event));
  EXPECT_EQ(event.kind, WindowEventKind::KeyDown);
  EXPECT_EQ(event.key, VK_ESCAPE);
  EXPECT_EQ(event.shift, unsigned{vcl::ssAlt});
}

// Frames of packed 0x00RRGGBB; pixels read back from the window surface.
class OffscreenPresentation : public OffscreenBackend {
 protected:
  static std::uint32_t SurfacePixel(SDL_Window* window, int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const auto* row = static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch;
    Uint32 raw = 0;
    std::memcpy(&raw, row + x * 4, 4);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, surface->format, &r, &g, &b);
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  }

  // A 2 x 2 frame: red, green / blue, white.
  static constexpr std::uint32_t kQuad[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

  // Each frame pixel covers a `scale` x `scale` block once stretched.
  static void ExpectQuadStretched(SDL_Window* window, int scale) {
    for (int y = 0; y < 2 * scale; ++y)
      for (int x = 0; x < 2 * scale; ++x)
        ASSERT_EQ(SurfacePixel(window, x, y), kQuad[(y / scale) * 2 + x / scale])
            << "at " << x << "," << y;
  }
};

TEST_F(OffscreenPresentation, SurfaceShowsAFrameOfTheWindowSize) {
  SDL_Window* window = Created(3, 2);
  ASSERT_NE(window, nullptr);
  vcl::SdlWindow target(window, vcl::PresentPath::Surface);
  const std::uint32_t frame[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};
  ASSERT_TRUE(target.PresentPixels(frame, 3, 2));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SurfacePixel(window, i % 3, i / 3), frame[i]) << i;
}

TEST_F(OffscreenPresentation, SurfaceStretchesOtherSizes) {
  SDL_Window* window = Created(8, 8);
  ASSERT_NE(window, nullptr);
  vcl::SdlWindow target(window, vcl::PresentPath::Surface);
  ASSERT_TRUE(target.PresentPixels(kQuad, 2, 2));
  ExpectQuadStretched(window, 4);
}

// After a resize the old surface is gone; the frame must land in the new one.
TEST_F(OffscreenPresentation, SurfaceFollowsAResize) {
  SDL_Window* window = Created(4, 4);
  ASSERT_NE(window, nullptr);
  vcl::SdlWindow target(window, vcl::PresentPath::Surface);
  ASSERT_TRUE(target.PresentPixels(kQuad, 2, 2));
  SDL_SetWindowSize(window, 6, 6);
  int width = 0, height = 0;
  target.GetClientSize(&width, &height);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 6);
  ASSERT_TRUE(target.PresentPixels(kQuad, 2, 2));
  ASSERT_EQ(SDL_GetWindowSurface(window)->w, 6);
  ExpectQuadStretched(window, 3);
}

// The software renderer draws into the window surface, where the texture path can be read back.
TEST_F(OffscreenPresentation, TextureShowsAndStretchesFrames) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_Window* window = Created(6, 6);
  ASSERT_NE(window, nullptr);
  {
    vcl::SdlWindow target(window, vcl::PresentPath::Texture);
    ASSERT_TRUE(target.PresentPixels(kQuad, 2, 2));
    ExpectQuadStretched(window, 3);
    const std::uint32_t full[36] = {};
    ASSERT_TRUE(target.PresentPixels(full, 6, 6));
    EXPECT_EQ(SurfacePixel(window, 5, 5), 0u);
  }
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

// Off X there is no shared memory to present through, and the surface works on every driver
// with a framebuffer, so no renderer is ever made.
TEST_F(OffscreenPresentation, PreferredPathKeepsTheSurface) {
  SDL_Window* window = Created(16, 16);
  ASSERT_NE(window, nullptr);
  vcl::SdlWindow target(window);
  EXPECT_EQ(target.ActivePath(), vcl::PresentPath::Surface);
  std::vector<std::uint32_t> frame(16 * 16, 0x336699);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(target.PresentPixels(frame.data(), 16, 16)) << i;
  EXPECT_EQ(target.ActivePath(), vcl::PresentPath::Surface);
  EXPECT_EQ(SDL_GetRenderer(window), nullptr);
  EXPECT_EQ(SurfacePixel(window, 15, 15), 0x336699u);
  EXPECT_EQ(target.SystemWindow(), window);
}

// A window server without a window manager reports any size the X protocol allows. Such a size
// must reach neither the device nor SDL's surface allocation (rows x pitch overflows an int).
TEST_F(OffscreenPresentation, OversizedWindowShowsNothingAndRecovers) {
  SDL_Window* window = Created(4, 4);
  ASSERT_NE(window, nullptr);
  for (const vcl::PresentPath path : {vcl::PresentPath::Surface, vcl::PresentPath::Preferred}) {
    vcl::SdlWindow target(window, path);
    ASSERT_TRUE(target.PresentPixels(kQuad, 2, 2));
    SDL_SetWindowMaximumSize(window, 32767, 32767);  // as if the bound were not kept
    SDL_SetWindowSize(window, 32767, 32767);
    int width = 0, height = 0;
    target.GetClientSize(&width, &height);
    EXPECT_EQ(width, vcl::kMaxWindowSide);
    EXPECT_EQ(height, vcl::kMaxWindowSide);
    EXPECT_TRUE(target.PresentPixels(kQuad, 2, 2)) << "the frame is dropped, not failed";
    EXPECT_EQ(target.ActivePath(), vcl::PresentPath::Surface);
    SDL_SetWindowSize(window, 4, 4);
    ASSERT_TRUE(target.PresentPixels(kQuad, 2, 2));
    ExpectQuadStretched(window, 2);
  }
}

// The window's own colour until a frame arrives; the last frame again after an exposure; the
// colour again where the window's size has changed since (its surface is new and empty).
TEST_F(OffscreenPresentation, RepaintShowsTheColourUntilAFrameThenTheFrame) {
  SDL_Window* window = Created(4, 4);
  ASSERT_NE(window, nullptr);
  vcl::SdlWindow target(window);
  target.Repaint();
  EXPECT_EQ(SurfacePixel(window, 0, 0), vcl::clBtnFace);
  EXPECT_EQ(SurfacePixel(window, 3, 3), vcl::clBtnFace);
  ASSERT_TRUE(target.PresentPixels(kQuad, 2, 2));
  target.Repaint();
  ExpectQuadStretched(window, 2);
  SDL_SetWindowSize(window, 6, 6);
  target.Repaint();
  EXPECT_EQ(SDL_GetWindowSurface(window)->w, 6);
  EXPECT_EQ(SurfacePixel(window, 5, 5), vcl::clBtnFace);
}

TEST_F(OffscreenPresentation, RefusesAnEmptyFrame) {
  SDL_Window* window = Created(4, 4);
  ASSERT_NE(window, nullptr);
  vcl::SdlWindow target(window, vcl::PresentPath::Surface);
  EXPECT_FALSE(target.PresentPixels(nullptr, 4, 4));
  const std::uint32_t one = 0;
  EXPECT_FALSE(target.PresentPixels(&one, 0, 1));
}

}  // namespace
