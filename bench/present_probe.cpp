// How fast a 400 x 400 frame of 32-bit pixels reaches a real window, with nothing rendered:
// the ceiling of the program's frame rate on this display. Presents as fast as it can for N
// seconds (default 3, the one argument) through the window surface, then through a streaming
// texture, each in a window of its own, the way the program's framework presents. The surface
// is the display's own framebuffer, as the framework asks for: SDL's default under X is a
// framebuffer drawn through a renderer, several times slower, and SDL settles which one once
// per process, at the first window surface.
//
//   present_probe [seconds]
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/sdl_presenters.h"

namespace {

constexpr int kSize = 400;

using Clock = std::chrono::steady_clock;
using MakePresenter = std::unique_ptr<vcl::FramePresenter> (*)(SDL_Window*);

// A frame that changes every time, as the program's do: a grey ramp shifted by the count.
void PaintFrame(std::vector<std::uint32_t>& pixels, std::uint32_t frame) {
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t level = (static_cast<std::uint32_t>(i) + frame) & 0xFFu;
    pixels[i] = level << 16 | level << 8 | level;
  }
}

// False once the window is closed.
bool DrainEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) return false;
  }
  return true;
}

const char* RendererName(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  SDL_RendererInfo info;
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return "none";
  return info.name;
}

// Frames per second through one way of presenting; negative when it cannot present.
double MeasureRate(const char* name, MakePresenter make, double seconds) {
  SDL_Window* window = SDL_CreateWindow(name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kSize,
                                        kSize, SDL_WINDOW_SHOWN);
  if (window == nullptr) return -1.0;
  std::unique_ptr<vcl::FramePresenter> presenter = make(window);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSize) * kSize);
  std::uint32_t frames = 0;
  bool presenting = presenter != nullptr;
  const char* renderer = RendererName(window);
  // The first frames carry set-up costs (surface or texture creation, mapping the window).
  for (int i = 0; presenting && i < 10 && DrainEvents(); ++i) {
    presenting = presenter->Present(pixels.data(), kSize, kSize);
  }
  const Clock::time_point start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  while (presenting && Clock::now() < end && DrainEvents()) {
    PaintFrame(pixels, frames);
    presenting = presenter->Present(pixels.data(), kSize, kSize);
    ++frames;
  }
  const std::chrono::duration<double> spent = Clock::now() - start;
  presenter.reset();
  SDL_DestroyWindow(window);
  if (!presenting) return -1.0;
  std::printf("%-8s %9.1f frames/s  (%u frames in %.2f s, renderer: %s)\n", name,
              frames / spent.count(), frames, spent.count(), renderer);
  return frames / spent.count();
}

constexpr const char* kUsage =
    "usage: present_probe [SECONDS]\n"
    "Presents a 400 x 400 frame as fast as the display takes it, through the window surface and\n"
    "then a streaming texture, SECONDS each (default 3), and prints each rate. Needs a display.\n";

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3.0;
  if (argc > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (argc == 2) {
    const std::string word = argv[1];
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    char* end = nullptr;
    seconds = std::strtod(argv[1], &end);
    if (end == argv[1] || *end != '\0' || !(seconds > 0.0)) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("video driver: %s, frame %d x %d, 32-bit\n", SDL_GetCurrentVideoDriver(), kSize,
              kSize);
  struct Way {
    const char* name;
    MakePresenter make;
  };
  const Way ways[] = {{"surface", vcl::CreateSurfacePresenter},
                      {"texture", vcl::CreateTexturePresenter}};
  bool anyPresented = false;
  for (const Way& way : ways) {
    if (MeasureRate(way.name, way.make, seconds) >= 0.0) {
      anyPresented = true;
    } else {
      std::printf("%-8s cannot present (%s)\n", way.name, SDL_GetError());
    }
  }
  SDL_Quit();
  return anyPresented ? 0 : 1;
}
