// While it lives, SIGINT and SIGTERM make a descriptor readable instead of reaching their
// handlers, so that a wait on other descriptors (a message box's) can end on them. When it goes
// the handlers in force before are put back and a signal that came is raised again for them: the
// program then ends as it would have without the wait.
#pragma once

#include <signal.h>

namespace win32 {

class SignalWakeup {
 public:
  SignalWakeup();
  ~SignalWakeup();
  SignalWakeup(const SignalWakeup&) = delete;
  SignalWakeup& operator=(const SignalWakeup&) = delete;

  // Readable once a signal came; -1 when no wakeup could be set up (signals then go on to the
  // earlier handlers, as without it).
  int Descriptor() const;
  // The signal that came, 0 for none.
  int Caught() const;

 private:
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
  bool installed_ = false;
};

}  // namespace win32
