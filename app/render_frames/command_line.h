// The headless renderer's command line: what it was asked to do, or why the request is wrong.
#pragma once

#include <optional>
#include <string>

namespace render_frames {

// Largest back buffer side the tool asks the runtime for; the software pipeline draws no
// larger target.
constexpr int kMaxSide = 8192;
// Longest run --seconds asks for: a day.
constexpr double kMaxSeconds = 86400;
// Frames drawn before the clock starts unless --warm-up says otherwise: enough for the
// runtime's working memory and the processor's caches to have settled on the scene.
constexpr int kDefaultWarmUpFrames = 10;

struct Options {
  enum class Action { Render, Help, Version };
  Action action = Action::Render;
  // Exactly one of these two bounds the timed run: a frame count, or seconds of frames.
  int frames = 0;
  double seconds = 0;
  int warmUpFrames = kDefaultWarmUpFrames;
  int threads = 0;  // 0 for the runtime's own choice
  int width = 400;  // the main window's client area
  int height = 400;
  bool json = false;
  std::optional<std::string> screenshot;
};

struct Parsed {
  std::optional<Options> options;  // absent when `error` says what is wrong
  std::string error;
};

// Reads the arguments after the program name. --help and --version end the reading when met.
// Of a repeated option the last holds.
Parsed ParseCommandLine(int argc, const char* const* argv);

std::string Usage();

}  // namespace render_frames
