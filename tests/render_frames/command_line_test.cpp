// The renderer's command line, as a user meets it: each row is one invocation with the exit
// status and what must (and must not) appear on each stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/render_frames/run_program.h"

namespace {

// Each table row starts the real program as a separate process, then checks its exit status and
// both output streams. The row's outcome picks the checks in the switch, and its text fills in the
// part that differs between rows of the same outcome. Help, version and a finished render must
// leave the error stream empty, while a usage error must leave standard output empty. Timings vary
// from run to run, so a render's line is parsed for its shape instead of being compared whole.
enum class Outcome { Help, Version, UsageError, Rendered };

struct CliCase {
  // What follows the program name, one entry for each argument, so "" is an empty argument and not
  // a missing one.
  std::vector<std::string> arguments;
  Outcome outcome;
  // For a usage error, how the message after "render_frames: " begins; for a render, how the rate
  // line begins. Help and version ignore it.
  std::string said;  // part of the output for this outcome ("" when nothing in particular)
};

void PrintTo(const CliCase& c, std::ostream* out) {
  *out << "render_frames";
  // The quotes make an empty argument or a leading space visible in a failure, as in '--frames' '
  // 3'.
  for (const auto& argument : c.arguments) *out << " '" << argument << "'";
}

// "<start> in S.SSS s: R.RR frames per second" and a newline.
bool IsRateLine(const std::string& line, const std::string& start) {
  double seconds = -1, rate = -1;
  char newline = 0;
  int end = 0;
  // `start` becomes part of the scanf format, so it must not contain a percent sign.
  const std::string format = start + " in %lf s: %lf frames per second%c%n";
  // Three conversions are counted, the two numbers and the character; %n stores the length read so
  // far but adds nothing to the count.
  if (std::sscanf(line.c_str(), format.c_str(), &seconds, &rate, &newline, &end) != 3) return false;
  // %c accepts any character, so the newline is checked here, and the length rules out text after
  // it. Zero is allowed because a very short run can print as 0.000; a NaN fails both comparisons.
  return newline == '\n' && static_cast<std::size_t>(end) == line.size() && seconds >= 0 &&
         rate >= 0;
}

class RenderFramesCommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(RenderFramesCommandLine, ExitsAndSaysAsDocumented) {
  // No display at all: the renderer must not need one.
  const tests::ProgramRun run =
      tests::RunProgram(RENDER_FRAMES_PATH, GetParam().arguments, ".",
                        {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
  const std::string& said = GetParam().said;
  switch (GetParam().outcome) {
    case Outcome::Help:
      EXPECT_EQ(run.exitCode, 0);
      // rfind with position 0 can match only at the very start, which makes this a "starts with"
      // test.
      EXPECT_EQ(run.out.rfind("Usage: render_frames --frames N", 0), 0u) << run.out;
      EXPECT_EQ(run.err, "");
      break;
    case Outcome::Version:
      EXPECT_EQ(run.exitCode, 0);
      // Compared whole, so a row with further arguments after --version must print nothing about
      // them.
      EXPECT_EQ(run.out, std::string("render_frames ") + LITROOM_VERSION + "\n");
      EXPECT_EQ(run.err, "");
      break;
    case Outcome::UsageError:
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(run.out, "");
      // Only the beginning has to match, so a row may give the range text without the ", not '0'"
      // that follows it.
      EXPECT_EQ(run.err.rfind("render_frames: " + said, 0), 0u) << run.err;
      // The leading newline requires the usage text to start on a line of its own, below the
      // message.
      EXPECT_NE(run.err.find("\nUsage: render_frames --frames N"), std::string::npos) << run.err;
      break;
    case Outcome::Rendered:
      // A failed render shows its error stream here, which says more than the status.
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_TRUE(IsRateLine(run.out, said)) << run.out;
      EXPECT_EQ(run.err, "");
      break;
  }
}

// The upper limit is the largest signed 32-bit integer; a row below tries the number just after
// it.
const std::string kFramesRange = "--frames needs a whole number from 1 to 2147483647";
const std::string kSizeRange = "--size needs WxH with each side from 1 to 8192";

// Rows are named by their position, so one inserted in the middle renumbers those after it.
// Several sizes and counts aim at a particular slip in parsing: 4294967312 is 2^32 + 16 and would
// pass as 16 if cut to 32 bits, 99999999999999999999 does not fit in 64 bits, and 0x400 is a width
// of zero, not a hexadecimal number. Renders without --size expect 400x400, and a count of one
// expects "frame" in the singular.
INSTANTIATE_TEST_SUITE_P(
    Invocations, RenderFramesCommandLine,
    ::testing::Values(
        CliCase{{"--help"}, Outcome::Help, ""},
        // Help and version answer when met, whatever follows or came before.
        CliCase{{"--frames", "3", "--help", "--bogus"}, Outcome::Help, ""},
        CliCase{{"--version"}, Outcome::Version, ""},
        CliCase{{"--version", "--frames", "0"}, Outcome::Version, ""},
        CliCase{{}, Outcome::UsageError, "--frames is required"},
        CliCase{{"--size", "10x10"}, Outcome::UsageError, "--frames is required"},
        CliCase{{"--bogus"}, Outcome::UsageError, "unknown argument '--bogus'"},
        CliCase{{"-h"}, Outcome::UsageError, "unknown argument '-h'"},
        CliCase{{"--frames", "3", "extra"}, Outcome::UsageError, "unknown argument 'extra'"},
        CliCase{{"--help=yes"}, Outcome::UsageError, "--help takes no value"},
        CliCase{{"--frames"}, Outcome::UsageError, "--frames needs a value"},
        CliCase{{"--frames", "0"}, Outcome::UsageError, kFramesRange + ", not '0'"},
        CliCase{{"--frames=0"}, Outcome::UsageError, kFramesRange + ", not '0'"},
        CliCase{{"--frames", "-1"}, Outcome::UsageError, kFramesRange},
        CliCase{{"--frames", "+3"}, Outcome::UsageError, kFramesRange},
        CliCase{{"--frames", "1.5"}, Outcome::UsageError, kFramesRange},
        CliCase{{"--frames", "3x"}, Outcome::UsageError, kFramesRange},
        CliCase{{"--frames", ""}, Outcome::UsageError, kFramesRange},
        CliCase{{"--frames", " 3"}, Outcome::UsageError, kFramesRange},
        CliCase{{"--frames", "2147483648"}, Outcome::UsageError, kFramesRange},
        CliCase{{"--frames", "99999999999999999999"}, Outcome::UsageError, kFramesRange},
        CliCase{{"--frames", "1", "--size"}, Outcome::UsageError, "--size needs a value"},
        CliCase{{"--frames", "1", "--size", "0x400"}, Outcome::UsageError, kSizeRange},
        CliCase{{"--frames", "1", "--size", "400x0"}, Outcome::UsageError, kSizeRange},
        CliCase{{"--frames", "1", "--size", "400"}, Outcome::UsageError, kSizeRange},
        CliCase{{"--frames", "1", "--size", "x"}, Outcome::UsageError, kSizeRange},
        CliCase{{"--frames", "1", "--size", "40X40"}, Outcome::UsageError, kSizeRange},
        CliCase{{"--frames", "1", "--size", "-5x5"}, Outcome::UsageError, kSizeRange},
        CliCase{{"--frames", "1", "--size", "40x40x2"}, Outcome::UsageError, kSizeRange},
        CliCase{{"--frames", "1", "--size", "8193x16"}, Outcome::UsageError, kSizeRange},
        CliCase{{"--frames", "1", "--size", "16x8193"}, Outcome::UsageError, kSizeRange},
        CliCase{{"--frames", "1", "--size", "4294967312x16"}, Outcome::UsageError, kSizeRange},
        CliCase{
            {"--frames", "1", "--screenshot"}, Outcome::UsageError, "--screenshot needs a value"},
        CliCase{{"--frames", "1", "--screenshot="},
                Outcome::UsageError,
                "--screenshot needs a file name"},
        CliCase{{"--frames", "3"}, Outcome::Rendered, "3 frames of 400x400"},
        CliCase{{"--frames=2", "--size=1x1"}, Outcome::Rendered, "2 frames of 1x1"},
        CliCase{{"--size", "64x32", "--frames", "1"}, Outcome::Rendered, "1 frame of 64x32"},
        // The last of a repeated option holds.
        CliCase{{"--frames", "9", "--frames", "2"}, Outcome::Rendered, "2 frames of 400x400"}));

}  // namespace
