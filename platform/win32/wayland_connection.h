// A lost connection to the Wayland compositor (it exited or was killed) ends the program at once
// with status 1 and one line on standard error, as Xlib ends a program whose X connection is
// lost. Without this the program would run on: every wait on the dead socket returns at once,
// so its loops would spin on it for good.
#pragma once

struct SDL_Window;
struct wl_display;

namespace win32 {

// True once the connection has failed: an error the library has recorded (a failed read or
// write, a protocol error), or the compositor's end of the socket closed, which shows without
// anything being read.
bool WaylandConnectionLost(wl_display* display);

// Ends the process as said above; `display` names the error, when there is one.
[[noreturn]] void EndForLostWaylandConnection(wl_display* display);

// The Wayland display `window` is on; nullptr off Wayland and for a null window.
wl_display* WaylandDisplayOf(SDL_Window* window);

}  // namespace win32
