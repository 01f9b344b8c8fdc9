/*
 * Turns the argument array into either a filled Options or one error message, in a single pass
 * from left to right. ParseCommandLine splits each argument into a name and an optional value, and
 * passes numeric values through Number, directly or by way of ParseSize. The first problem ends
 * the pass, so a message describes the earliest mistake. A repeated option overwrites the earlier
 * one. Nothing is printed here; the caller decides where the text goes.
 */
#include "app/render_frames/command_line.h"

#include <charconv>
#include <climits>
#include <string_view>

namespace render_frames {
namespace {

// A whole decimal number in [minimum, maximum]: digits only, no sign, no spaces.
std::optional<int> Number(std::string_view text, int minimum, int maximum) {
  // The digit test comes first because from_chars would accept a leading minus. Leading zeros
  // pass, so "007" is 7.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow an int: "99999999999" makes from_chars report an error, and it
  // is refused here before the range test.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

// Splits at the first lower-case x: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2"
// as the height, which Number refuses. Both sides are checked before either is stored, so a bad
// size leaves options untouched.
bool ParseSize(std::string_view text, Options& options) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto width = Number(text.substr(0, x), 1, kMaxSide);
  const auto height = Number(text.substr(x + 1), 1, kMaxSide);
  if (!width || !height) return false;
  options.width = *width;
  options.height = *height;
  return true;
}

Parsed Error(std::string message) {
  return Parsed{std::nullopt, std::move(message)};
}

}  // namespace

// The limits are built from the same constants the parser checks, so the text follows when they
// change.
std::string Usage() {
  return "Usage: render_frames --frames N [--size WxH] [--screenshot FILE.png]\n"
         "       render_frames --help | --version\n"
         "\n"
         "Renders N frames of the program's scene through its runtime library into memory,\n"
         "the sphere moving 0.05 rad along its orbit each frame, and prints the rate.\n"
         "\n"
         "  --frames N             frames to render, 1 to " +
         std::to_string(INT_MAX) +
         "\n"
         "  --size WxH             back buffer size in pixels, each side 1 to " +
         std::to_string(kMaxSide) +
         " (default 400x400)\n"
         "  --screenshot FILE.png  write the last frame as a PNG image\n"
         "  --help                 show this text\n"
         "  --version              show the version\n";
}

Parsed ParseCommandLine(int argc, const char* const* argv) {
  Options options;
  bool framesGiven = false;
  for (int i = 0; i < argc; ++i) {
    std::string_view argument = argv[i];
    std::string_view name = argument;
    // Absent and empty differ: "--size" alone takes the next argument, while "--size=" has an
    // empty value and is refused. Only the first equals sign splits, so "--screenshot=a=b.png"
    // names the file a=b.png.
    std::optional<std::string_view> value;
    if (const std::size_t equals = argument.find('=');
        argument.starts_with("--") && equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    const bool takesValue = name == "--frames" || name == "--size" || name == "--screenshot";
    if (name == "--help" || name == "--version") {
      if (value) return Error(std::string(name) + " takes no value");
      options.action = name == "--help" ? Options::Action::Help : Options::Action::Version;
      // Returning here skips the --frames requirement and leaves later arguments unread; a mistake
      // before this point has already been reported instead.
      return Parsed{options, {}};
    }
    if (!takesValue) return Error("unknown argument '" + std::string(argument) + "'");
    if (!value) {
      if (i + 1 >= argc) return Error(std::string(name) + " needs a value");
      // The next argument is consumed whatever it looks like, so "--screenshot --help" names a
      // file called --help.
      value = argv[++i];
    }
    if (name == "--frames") {
      const auto frames = Number(*value, 1, INT_MAX);
      if (!frames)
        return Error("--frames needs a whole number from 1 to " + std::to_string(INT_MAX) +
                     ", not '" + std::string(*value) + "'");
      options.frames = *frames;
      framesGiven = true;
    } else if (name == "--size") {
      if (!ParseSize(*value, options))
        return Error("--size needs WxH with each side from 1 to " + std::to_string(kMaxSide) +
                     ", not '" + std::string(*value) + "'");
    } else {
      if (value->empty()) return Error("--screenshot needs a file name");
      options.screenshot = std::string(*value);
    }
  }
  // Checked after the loop so that the options may come in any order.
  if (!framesGiven) return Error("--frames is required");
  return Parsed{options, {}};
}

}  // namespace render_frames
