// The modal message box under a Wayland session: zenity, as SDL's own box there, but waited for
// in a way that a signal ends (SDL's own box waits for zenity alone). The wait also ends when a
// descriptor becomes readable; the box then goes with it.
#pragma once

#include "platform/win32/x11_message_box.h"

struct SDL_Window;

namespace win32 {

// Unavailable off Wayland and where zenity cannot be started. `owner` may be null (a box of
// another program cannot be tied to the window); `wakeDescriptor` may be -1 for none.
BoxOutcome ShowWaylandMessageBox(SDL_Window* owner, const char* text, const char* caption,
                                 int wakeDescriptor);

}  // namespace win32
