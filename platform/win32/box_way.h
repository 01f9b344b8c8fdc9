// One way of showing a modal message box (an X11 box, a Wayland one): what every way is given
// and what it can answer. message_box.cpp tries the ways in order.
#pragma once

struct SDL_Window;

namespace win32 {

enum class BoxOutcome {
  Dismissed,    // the user dismissed it, or the display went away
  Woken,        // `wakeDescriptor` became readable first
  Unavailable,  // no box could be shown this way (another display system, no display, no font)
};

// Shows `text` under the title `caption`, owned by `owner` (may be null), until dismissed or
// until `wakeDescriptor` (-1 for none) becomes readable. A way answers Dismissed or Woken only
// for a box that was on screen, so a report is never lost behind a success.
using BoxWay = BoxOutcome (*)(SDL_Window* owner, const char* text, const char* caption,
                              int wakeDescriptor);

}  // namespace win32
