#include "platform/vcl/client_colour.h"

#include <SDL_surface.h>
#include <SDL_syswm.h>

#include "platform/vcl/window_size_limit.h"

namespace vcl {
namespace {

constexpr Uint8 Red(std::uint32_t rgb) {
  return static_cast<Uint8>(rgb >> 16);
}
constexpr Uint8 Green(std::uint32_t rgb) {
  return static_cast<Uint8>(rgb >> 8);
}
constexpr Uint8 Blue(std::uint32_t rgb) {
  return static_cast<Uint8>(rgb);
}

#if defined(SDL_VIDEO_DRIVER_X11)
bool SetX11Background(const SDL_SysWMinfo& info, std::uint32_t rgb) {
  Display* display = info.info.x11.display;
  const Window window = info.info.x11.window;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  // 16-bit channels: each 8-bit value repeated, so 0xF0 becomes 0xF0F0.
  XColor colour{};
  colour.red = static_cast<unsigned short>(Red(rgb) * 257);
  colour.green = static_cast<unsigned short>(Green(rgb) * 257);
  colour.blue = static_cast<unsigned short>(Blue(rgb) * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(display, attributes.colormap, &colour)) return false;
  XSetWindowBackground(display, window, colour.pixel);
  XClearWindow(display, window);
  XFlush(display);
  return true;
}
#endif

void FillSurface(SDL_Window* window, std::uint32_t rgb) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (!WindowSurfaceFits(width, height)) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, Red(rgb), Green(rgb), Blue(rgb)));
  SDL_UpdateWindowSurface(window);
}

}  // namespace

bool SetBackgroundColour(SDL_Window* window) {
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return SetX11Background(info, clBtnFace);
#endif
  return false;
}

void ShowClientColour(SDL_Window* window) {
  if (!window || SetBackgroundColour(window)) return;
  if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN)) FillSurface(window, clBtnFace);
}

}  // namespace vcl
