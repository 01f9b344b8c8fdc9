// The form's colour, clBtnFace: what the client area shows until a frame is presented, and
// after every exposure while none has been.
#pragma once

#include <SDL_video.h>

#include <cstdint>

namespace vcl {

// The platform's button face in its classic light theme, 0x00RRGGBB.
constexpr std::uint32_t clBtnFace = 0xF0F0F0;

// Fills the client area with clBtnFace through the window surface (nothing at a size beyond
// the framework's bound). Never call it on a window that has a renderer.
void FillClientColour(SDL_Window* window);

}  // namespace vcl
