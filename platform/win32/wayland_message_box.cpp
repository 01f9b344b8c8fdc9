#include "platform/win32/wayland_message_box.h"

#include <SDL_video.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/wayland_connection.h"

extern char** environ;

namespace win32 {
namespace {

// Between looks at the box's process; a signal on the wake descriptor ends the wait at once.
constexpr int kLookIntervalMs = 20;
// How long a box told to go may take before it is killed outright.
constexpr int kGoneWithinMs = 1000;

bool OnWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0;
}

// True once the child has ended (and is reaped); `shown` then tells whether it ended as a box
// that was up does (0 for OK, 1 for closed), not with an error of its own.
bool Ended(pid_t child, bool* shown = nullptr) {
  int status = 0;
  const pid_t done = waitpid(child, &status, WNOHANG);
  if (shown) *shown = done == child && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  return done == child || (done < 0 && errno == ECHILD);
}

void EndBox(pid_t child) {
  kill(child, SIGTERM);
  for (int waited = 0; waited < kGoneWithinMs; waited += kLookIntervalMs) {
    if (Ended(child)) return;
    poll(nullptr, 0, kLookIntervalMs);
  }
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

BoxOutcome ShowWaylandMessageBox(SDL_Window* owner, const char* text, const char* caption,
                                 int wakeDescriptor) {
  if (!OnWayland()) return BoxOutcome::Unavailable;
  std::string title = std::string("--title=") + caption;
  std::string body = std::string("--text=") + text;
  // The text is shown as it is (no markup), with the one button the framework's boxes have.
  char* arguments[] = {const_cast<char*>("zenity"),
                       const_cast<char*>("--info"),
                       const_cast<char*>("--no-markup"),
                       const_cast<char*>("--ok-label=OK"),
                       title.data(),
                       body.data(),
                       nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "zenity", nullptr, nullptr, arguments, environ) != 0) {
    return BoxOutcome::Unavailable;
  }
  wl_display* const display = WaylandDisplayOf(owner);
  while (true) {
    pollfd wake{wakeDescriptor, POLLIN, 0};
    const int ready =
        wakeDescriptor >= 0 ? poll(&wake, 1, kLookIntervalMs) : poll(nullptr, 0, kLookIntervalMs);
    if (ready > 0) {
      EndBox(child);
      return BoxOutcome::Woken;
    }
    // The program's own connection lost ends it under the box as anywhere else, box and all.
    if (WaylandConnectionLost(display)) {
      EndBox(child);
      EndForLostWaylandConnection(display);
    }
    // A zenity that could not show its box leaves the report to the next way.
    bool shown = false;
    if (Ended(child, &shown)) return shown ? BoxOutcome::Dismissed : BoxOutcome::Unavailable;
  }
}

}  // namespace win32
