/*
 * Works out from the driver name and the settings it is handed whether a headless driver is
 * running unasked, and words the reason. HeadlessFallbackReason decides, using the two name tests,
 * and FailedDisplays supplies the part that says which display failed. Nothing here calls SDL or
 * reads the environment.
 */
#include "platform/vcl/sdl_video_driver.h"

#include <strings.h>

#include <array>

namespace vcl {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because a string_view need not end in a null, so strncasecmp must
  // stay within both.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

bool IsHeadlessVideoDriver(std::string_view driver) {
  constexpr std::array<std::string_view, 3> kHeadless{"offscreen", "dummy", "evdev"};
  for (std::string_view name : kHeadless)
    if (SameName(driver, name)) return true;
  return false;
}

bool VideoDriverRequested(std::string_view driver, const char* requested) {
  if (!requested) return false;
  std::string_view list(requested);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    // With no comma left, substr takes the whole rest. For "x11, Dummy" the second round compares
    // "Dummy" without its space.
    if (SameName(Trimmed(list.substr(0, comma)), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

std::string FailedDisplays(const char* display, const char* waylandDisplay) {
  // A variable set to nothing counts as unset.
  const bool hasDisplay = display && *display;
  const bool hasWayland = waylandDisplay && *waylandDisplay;
  if (!hasDisplay && !hasWayland) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  std::string failed;
  if (hasDisplay) failed = "DISPLAY=" + std::string(display) + " does not answer";
  if (hasWayland) {
    // With both set this gives "DISPLAY=:1 does not answer, nor does WAYLAND_DISPLAY=wayland-0".
    if (!failed.empty()) failed += ", nor does ";
    failed += "WAYLAND_DISPLAY=" + std::string(waylandDisplay);
    if (!hasDisplay) failed += " does not answer";
  }
  return failed;
}

std::string NoDisplayReason(const char* display, const char* waylandDisplay) {
  return "no display could be opened: " + FailedDisplays(display, waylandDisplay) +
         "; start the program inside a graphical session, or set DISPLAY to an X server that "
         "is running";
}

std::string HeadlessFallbackReason(std::string_view current, const char* requested,
                                   const char* display, const char* waylandDisplay) {
  if (!IsHeadlessVideoDriver(current) || VideoDriverRequested(current, requested)) return {};
  return NoDisplayReason(display, waylandDisplay);
}

}  // namespace vcl
