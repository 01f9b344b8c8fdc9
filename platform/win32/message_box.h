// The modal message box: one "OK" button, no icon; drawn with Xlib on X11 (placed over its owner
// and ended by SIGINT and SIGTERM as well), on standard error wherever no box can be shown
// (headless drivers, no display, no font), so a report is never lost.
#pragma once

struct SDL_Window;

namespace win32 {

// Shows `text` under the title `caption`, owned by `owner` (may be null), and waits until it is
// dismissed (Return and Escape both do). SIGINT or SIGTERM ends the wait and then reaches the
// handler in force before, as if no box had been up. Returns IDOK.
int ShowModalMessageBox(SDL_Window* owner, const char* text, const char* caption);

}  // namespace win32
