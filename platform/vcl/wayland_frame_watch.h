// Whether a Wayland compositor still shows the window. The protocol never says a window is
// minimised or hidden; what a compositor does instead is stop answering frame callbacks for a
// surface it no longer draws. So a callback asked for and still unanswered after `patience`,
// while frames kept being committed all that time, counts as the window being out of sight,
// until the compositor answers again. Frames that stop coming (a program that idles) prove
// nothing either way, so they never make the window count as hidden.
#pragma once

#include <chrono>

namespace vcl {

class FrameCallbackWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameCallbackWatch(Clock::duration patience) : patience_(patience) {}

  // A frame is committed at `now`. True when the commit should carry a new frame callback
  // request: one at a time is outstanding, so the compositor's pace is what is measured.
  bool Committing(Clock::time_point now) {
    // A pause in the frames as long as the patience starts the count again: the answer may
    // have come meanwhile, unread.
    if (asking_ && now - lastCommit_ >= patience_) askedAt_ = now;
    lastCommit_ = now;
    if (asking_) return false;
    asking_ = true;
    askedAt_ = now;
    return true;
  }

  // The compositor answered the outstanding callback: it draws the window.
  void Answered() { asking_ = false; }

  // True once the outstanding callback has gone unanswered for `patience` of committed frames.
  bool Hidden() const { return asking_ && lastCommit_ - askedAt_ >= patience_; }

  // Forgets the outstanding request (the surface it was asked on is gone).
  void Reset() { asking_ = false; }

 private:
  Clock::duration patience_;
  bool asking_ = false;
  Clock::time_point askedAt_{};
  Clock::time_point lastCommit_{};
};

}  // namespace vcl
