// The headless renderer's command line: what it was asked to do, or why the request is wrong.
#pragma once

#include <optional>
#include <string>

namespace render_frames {

// Largest back buffer side the tool asks the runtime for; the software pipeline draws no
// larger target.
constexpr int kMaxSide = 8192;

struct Options {
  enum class Action { Render, Help, Version };
  Action action = Action::Render;
  int frames = 0;
  int width = 400;  // the main window's client area
  int height = 400;
  std::optional<std::string> screenshot;
};

struct Parsed {
  std::optional<Options> options;  // absent when `error` says what is wrong
  std::string error;
};

// Reads the arguments after the program name. --help and --version end the reading when met.
Parsed ParseCommandLine(int argc, const char* const* argv);

std::string Usage();

}  // namespace render_frames
