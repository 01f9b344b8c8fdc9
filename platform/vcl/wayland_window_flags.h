// Windows on Wayland without a GL driver. SDL 2's Wayland driver loads EGL and the GL driver
// for every window not made for Vulkan; a window drawn through shared memory needs neither. So
// on Wayland the window is made for Vulkan, over a stand-in loader of the framework's own
// (wayland_vulkan_stand_in.cpp, carried inside the program and loaded from memory) that makes
// no Vulkan instance and starts nothing.
#pragma once

#include <SDL_stdinc.h>

namespace vcl {

class WaylandWindowFlags {
 public:
  WaylandWindowFlags() = default;
  ~WaylandWindowFlags();
  WaylandWindowFlags(const WaylandWindowFlags&) = delete;
  WaylandWindowFlags& operator=(const WaylandWindowFlags&) = delete;

  // The flags to add to SDL_CreateWindow's: SDL_WINDOW_VULKAN once the stand-in is loaded
  // under SDL's Wayland driver, 0 elsewhere or when it cannot be loaded. Video must be
  // initialised.
  Uint32 Flags();
  // Lets go of the stand-in once no window made with the flags is left, before video quits.
  void Release();

 private:
  bool loaded_ = false;
  bool tried_ = false;
};

}  // namespace vcl
