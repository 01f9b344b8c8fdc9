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

// Empty when `current` is a real display driver or a headless one that was asked for; otherwise
// a one-line reason for refusing to run.
std::string HeadlessFallbackReason(std::string_view current, const char* requested);

}  // namespace vcl
