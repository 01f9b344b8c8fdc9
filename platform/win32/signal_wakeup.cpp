#include "platform/win32/signal_wakeup.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace win32 {
namespace {

// Signal handlers can reach only what is static; one wakeup lives at a time (boxes are modal).
int wakeRead = -1;
int wakeWrite = -1;
volatile sig_atomic_t caught = 0;

// Async-signal-safe: a write to a non-blocking pipe, errno left as it was.
extern "C" void WakeOnSignal(int signal) {
  const int savedErrno = errno;
  caught = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);
  errno = savedErrno;
}

void ClosePipe() {
  if (wakeRead >= 0) close(wakeRead);
  if (wakeWrite >= 0) close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

}  // namespace

SignalWakeup::SignalWakeup() {
  if (wakeRead >= 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeRead = fds[0];
  wakeWrite = fds[1];
  caught = 0;
  struct sigaction wake {};
  wake.sa_handler = WakeOnSignal;
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = SA_RESTART;
  if (sigaction(SIGINT, &wake, &previousInterrupt_) != 0) {
    ClosePipe();
    return;
  }
  if (sigaction(SIGTERM, &wake, &previousTerminate_) != 0) {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    ClosePipe();
    return;
  }
  installed_ = true;
}

SignalWakeup::~SignalWakeup() {
  if (!installed_) return;
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
  ClosePipe();
  const int signal = caught;
  caught = 0;
  if (signal != 0) raise(signal);
}

int SignalWakeup::Descriptor() const {
  return installed_ ? wakeRead : -1;
}

int SignalWakeup::Caught() const {
  return installed_ ? caught : 0;
}

}  // namespace win32
