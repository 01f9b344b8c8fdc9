// A user's session with the program, played into the real message loop over the fake backend:
// window events, each due after a number of idle turns. A loop that blocks after a failed frame
// gets the next event at once, as a user would eventually act; a loop that blocks with nothing
// left to play is a fault, since the window must stay open until the script closes it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/vcl/fake_backend.h"

namespace robustness {

struct ScriptedEvent {
  int turn;  // empty-queue turn of the loop at which the event is pushed
  vcl::WindowEventKind kind;
  WORD key = 0;
};

class ProgramScript {
 public:
  ProgramScript(vcl::FakeBackend& backend, std::vector<ScriptedEvent> events)
      : backend_(backend), events_(std::move(events)) {
    backend_.OnQueueEmpty = [this] { PushDue(); };
    backend_.OnWait = [this] { PushNextEarly(); };
  }
  ~ProgramScript() {
    backend_.OnQueueEmpty = nullptr;
    backend_.OnWait = nullptr;
  }
  ProgramScript(const ProgramScript&) = delete;
  ProgramScript& operator=(const ProgramScript&) = delete;

  bool Finished() const { return next_ == events_.size(); }
  int Turns() const { return turn_; }

 private:
  void PushDue() {
    while (next_ < events_.size() && events_[next_].turn <= turn_) Push(events_[next_++]);
    ++turn_;
  }
  void PushNextEarly() {
    if (Finished()) {
      ADD_FAILURE() << "the loop waited with nothing left to play at turn " << turn_;
      return;  // the fake backend then closes the window, so the test cannot hang
    }
    Push(events_[next_++]);
  }
  void Push(const ScriptedEvent& event) { backend_.Push(event.kind, event.key); }

  vcl::FakeBackend& backend_;
  std::vector<ScriptedEvent> events_;
  std::size_t next_ = 0;
  int turn_ = 0;
};

}  // namespace robustness
