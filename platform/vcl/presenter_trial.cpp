/*
 * Walks through the candidates by counting frames: Record and Drop move current_ on, and running
 * past the last one makes Decide settle the winner, after which Record is ignored.
 */
#include "platform/vcl/presenter_trial.h"

namespace vcl {

PresenterTrial::PresenterTrial(int candidates, int untimedFrames, int timedFrames)
    : candidates_(static_cast<std::size_t>(candidates)),
      untimedFrames_(untimedFrames),
      timedFrames_(timedFrames) {
  if (candidates <= 0) current_ = -1;
  if (candidates == 1) decided_ = true;
}

void PresenterTrial::Record(double milliseconds) {
  if (decided_ || current_ < 0) return;
  if (framesOfCurrent_ >= untimedFrames_) candidates_[current_].total += milliseconds;
  // With the default 2 untimed and 8 timed frames, frames 3 to 10 are summed and the tenth moves
  // on.
  if (++framesOfCurrent_ == untimedFrames_ + timedFrames_) NextCandidate();
}

void PresenterTrial::Drop() {
  if (current_ < 0) return;
  candidates_[current_].dropped = true;
  if (decided_) {
    Decide();
  } else {
    NextCandidate();
  }
}

void PresenterTrial::NextCandidate() {
  framesOfCurrent_ = 0;
  do {
    ++current_;
  } while (current_ < static_cast<int>(candidates_.size()) && candidates_[current_].dropped);
  if (current_ == static_cast<int>(candidates_.size())) Decide();
}

// A candidate dropped after the decision leaves the best of the others that were measured.
void PresenterTrial::Decide() {
  decided_ = true;
  current_ = -1;
  for (int i = 0; i < static_cast<int>(candidates_.size()); ++i) {
    if (candidates_[i].dropped) continue;
    // The strict comparison lets the lower index win a tie; current_ stays -1 if all were dropped.
    if (current_ < 0 || candidates_[i].total < candidates_[current_].total) current_ = i;
  }
}

}  // namespace vcl
