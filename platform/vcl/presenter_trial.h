// Picks the fastest of several ways to present: each candidate shows a few frames in turn (the
// first ones untimed, as they carry set-up costs), then the one with the least total time stays.
#pragma once

#include <vector>

namespace vcl {

class PresenterTrial {
 public:
  explicit PresenterTrial(int candidates, int untimedFrames = 2, int timedFrames = 8);

  // The candidate for the next frame; -1 once every candidate has been dropped.
  int Current() const { return current_; }
  bool Decided() const { return decided_; }

  // Time of the frame that Current() just presented.
  void Record(double milliseconds);
  // Current() cannot present (it failed or is unavailable): never use it again.
  void Drop();

 private:
  void NextCandidate();
  void Decide();

  struct Candidate {
    double total = 0.0;
    bool dropped = false;
  };
  std::vector<Candidate> candidates_;
  int untimedFrames_;
  int timedFrames_;
  int current_ = 0;
  int framesOfCurrent_ = 0;
  bool decided_ = false;
};

}  // namespace vcl
