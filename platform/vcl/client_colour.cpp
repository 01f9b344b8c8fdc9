/*
 * Paints a window's client area in one flat colour through SDL's window surface, and does nothing
 * when the window, a fitting size or the surface is lacking.
 */
#include "platform/vcl/client_colour.h"

#include <SDL_surface.h>

#include "platform/vcl/window_size_limit.h"

namespace vcl {

void FillClientColour(SDL_Window* window) {
  if (!window) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (!WindowSurfaceFits(width, height)) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  // The shifts split 0x00RRGGBB into its bytes, red first.
  const Uint32 colour =
      SDL_MapRGB(surface->format, static_cast<Uint8>(clBtnFace >> 16),
                 static_cast<Uint8>(clBtnFace >> 8), static_cast<Uint8>(clBtnFace));
  SDL_FillRect(surface, nullptr, colour);
  SDL_UpdateWindowSurface(window);
}

}  // namespace vcl
