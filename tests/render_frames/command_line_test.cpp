// The renderer's command line, as a user meets it: each row is one invocation with the exit
// status and what must (and must not) appear on each stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/render_frames/run_program.h"

namespace {

// Starts the built render_frames program once for each case and checks its exit status, standard
// output and standard error. In the large table an Outcome picks which checks apply, and the text
// beside it is the start of the message or summary expected. IsSummary takes the two-line text
// summary apart and serves both the table and the thread-count cases, while the JSON form is
// parsed by a test of its own. Measured times differ from run to run, so they are checked only for
// sign, order and agreement with each other, never against fixed values.
enum class Outcome { Help, Version, UsageError, Rendered };

// One invocation and what it must produce. The arguments exclude the program's name, which
// RunProgram gets separately as a path.
struct CliCase {
  std::vector<std::string> arguments;
  Outcome outcome;
  // Matched as a prefix, not searched for: right after "render_frames: " on standard error for
  // UsageError, and at the start of the summary for Rendered. Help and Version cases never read
  // it.
  std::string said;  // part of the output for this outcome ("" when nothing in particular)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CliCase. The quotes keep an empty argument, or one with a space such as ' 3', readable in a
// failure message.
void PrintTo(const CliCase& c, std::ostream* out) {
  *out << "render_frames";
  for (const auto& argument : c.arguments) *out << " '" << argument << "'";
}

// The text summary: "<start> on T thread(s) in S s: R frames per second", then the frame
// times, minimum <= median <= 99th percentile, and nothing else.
bool IsSummary(const std::string& out, const std::string& start) {
  // Only the first newline splits the text. Any further line stays in the second part and is
  // refused by the last comparison there.
  const std::size_t lineEnd = out.find('\n');
  if (lineEnd == std::string::npos) return false;
  const std::string first = out.substr(0, lineEnd);
  const std::string second = out.substr(lineEnd + 1);
  const std::size_t on = first.find(" on ");
  if (on == std::string::npos) return false;
  // The count is read first and the phrase then rebuilt from it, so that singular and plural are
  // checked too: reading 2 gives "... on 2 threads", and a line saying "2 thread" or "1 threads"
  // does not match what was rebuilt.
  int threads = 0;
  if (std::sscanf(first.c_str() + on, " on %d", &threads) != 1 || threads < 1) return false;
  const std::string said = first.substr(0, on) + " on " + std::to_string(threads) +
                           (threads == 1 ? " thread" : " threads");
  // rfind with position 0 can match only at index 0, which makes it a "starts with" test. The
  // caller's start may stop anywhere in the phrase, as "3 frames of 400x400 on 2 " does, but the
  // line itself must hold the whole phrase followed by " in ".
  if (said.rfind(start, 0) != 0 || first.rfind(said + " in ", 0) != 0) return false;
  double seconds = -1, rate = -1;
  // %n stores how many characters were consumed and is not counted in sscanf's result, hence 2 for
  // two numbers. If the words after the last number differ, %n is never reached and end stays 0,
  // which cannot equal the length left, since that includes at least " in ". The length comparison
  // also refuses anything trailing on the line.
  int end = 0;
  if (std::sscanf(first.c_str() + said.size(), " in %lf s: %lf frames per second%n", &seconds,
                  &rate, &end) != 2 ||
      static_cast<std::size_t>(end) != first.size() - said.size() || seconds < 0 || rate < 0)
    return false;
  double minimum = 0, median = 0, p99 = 0;
  // Cleared because it still holds the first line's length. Should the closing " ms" not match,
  // sscanf still returns 3 without writing end. With 0 the whole second part is compared with a
  // newline and refused, where an old offset could point past its end and make substr throw.
  end = 0;
  if (std::sscanf(second.c_str(),
                  "frame time: minimum %lf ms, median %lf ms, 99th percentile %lf ms%n", &minimum,
                  &median, &p99, &end) != 3 ||
      second.substr(static_cast<std::size_t>(end)) != "\n")
    return false;
  // Equality is allowed because a run of a single frame has just one time to report for all three
  // figures.
  return minimum > 0 && minimum <= median && median <= p99;
}

// Adds nothing to the parameter. Its name ties the TEST_P body to the table instantiated further
// down.
class RenderFramesCommandLine : public ::testing::TestWithParam<CliCase> {};

// LITROOM_THREADS is cleared along with the display variables: a value left in the tester's
// environment could change the thread count in the summary, or put a complaint on standard error,
// which must be empty for every outcome but UsageError.
TEST_P(RenderFramesCommandLine, ExitsAndSaysAsDocumented) {
  // No display at all: the renderer must not need one.
  const tests::ProgramRun run = tests::RunProgram(RENDER_FRAMES_PATH, GetParam().arguments, ".",
                                                  {{"DISPLAY", std::nullopt},
                                                   {"WAYLAND_DISPLAY", std::nullopt},
                                                   {"LITROOM_THREADS", std::nullopt}});
  const std::string& said = GetParam().said;
  switch (GetParam().outcome) {
    case Outcome::Help:
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.out.rfind("Usage: render_frames (--frames N | --seconds S)", 0), 0u) << run.out;
      EXPECT_EQ(run.err, "");
      break;
    // Compared whole against the version macro set for this build, so a new version number needs
    // no change here.
    case Outcome::Version:
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.out, std::string("render_frames ") + LITROOM_VERSION + "\n");
      EXPECT_EQ(run.err, "");
      break;
    // The message must come first on standard error and the usage text must start a line of its
    // own, which the newline in the searched text demands. Standard output stays empty, so a
    // caller reading results from it never gets an error message instead.
    case Outcome::UsageError:
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("render_frames: " + said, 0), 0u) << run.err;
      EXPECT_NE(run.err.find("\nUsage: render_frames (--frames N | --seconds S)"),
                std::string::npos)
          << run.err;
      break;
    case Outcome::Rendered:
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_TRUE(IsSummary(run.out, said)) << run.out;
      EXPECT_EQ(run.err, "");
      break;
  }
}

// These range texts are prefixes of the real messages. Most rows stop there, and a few add ", not
// '0'" to check that the refused value is quoted back. The upper limit is the largest signed
// 32-bit integer, so the row with 2147483648 is the first value past it.
const std::string kFramesRange = "--frames needs a whole number from 1 to 2147483647";
const std::string kSizeRange = "--size needs WxH with each side from 1 to 8192";
const std::string kThreadsRange = "--threads needs a whole number from 1 to 256";
const std::string kSecondsRange = "--seconds needs a number above 0 and at most 86400";
// Unlike the frame count, zero is accepted here, and a row below renders with it.
const std::string kWarmUpRange = "--warm-up needs a whole number from 0 to 2147483647";
const std::string kPngName = "--screenshot writes a PNG image: the file name must end in .png";

// Several rows sit just outside a limit or would pass a looser parser. 4294967312x16 is 2^32 + 16
// wide, so a width cut to 32 bits would look like a valid 16; 99999999999999999999 does not fit 64
// bits either. Signs, blanks, exponents and a decimal point without digits on both sides are
// refused. Of the rendered rows, 8x8 with 256 threads shows that an explicit count is not lowered
// for a small image.
INSTANTIATE_TEST_SUITE_P(
    Invocations, RenderFramesCommandLine,
    ::testing::Values(
        CliCase{{"--help"}, Outcome::Help, ""},
        // Help and version answer when met, whatever follows or came before.
        CliCase{{"--frames", "3", "--help", "--bogus"}, Outcome::Help, ""},
        CliCase{{"--version"}, Outcome::Version, ""},
        CliCase{{"--version", "--frames", "0"}, Outcome::Version, ""},
        CliCase{{}, Outcome::UsageError, "--frames or --seconds is required"},
        CliCase{{"--size", "10x10"}, Outcome::UsageError, "--frames or --seconds is required"},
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
        CliCase{{"--frames", "1", "--screenshot", "shot.jpg"},
                Outcome::UsageError,
                "--screenshot writes a PNG image: the file name must end in .png, not 'shot.jpg'"},
        CliCase{{"--frames", "1", "--screenshot", "shot"}, Outcome::UsageError, kPngName},
        CliCase{{"--frames", "1", "--screenshot", "shot.png/"}, Outcome::UsageError, kPngName},
        CliCase{{"--frames", "1", "--screenshot", "png"}, Outcome::UsageError, kPngName},
        CliCase{{"--frames", "1", "--threads"}, Outcome::UsageError, "--threads needs a value"},
        CliCase{{"--frames", "1", "--threads", "0"}, Outcome::UsageError, kThreadsRange},
        CliCase{{"--frames", "1", "--threads", "257"}, Outcome::UsageError, kThreadsRange},
        CliCase{{"--frames", "1", "--threads", "-1"}, Outcome::UsageError, kThreadsRange},
        CliCase{{"--frames", "1", "--threads", "+2"}, Outcome::UsageError, kThreadsRange},
        CliCase{{"--frames", "1", "--threads", " 2"}, Outcome::UsageError, kThreadsRange},
        CliCase{{"--frames", "1", "--threads", "2 "}, Outcome::UsageError, kThreadsRange},
        CliCase{{"--frames", "1", "--threads", "2x"}, Outcome::UsageError, kThreadsRange},
        CliCase{{"--frames", "1", "--threads", "abc"}, Outcome::UsageError, kThreadsRange},
        CliCase{{"--seconds"}, Outcome::UsageError, "--seconds needs a value"},
        CliCase{{"--seconds", "0"}, Outcome::UsageError, kSecondsRange + ", not '0'"},
        CliCase{{"--seconds", "0.0"}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--seconds", "-1"}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--seconds", "+1"}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--seconds", "1."}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--seconds", ".5"}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--seconds", "1e3"}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--seconds", "inf"}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--seconds", "nan"}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--seconds", "86400.5"}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--seconds", "1 "}, Outcome::UsageError, kSecondsRange},
        CliCase{{"--frames", "1", "--seconds", "1"},
                Outcome::UsageError,
                "--frames and --seconds cannot be used together"},
        CliCase{{"--frames", "1", "--warm-up", "-1"}, Outcome::UsageError, kWarmUpRange},
        CliCase{{"--frames", "1", "--warm-up", "x"}, Outcome::UsageError, kWarmUpRange},
        CliCase{{"--frames", "1", "--json=yes"}, Outcome::UsageError, "--json takes no value"},
        CliCase{
            {"--frames", "3", "--threads", "2"}, Outcome::Rendered, "3 frames of 400x400 on 2 "},
        CliCase{{"--frames=2", "--size=1x1"}, Outcome::Rendered, "2 frames of 1x1 on 1 thread"},
        CliCase{{"--size", "64x32", "--frames", "1", "--threads=1"},
                Outcome::Rendered,
                "1 frame of 64x32 on 1 thread"},
        CliCase{{"--frames", "1", "--threads", "256", "--size", "8x8"},
                Outcome::Rendered,
                "1 frame of 8x8 on 256 threads"},
        CliCase{{"--frames", "4", "--warm-up", "0"}, Outcome::Rendered, "4 frames of 400x400"},
        CliCase{{"--seconds", "0.2", "--size", "16x16"}, Outcome::Rendered, ""},
        // The last of a repeated option holds.
        CliCase{{"--frames", "9", "--frames", "2"}, Outcome::Rendered, "2 frames of 400x400"},
        CliCase{{"--frames", "1", "--threads", "5", "--threads", "3"},
                Outcome::Rendered,
                "1 frame of 400x400 on 3 threads"}));

// With --json the summary is one JSON object on one line, with the same figures.
TEST(RenderFramesJson, IsOneObjectWithTheSummarysFigures) {
  // Every setting that the JSON repeats is given explicitly, so the expected text can hold those
  // values as literals and only the measured figures remain to be read.
  const tests::ProgramRun run = tests::RunProgram(
      RENDER_FRAMES_PATH,
      {"--frames", "5", "--json", "--threads", "2", "--size", "64x32", "--warm-up", "0"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  double seconds = 0, rate = 0, minimum = 0, median = 0, p99 = 0;
  int end = 0;
  // The format fixes the keys and their order as well as the values. It is an ASSERT because the
  // checks below rely on the figures and on end. Without the two closing braces the result would
  // still be 5, but end would stay 0 and the next check would fail on the whole output.
  ASSERT_EQ(std::sscanf(run.out.c_str(),
                        "{\"frames\": 5, \"width\": 64, \"height\": 32, \"threads\": 2, "
                        "\"warm_up_frames\": 0, \"seconds\": %lf, \"frames_per_second\": %lf, "
                        "\"frame_time_ms\": {\"minimum\": %lf, \"median\": %lf, \"p99\": %lf}}%n",
                        &seconds, &rate, &minimum, &median, &p99, &end),
            5)
      << run.out;
  EXPECT_EQ(run.out.substr(static_cast<std::size_t>(end)), "\n") << run.out;
  // The first newline must also be the last character, which is what keeps the object on one line.
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  EXPECT_GT(seconds, 0);
  // Rate times duration must give back the five frames. The tolerance of 0.05, one percent, leaves
  // room for the rounding of the printed figures.
  EXPECT_NEAR(rate * seconds, 5.0, 0.05);
  EXPECT_GT(minimum, 0);
  EXPECT_LE(minimum, median);
  EXPECT_LE(median, p99);
  // Five frames cannot take less than five of the fastest.
  EXPECT_GE(seconds * 1e3, 5 * minimum * 0.99);
}

// The thread count in the summary is the one the runtime drew with: forced by the variable,
// or by the option over it; a bad value in the variable said once, with the count used.
TEST(RenderFramesThreads, TheVariableAndTheOption) {
  // Each row holds the variable's value, further options, the start of the summary and the
  // complete text of standard error. The third row expects no complaint about "4x", because the
  // option decides the count there. The last row shows that too large a number is lowered to 256,
  // not dropped in favour of the default.
  const struct {
    const char* variable;
    std::vector<std::string> options;
    const char* said;
    const char* err;
  } cases[] = {
      {"3", {}, "2 frames of 400x400 on 3 threads", ""},
      {"3", {"--threads", "2"}, "2 frames of 400x400 on 2 threads", ""},
      {"4x", {"--threads", "2"}, "2 frames of 400x400 on 2 threads", ""},
      // 64 x 64 pixels take one thread by default, whatever the cores.
      {"4x",
       {"--size", "64x64"},
       "2 frames of 64x64 on 1 thread",
       "render_frames: LITROOM_THREADS=\"4x\" is not a whole number from 1 up; drawing on 1 "
       "thread\n"},
      {" 3",
       {"--size", "64x64"},
       "2 frames of 64x64 on 1 thread",
       "render_frames: LITROOM_THREADS=\" 3\" is not a whole number from 1 up; drawing on 1 "
       "thread\n"},
      {"999",
       {},
       "2 frames of 400x400 on 256 threads",
       "render_frames: LITROOM_THREADS=\"999\" is more than 256; drawing on 256 threads\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--frames", "2"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const tests::ProgramRun run =
        tests::RunProgram(RENDER_FRAMES_PATH, arguments, ".", {{"LITROOM_THREADS", c.variable}});
    // EXPECT is used throughout the loop, so one failing row does not keep the remaining ones from
    // running.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(IsSummary(run.out, c.said)) << "LITROOM_THREADS=" << c.variable << "\n" << run.out;
    // Compared whole, not as a prefix: a complaint repeated for the second frame would fail here.
    EXPECT_EQ(run.err, c.err) << "LITROOM_THREADS=" << c.variable;
  }
}

}  // namespace
