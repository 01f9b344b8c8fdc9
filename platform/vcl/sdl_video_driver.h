// Whether SDL's video driver is one the user can see: SDL silently falls back to a headless
// driver when no display is reachable, which must not pass for a working window.
#pragma once

#include <string>
#include <string_view>

namespace vcl {

// SDL's drivers that draw nowhere.
bool IsHeadlessVideoDriver(std::string_view driver);

// True when `requested` (SDL's video driver setting: a comma-separated list of driver names,
// any case; may be null) names `driver`.
bool VideoDriverRequested(std::string_view driver, const char* requested);

// Which display failed, from the values of DISPLAY and WAYLAND_DISPLAY (null when unset):
// "DISPLAY=:7 does not answer", "neither DISPLAY nor WAYLAND_DISPLAY is set", ...
std::string FailedDisplays(const char* display, const char* waylandDisplay);

// The one-line reason for running without a display: the display that failed, and what to do.
// Running on a headless driver is no advice: the program would run on unseen.
std::string NoDisplayReason(const char* display, const char* waylandDisplay);

// Empty when `current` is a real display driver or a headless one that was asked for; otherwise
// NoDisplayReason.
std::string HeadlessFallbackReason(std::string_view current, const char* requested,
                                   const char* display, const char* waylandDisplay);

}  // namespace vcl
