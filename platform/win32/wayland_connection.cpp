#include "platform/win32/wayland_connection.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32 {

bool WaylandConnectionLost(wl_display* display) {
  if (!display) return false;
  if (wl_display_get_error(display) != 0) return true;
  // No events asked for: only a hang-up or an error is reported, and nothing is read, so the
  // events of whoever reads this connection stay where they are.
  pollfd socket{wl_display_get_fd(display), 0, 0};
  return poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void EndForLostWaylandConnection(wl_display* display) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const int error = display ? wl_display_get_error(display) : 0;
  std::fprintf(stderr, "Wayland connection to %s broken (%s).\n",
               name && *name ? name : "wayland-0",
               error != 0 ? std::strerror(error) : "the compositor closed it");
  std::fflush(nullptr);
  // The drawing threads may be in the middle of a frame: no destructor runs under them.
  std::_Exit(1);
}

wl_display* WaylandDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
    return nullptr;
  return info.info.wl.display;
}

}  // namespace win32
