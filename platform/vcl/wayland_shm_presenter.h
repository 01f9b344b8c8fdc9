// Frames into a Wayland window through shared-memory buffers of this process's own, attached to
// the surface SDL made: three buffers in turn, each written again only once the compositor has
// released it, and no wait for the compositor's frame callback before the next frame, so the
// window takes frames at the program's pace as an X window does. SDL's own ways on Wayland
// need a GL driver (its window surface is a streaming texture there); this needs none.
#pragma once

#include <SDL_video.h>

#include <chrono>
#include <memory>

#include "platform/vcl/sdl_presenters.h"

namespace vcl {

// How long frames may go on being committed without the compositor answering a frame callback
// before the window counts as out of sight (minimised, on another workspace): long beside any
// compositor's drawing pace, short beside a user's look at the window.
inline constexpr std::chrono::milliseconds kUnseenAfter{1000};

// nullptr unless the window is on a Wayland display that offers shared memory. Frames of
// another size than the window's are stretched into a buffer of the window's size.
std::unique_ptr<FramePresenter> CreateWaylandSharedMemoryPresenter(
    SDL_Window* window, std::chrono::milliseconds unseenAfter = kUnseenAfter);

}  // namespace vcl
