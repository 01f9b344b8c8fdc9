// Frames into an X window through the X server's shared memory, without waiting for the server
// to take each one: two images in turn, each written again only once the server has reported
// copying the frame before out of it. SDL's window surface puts its image the same way but then
// waits for the server's reply to every frame, which under a local server takes longer than
// the copy itself; here that wait overlaps the drawing of the next frame.
#pragma once

#include <SDL_video.h>

#include <memory>

#include "platform/vcl/sdl_presenters.h"

namespace vcl {

// nullptr unless the window is on an X display that offers shared memory to this process (a
// local server with the MIT-SHM extension) in 0x00RRGGBB pixels. Frames of another size than
// the window's are stretched through the window surface.
std::unique_ptr<FramePresenter> CreateX11SharedMemoryPresenter(SDL_Window* window);

}  // namespace vcl
