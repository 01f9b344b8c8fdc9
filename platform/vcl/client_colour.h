// The form's colour, clBtnFace: what the client area shows wherever no frame covers it, from the
// moment the window is mapped, after every exposure and while no frames are presented.
#pragma once

#include <SDL_video.h>

#include <cstdint>

namespace vcl {

// The platform's button face in its classic light theme, 0x00RRGGBB.
constexpr std::uint32_t clBtnFace = 0xF0F0F0;

// Under X11 the colour becomes the window's background, which the X server paints by itself on
// every exposure. False where the window system has no such background.
bool SetBackgroundColour(SDL_Window* window);

// The background where there is one; elsewhere the colour is drawn into the window surface once
// (so call it after showing, and never on a window that has a renderer).
void ShowClientColour(SDL_Window* window);

}  // namespace vcl
