#include "platform/vcl/x11_main_window.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace vcl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

bool DriverIsX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "x11") == 0;
}

bool OnX11(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

XErrorHandler previousHandler = nullptr;
bool handingOn = false;

// A focus request may race the window's unmapping, which makes the window unfit for it.
bool AboutAGoneWindow(const XErrorEvent& error) {
  return error.error_code == BadWindow || error.error_code == BadDrawable ||
         (error.error_code == BadMatch && error.request_code == X_SetInputFocus);
}

int IgnoreGoneWindowErrors(Display* display, XErrorEvent* error) {
  if (AboutAGoneWindow(*error)) return 0;
  // Should a later handler hand the error back here, the cycle ends.
  if (!previousHandler || handingOn) return 0;
  handingOn = true;
  const int result = previousHandler(display, error);
  handingOn = false;
  return result;
}

}  // namespace

void TolerateGoneWindowErrors() {
  if (!DriverIsX11()) return;
  const XErrorHandler previous = XSetErrorHandler(IgnoreGoneWindowErrors);
  if (previous != IgnoreGoneWindowErrors) previousHandler = previous;
}

void MakeTopLevel(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!OnX11(window, info)) return;
  XDeleteProperty(info.info.x11.display, info.info.x11.window, XA_WM_TRANSIENT_FOR);
  XFlush(info.info.x11.display);
}

void DestroyWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  Display* display = OnX11(window, info) ? info.info.x11.display : nullptr;
  XWindowAttributes attributes;
  if (display && !XGetWindowAttributes(display, info.info.x11.window, &attributes)) {
    // SDL hides a window it still takes for shown before destroying it, and then waits for the
    // unmap to be reported: for a window that is gone, no report would ever come. One is put
    // in front of SDL's events; where SDL does not wait, it is an event of no window of SDL's.
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = display;
    unmapped.xunmap.event = unmapped.xunmap.window = info.info.x11.window;
    XPutBackEvent(display, &unmapped);
  }
  SDL_DestroyWindow(window);
  if (display) XSync(display, False);
}

void WatchForDestruction() {
  if (DriverIsX11()) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool WindowGone(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!OnX11(window, info)) return false;
  XWindowAttributes attributes;
  return !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
}

bool WindowDestroyed(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  return OnX11(window, info) && x.xdestroywindow.window == info.info.x11.window;
}

#else

void TolerateGoneWindowErrors() {}
void MakeTopLevel(SDL_Window*) {}
bool WindowGone(SDL_Window*) {
  return false;
}
void WatchForDestruction() {}
void DestroyWindow(SDL_Window* window) {
  SDL_DestroyWindow(window);
}
bool WindowDestroyed(const SDL_Event&, SDL_Window*) {
  return false;
}

#endif

}  // namespace vcl
