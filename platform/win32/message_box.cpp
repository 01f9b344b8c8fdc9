#include "platform/win32/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/win32/box_way.h"
#include "platform/win32/signal_wakeup.h"
#include "platform/win32/wayland_message_box.h"
#include "platform/win32/win32_types.h"
#include "platform/win32/x11_message_box.h"

namespace win32 {
namespace {

void WriteToStandardError(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

// A quit already on its way (SIGINT or SIGTERM before the box) ends the program at the next
// turn of the message loop; a box now would only hold it up.
bool QuitPending() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

// The ways a box is shown, in the order tried; the first that is available shows it. SDL's own
// box is none of them: where it hands the box to a helper program (zenity), it reports success
// even when that program could show nothing, and the report would be lost.
constexpr BoxWay kBoxWays[] = {ShowX11MessageBox, ShowWaylandMessageBox};

void ShowBox(SDL_Window* owner, const char* text, const char* caption, int wakeDescriptor) {
  for (BoxWay way : kBoxWays)
    if (way(owner, text, caption, wakeDescriptor) != BoxOutcome::Unavailable) return;
  WriteToStandardError(text, caption);
}

}  // namespace

int ShowModalMessageBox(SDL_Window* owner, const char* text, const char* caption) {
  const char* safeText = text ? text : "";
  const char* safeCaption = caption ? caption : "";
  // SDL counts subsystem users, so this neither disturbs nor depends on a running window.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    WriteToStandardError(safeText, safeCaption);
    return IDOK;
  }
  {
    // Set up before the check, so a signal is either seen by it or wakes the box.
    SignalWakeup wakeup;
    if (!QuitPending()) ShowBox(owner, safeText, safeCaption, wakeup.Descriptor());
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return IDOK;
}

}  // namespace win32
