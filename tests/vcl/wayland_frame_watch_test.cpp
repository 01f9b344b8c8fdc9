#include "platform/vcl/wayland_frame_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = vcl::FrameCallbackWatch::Clock;

constexpr milliseconds kPatience{1000};

// One step of a scripted session: a frame committed at `at` ms (whether it asks for a
// callback is checked), or the compositor's answer; then whether the window counts as hidden.
struct Step {
  enum Kind { Commit, Answer, Reset } kind;
  int at = 0;
  bool asks = false;  // for Commit: the commit carries a new callback request
  bool hidden = false;
};

struct Script {
  std::string name;
  std::vector<Step> steps;
};

// Frames committed every `every` ms from `from` to `to` (inclusive), none asking (a callback
// is outstanding), the window counting as hidden from `hiddenFrom` on.
void CommitRun(std::vector<Step>& steps, int from, int to, int every, int hiddenFrom) {
  for (int t = from; t <= to; t += every) {
    steps.push_back({Step::Commit, t, false, t >= hiddenFrom});
  }
}

void PrintTo(const Script& script, std::ostream* out) {
  *out << script.name;
}

std::vector<Script> Scripts() {
  std::vector<Script> scripts;
  {
    // A compositor drawing at 60 Hz under frames at 1 kHz: one request at a time, each
    // answered; never hidden.
    Script s{"AnsweredAtTheCompositorsPace", {}};
    for (int frame = 0; frame < 300; ++frame) {
      const int t = frame * 16;
      s.steps.push_back({Step::Commit, t, true, false});
      CommitRun(s.steps, t + 1, t + 15, 1, 1 << 30);
      s.steps.push_back({Step::Answer, t + 15, false, false});
    }
    scripts.push_back(s);
  }
  {
    // No answer: hidden once frames have gone on for exactly the patience, not a millisecond
    // before; then the answer ends it and the next frame asks again.
    Script s{"UnansweredForThePatience", {{Step::Commit, 0, true, false}}};
    CommitRun(s.steps, 1, 999, 1, 1000);
    s.steps.push_back({Step::Commit, 1000, false, true});
    s.steps.push_back({Step::Answer, 5000, false, false});
    s.steps.push_back({Step::Commit, 5001, true, false});
    s.steps.push_back({Step::Commit, 5002, false, false});
    scripts.push_back(s);
  }
  {
    // Once hidden the presenter commits nothing; it stays hidden however long, until the answer.
    Script s{"HiddenUntilAnswered", {{Step::Commit, 0, true, false}}};
    CommitRun(s.steps, 100, 1100, 100, 1000);
    s.steps.push_back({Step::Answer, 60000, false, false});
    scripts.push_back(s);
  }
  {
    // Frames that stop for the patience or longer prove nothing: the count starts again when
    // they resume, and only a full patience of frames after that hides the window.
    Script s{"PausedFramesStartTheCountAgain", {{Step::Commit, 0, true, false}}};
    CommitRun(s.steps, 10, 500, 10, 1 << 30);
    s.steps.push_back({Step::Commit, 3000, false, false});  // after 2.5 s without frames
    CommitRun(s.steps, 3010, 3990, 10, 1 << 30);
    s.steps.push_back({Step::Commit, 4000, false, true});
    scripts.push_back(s);
  }
  {
    // Pauses shorter than the patience do count: frames now and then still show an
    // unanswered compositor.
    Script s{"ShortPausesStillCount", {{Step::Commit, 0, true, false}}};
    CommitRun(s.steps, 900, 900, 1, 1 << 30);
    s.steps.push_back({Step::Commit, 1500, false, true});
    scripts.push_back(s);
  }
  {
    // Forgetting the request (a surface made anew) asks again at the next frame.
    Script s{"ResetAsksAgain", {{Step::Commit, 0, true, false}}};
    CommitRun(s.steps, 100, 1200, 100, 1000);
    s.steps.push_back({Step::Reset, 1200, false, false});
    s.steps.push_back({Step::Commit, 1201, true, false});
    scripts.push_back(s);
  }
  return scripts;
}

class FrameCallbackWatchScript : public ::testing::TestWithParam<Script> {};

TEST_P(FrameCallbackWatchScript, Follows) {
  vcl::FrameCallbackWatch watch(kPatience);
  const Clock::time_point origin{};
  for (const Step& step : GetParam().steps) {
    const std::string where = "at " + std::to_string(step.at) + " ms";
    switch (step.kind) {
      case Step::Commit:
        EXPECT_EQ(watch.Committing(origin + milliseconds(step.at)), step.asks) << where;
        break;
      case Step::Answer:
        watch.Answered();
        break;
      case Step::Reset:
        watch.Reset();
        break;
    }
    ASSERT_EQ(watch.Hidden(), step.hidden) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, FrameCallbackWatchScript, ::testing::ValuesIn(Scripts()),
                         [](const auto& script) { return script.param.name; });

}  // namespace
