/*
 * Feeds vcl::PresenterTrial made-up frame costs, with no clock or window, and checks which
 * candidate it settles on. Current names the candidate for the next frame, Record reports what
 * that frame cost, and Drop takes the current candidate out of the running.
 */
#include "platform/vcl/presenter_trial.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Presents `frames` frames with whatever the trial picks, each taking `costOf(candidate)` ms.
template <typename Cost>
std::vector<int> PresentFrames(vcl::PresenterTrial& trial, int frames, Cost costOf) {
  std::vector<int> used;
  for (int i = 0; i < frames; ++i) {
    // Read before Record, which may move the trial on to the next candidate.
    used.push_back(trial.Current());
    trial.Record(costOf(trial.Current(), i));
  }
  return used;
}

TEST(PresenterTrialTest, TriesEachInTurnThenKeepsTheFaster) {
  // One untimed and three timed frames for each of two candidates: four frames of 0, four of 1,
  // and the last two show the choice holding.
  vcl::PresenterTrial trial(2, 1, 3);
  const auto used =
      PresentFrames(trial, 10, [](int candidate, int) { return candidate == 1 ? 1.0 : 2.0; });
  EXPECT_EQ(used, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(trial.Decided());
  EXPECT_EQ(trial.Current(), 1);
}

// A slow set-up frame must not count against an otherwise faster candidate.
TEST(PresenterTrialTest, UntimedFramesDoNotCount) {
  // Each candidate gets two untimed and two timed frames, eight in all. The 100 ms falls on an
  // untimed one, so candidate 0 is judged on 1 ms against 2.
  vcl::PresenterTrial trial(2, 2, 2);
  PresentFrames(trial, 8, [](int candidate, int frame) {
    const bool firstFrame = frame == 0;
    return candidate == 0 ? (firstFrame ? 100.0 : 1.0) : 2.0;
  });
  EXPECT_EQ(trial.Current(), 0);
}

TEST(PresenterTrialTest, DroppedCandidatesAreNeverChosen) {
  vcl::PresenterTrial trial(2, 0, 2);
  trial.Drop();  // candidate 0 is unavailable
  EXPECT_EQ(trial.Current(), 1);
  PresentFrames(trial, 2, [](int, int) { return 5.0; });
  EXPECT_TRUE(trial.Decided());
  EXPECT_EQ(trial.Current(), 1);
  trial.Drop();
  EXPECT_EQ(trial.Current(), -1);
}

TEST(PresenterTrialTest, FailureAfterTheChoiceFallsBackOnTheOther) {
  vcl::PresenterTrial trial(2, 0, 1);
  PresentFrames(trial, 2, [](int candidate, int) { return candidate == 0 ? 1.0 : 3.0; });
  ASSERT_EQ(trial.Current(), 0);
  // Candidate 1 was measured slower, yet it must still be there to fall back on.
  trial.Drop();
  EXPECT_EQ(trial.Current(), 1);
}

TEST(PresenterTrialTest, SingleCandidateNeedsNoTrial) {
  vcl::PresenterTrial trial(1);
  EXPECT_TRUE(trial.Decided());
  EXPECT_EQ(trial.Current(), 0);
  PresentFrames(trial, 20, [](int, int) { return 1.0; });
  EXPECT_EQ(trial.Current(), 0);
}

}  // namespace
