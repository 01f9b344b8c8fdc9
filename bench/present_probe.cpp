// How fast a frame of 32-bit pixels reaches a real window, with nothing rendered: the ceiling
// of the program's frame rate on this display. Presents as fast as it can for N seconds
// (default 3, the one positional argument) through the window surface, a streaming texture and
// X (or Wayland) shared memory in turn, each in a window of its own, the way the program's
// framework presents; --way picks one of them, --size the frame's size (default 400 x 400, the
// program's client area). The surface is the display's own framebuffer, as the framework asks for:
// SDL's default under X is a framebuffer drawn through a renderer, several times slower, and SDL
// settles which one once per process, at the first window surface.
//
//   present_probe [--size=WxH] [--way=surface|texture|shm|wayland] [seconds]
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/sdl_presenters.h"
#include "platform/vcl/wayland_shm_presenter.h"
#include "platform/vcl/x11_shm_presenter.h"

namespace {

using Clock = std::chrono::steady_clock;
using MakePresenter = std::unique_ptr<vcl::FramePresenter> (*)(SDL_Window*);

// Frames that differ from one present to the next, as the program's do, painted before the
// clock starts so the rate is the display's alone: grey ramps, each shifted from the last.
constexpr int kFrames = 2;

std::vector<std::vector<std::uint32_t>> PaintFrames(int width, int height) {
  std::vector<std::vector<std::uint32_t>> frames(kFrames);
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    frames[f].resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto level = static_cast<std::uint32_t>((i + f * 64) & 0xFFu);
      frames[f][i] = level << 16 | level << 8 | level;
    }
  }
  return frames;
}

// False once the window is closed. Events are fetched at most once per millisecond, as the
// program's framework does, so the rate is not the event queue's.
bool DrainEvents() {
  static Uint64 lastPump = ~Uint64{0};
  const Uint64 now = SDL_GetTicks64();
  if (now == lastPump) return true;
  lastPump = now;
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

struct Way {
  const char* name;
  MakePresenter make;
};

constexpr Way kWays[] = {{"surface", vcl::CreateSurfacePresenter},
                         {"texture", vcl::CreateTexturePresenter},
                         {"shm", vcl::CreateX11SharedMemoryPresenter},
                         {"wayland", [](SDL_Window* window) {
                            return vcl::CreateWaylandSharedMemoryPresenter(window);
                          }}};

struct Options {
  double seconds = 3.0;
  int width = 400;
  int height = 400;
  const Way* only = nullptr;  // every way when null
};

// Frames per second through one way of presenting; negative when it cannot present.
double MeasureRate(const Way& way, const Options& options) {
  SDL_Window* window = SDL_CreateWindow(way.name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, SDL_WINDOW_SHOWN);
  if (window == nullptr) return -1.0;
  std::unique_ptr<vcl::FramePresenter> presenter = way.make(window);
  const std::vector<std::vector<std::uint32_t>> pixels = PaintFrames(options.width, options.height);
  std::uint32_t frames = 0;
  bool presenting = presenter != nullptr;
  const char* renderer = RendererName(window);
  const auto present = [&](std::uint32_t frame) {
    return presenter->Present(pixels[frame % kFrames].data(), options.width, options.height);
  };
  // The first frames carry set-up costs (surface or texture creation, mapping the window).
  for (std::uint32_t i = 0; presenting && i < 10 && DrainEvents(); ++i) presenting = present(i);
  const Clock::time_point start = Clock::now();
  const auto end = start + std::chrono::duration<double>(options.seconds);
  while (presenting && Clock::now() < end && DrainEvents()) {
    presenting = present(frames);
    ++frames;
  }
  const std::chrono::duration<double> spent = Clock::now() - start;
  presenter.reset();
  SDL_DestroyWindow(window);
  if (!presenting) return -1.0;
  std::printf("%-8s %9.1f frames/s  (%u frames in %.2f s, renderer: %s)\n", way.name,
              frames / spent.count(), frames, spent.count(), renderer);
  return frames / spent.count();
}

constexpr const char* kUsage =
    "usage: present_probe [--size=WxH] [--way=surface|texture|shm|wayland] [SECONDS]\n"
    "Presents a frame (400 x 400 unless --size says otherwise) as fast as the display takes it,\n"
    "through the window surface, a streaming texture and X or Wayland shared memory (only the one\n"
    "--way names), SECONDS each (default 3), and prints each rate. Needs a display.\n";

// Width and height of "WxH", each from 1 to 16384.
bool ReadSize(const std::string& text, int& width, int& height) {
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != 'x') return false;
  const char* rest = end + 1;
  const long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0') return false;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// False on a usage error; --help stops the reading and sets `help`.
bool ReadOptions(int argc, char** argv, Options& options, bool& help) {
  bool haveSeconds = false;
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word == "--help" || word == "-h") {
      help = true;
      return true;
    }
    if (word.rfind("--size=", 0) == 0) {
      if (!ReadSize(word.substr(7), options.width, options.height)) return false;
    } else if (word.rfind("--way=", 0) == 0) {
      options.only = nullptr;
      for (const Way& way : kWays) {
        if (word.substr(6) == way.name) options.only = &way;
      }
      if (options.only == nullptr) return false;
    } else if (word.rfind("-", 0) == 0 || haveSeconds) {
      return false;
    } else {
      char* end = nullptr;
      options.seconds = std::strtod(word.c_str(), &end);
      if (end == word.c_str() || *end != '\0' || !(options.seconds > 0.0)) return false;
      haveSeconds = true;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (!ReadOptions(argc, argv, options, help)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("video driver: %s, frame %d x %d, 32-bit\n", SDL_GetCurrentVideoDriver(),
              options.width, options.height);
  bool anyPresented = false;
  for (const Way& way : kWays) {
    if (options.only != nullptr && options.only != &way) continue;
    if (MeasureRate(way, options) >= 0.0) {
      anyPresented = true;
    } else {
      std::printf("%-8s cannot present (%s)\n", way.name, SDL_GetError());
    }
  }
  SDL_Quit();
  return anyPresented ? 0 : 1;
}
