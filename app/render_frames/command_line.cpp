/*
 * Turns the argument list into an Options, or into one message for the first thing found wrong, in
 * a single pass from left to right. Each value goes through a strict converter that returns
 * nothing on bad input, and the loop then words the error with the accepted range and the quoted
 * text. Rules that join two options wait until the loop is done, because the options may come in
 * either order. The help text takes its limits from the same constants as the checks, so the two
 * stay in step.
 */
#include "app/render_frames/command_line.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <string_view>

#include "platform/d3d8/parallel/thread_count.h"

namespace render_frames {
namespace {

// A whole decimal number in [minimum, maximum]: digits only, no sign, no spaces.
std::optional<int> Number(std::string_view text, int minimum, int maximum) {
  // The digit test comes first because from_chars alone would accept a leading minus and would
  // stop quietly at trailing text, as in "12x".
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow: "99999999999" passes the test above and is refused here,
  // where from_chars reports it out of range.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

// Seconds as digits with an optional fraction ("2", "0.5", "10.25"), above 0 and at most
// kMaxSeconds; no sign, exponent or spaces.
std::optional<double> Seconds(std::string_view text) {
  // Without a point, find gives npos and substr(0, npos) is the whole text, so "2" has whole "2"
  // and an empty fraction.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digitsOnly = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // ".5" fails for its empty whole part. "1.2.3" splits at the first point, and the fraction "2.3"
  // fails for the second one.
  if (whole.empty() || !digitsOnly(whole) || !digitsOnly(fraction)) return std::nullopt;
  // An empty fraction is fine only when there is no point, so "2" passes and "2." does not.
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "0" and "0.0" are well formed and get this far; they are refused here because the run must
  // last some time.
  if (!(value > 0) || value > kMaxSeconds) return std::nullopt;
  return value;
}

// Splits at the first lower-case x: "640x480" gives 640 and 480, while "640x480x2" fails because
// "480x2" is not a number. Options change only when both sides are valid.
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

bool EndsWithPng(std::string_view name) {
  constexpr std::string_view kSuffix = ".png";
  if (name.size() < kSuffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - kSuffix.size());
  // Only the name's letters are lowered, so the suffix must be in lower case. The cast matters
  // because tolower is undefined for negative char values.
  for (std::size_t i = 0; i < kSuffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kSuffix[i]) return false;
  return true;
}

// Leaving the options absent is what marks the result as a failure.
Parsed Error(std::string message) {
  return Parsed{std::nullopt, std::move(message)};
}

std::string Quoted(std::string_view value) {
  std::string quoted(1, '\'');
  quoted.append(value).push_back('\'');
  return quoted;
}

}  // namespace

// The seconds limit is cast to int because to_string on a double would print "86400.000000". The
// 400x400 default is plain text here and has to be changed together with the one in Options.
std::string Usage() {
  const std::string maxThreads = std::to_string(swd3d::kMaxForcedThreads);
  return "Usage: render_frames (--frames N | --seconds S) [--size WxH] [--threads N]\n"
         "                     [--warm-up N] [--json] [--screenshot FILE.png]\n"
         "       render_frames --help | --version\n"
         "\n"
         "Renders the program's scene through its runtime library into memory, the\n"
         "sphere moving 0.05 rad along its orbit each frame, and prints the rate, the\n"
         "thread count and the frame time's minimum, median and 99th percentile. Needs\n"
         "no display.\n"
         "\n"
         "  --frames N             time N frames, 1 to " +
         std::to_string(INT_MAX) +
         "\n"
         "  --seconds S            time frames for S seconds instead: digits with an\n"
         "                         optional fraction (2, 0.5), above 0, at most " +
         std::to_string(static_cast<int>(kMaxSeconds)) +
         "\n"
         "  --size WxH             back buffer size in pixels, each side 1 to " +
         std::to_string(kMaxSide) +
         "\n"
         "                         (default 400x400)\n"
         "  --threads N            draw on N threads, 1 to " +
         maxThreads +
         " (default: LITROOM_THREADS\n"
         "                         if set, else one per usable core but one, at most " +
         std::to_string(swd3d::kDefaultThreadCap) +
         ",\n"
         "                         fewer for small sizes)\n"
         "  --warm-up N            frames drawn before the clock starts, 0 to " +
         std::to_string(INT_MAX) +
         "\n"
         "                         (default " +
         std::to_string(kDefaultWarmUpFrames) +
         ")\n"
         "  --json                 print the summary as one JSON object\n"
         "  --screenshot FILE.png  write the last timed frame as a PNG image\n"
         "  --help                 show this text\n"
         "  --version              show the version\n";
}

Parsed ParseCommandLine(int argc, const char* const* argv) {
  Options options;
  bool framesGiven = false;
  bool secondsGiven = false;
  for (int i = 0; i < argc; ++i) {
    std::string_view argument = argv[i];
    std::string_view name = argument;
    // Absent and empty differ: "--json" has no value, while "--json=" has an empty one and is
    // refused.
    std::optional<std::string_view> value;
    // Only the first equals sign splits, so "--screenshot=a=b.png" names the file "a=b.png".
    if (const std::size_t equals = argument.find('=');
        argument.starts_with("--") && equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (name == "--help" || name == "--version") {
      if (value) return Error(std::string(name) + " takes no value");
      options.action = name == "--help" ? Options::Action::Help : Options::Action::Version;
      // Returns before the check that a run length was given, so --help works alone. A mistake
      // earlier in the list is still reported instead.
      return Parsed{options, {}};
    }
    if (name == "--json") {
      if (value) return Error("--json takes no value");
      options.json = true;
      continue;
    }
    const bool takesValue = name == "--frames" || name == "--seconds" || name == "--size" ||
                            name == "--threads" || name == "--warm-up" || name == "--screenshot";
    if (!takesValue) return Error("unknown argument " + Quoted(argument));
    if (!value) {
      if (i + 1 >= argc) return Error(std::string(name) + " needs a value");
      // The next argument is taken whatever it looks like, and the step past it keeps it from
      // being read as an option. In "--frames --json" the value is "--json", which Number then
      // refuses.
      value = argv[++i];
    }
    if (name == "--frames") {
      const auto frames = Number(*value, 1, INT_MAX);
      if (!frames)
        return Error("--frames needs a whole number from 1 to " + std::to_string(INT_MAX) +
                     ", not " + Quoted(*value));
      options.frames = *frames;
      framesGiven = true;
    } else if (name == "--seconds") {
      const auto seconds = Seconds(*value);
      if (!seconds)
        return Error("--seconds needs a number above 0 and at most " +
                     std::to_string(static_cast<int>(kMaxSeconds)) + ", not " + Quoted(*value));
      options.seconds = *seconds;
      secondsGiven = true;
    } else if (name == "--size") {
      if (!ParseSize(*value, options))
        return Error("--size needs WxH with each side from 1 to " + std::to_string(kMaxSide) +
                     ", not " + Quoted(*value));
    } else if (name == "--threads") {
      const auto threads = Number(*value, 1, swd3d::kMaxForcedThreads);
      if (!threads)
        return Error("--threads needs a whole number from 1 to " +
                     std::to_string(swd3d::kMaxForcedThreads) + ", not " + Quoted(*value));
      options.threads = *threads;
    } else if (name == "--warm-up") {
      const auto frames = Number(*value, 0, INT_MAX);
      if (!frames)
        return Error("--warm-up needs a whole number from 0 to " + std::to_string(INT_MAX) +
                     ", not " + Quoted(*value));
      options.warmUpFrames = *frames;
    } else {
      // Only --screenshot is left for this branch. A new name added to takesValue needs a branch
      // of its own above, or its value would be taken as a file name.
      if (value->empty()) return Error("--screenshot needs a file name");
      if (!EndsWithPng(*value))
        return Error("--screenshot writes a PNG image: the file name must end in .png, not " +
                     Quoted(*value));
      options.screenshot = std::string(*value);
    }
  }
  // Flags record what was given, so the order of the two options does not matter.
  if (framesGiven && secondsGiven) return Error("--frames and --seconds cannot be used together");
  if (!framesGiven && !secondsGiven) return Error("--frames or --seconds is required");
  return Parsed{options, {}};
}

}  // namespace render_frames
