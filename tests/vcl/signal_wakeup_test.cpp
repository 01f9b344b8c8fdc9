/*
 * Raises real signals in the test process to check that the wakeup holds a signal while it exists
 * and hands it to the earlier handler when it is destroyed. The order matters: the fixture
 * installs CountSignal first, so that this is the handler the wakeup finds and puts back.
 */
#include "platform/win32/signal_wakeup.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace {

// volatile sig_atomic_t is the type a signal handler may portably write and the interrupted code
// read.
volatile sig_atomic_t handled = 0;
volatile sig_atomic_t handledCount = 0;
extern "C" void CountSignal(int signal) {
  handled = signal;
  handledCount = handledCount + 1;
}

// The zero timeout makes poll report the present state, so a missing wakeup fails the test instead
// of hanging it.
bool Readable(int descriptor) {
  pollfd wait{descriptor, POLLIN, 0};
  return poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN);
}

// A handler of the program's own (SDL's quit handler in the real program) is in force before.
class SignalWakeupTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    handled = 0;
    handledCount = 0;
    struct sigaction count {};
    count.sa_handler = CountSignal;
    sigemptyset(&count.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &count, &previousInterrupt_), 0);
    ASSERT_EQ(sigaction(SIGTERM, &count, &previousTerminate_), 0);
  }
  // Signal handlers belong to the whole process, so the former ones must return before other tests
  // run.
  void TearDown() override {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
  }

  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
};

TEST_P(SignalWakeupTest, WakesThenHandsTheSignalOnOnce) {
  const int signal = GetParam();
  {
    win32::SignalWakeup wakeup;
    ASSERT_GE(wakeup.Descriptor(), 0);
    EXPECT_FALSE(Readable(wakeup.Descriptor()));
    ASSERT_EQ(raise(signal), 0);
    EXPECT_TRUE(Readable(wakeup.Descriptor()));
    EXPECT_EQ(wakeup.Caught(), signal);
    EXPECT_EQ(handledCount, 0) << "the earlier handler ran while the wakeup was up";
  }
  // Checked outside the inner block because the handover happens in the destructor.
  EXPECT_EQ(handled, signal);
  EXPECT_EQ(handledCount, 1);
}

TEST_P(SignalWakeupTest, WithoutASignalRestoresTheHandlerAndRaisesNothing) {
  const int signal = GetParam();
  { win32::SignalWakeup wakeup; }
  EXPECT_EQ(handledCount, 0);
  struct sigaction now {};
  ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, &CountSignal);
  // Raised for real, to show that the restored handler also runs.
  ASSERT_EQ(raise(signal), 0);
  EXPECT_EQ(handledCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWakeupTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& param) {
                           return std::string(param.param == SIGINT ? "Interrupt" : "Terminate");
                         });

// Without a handler of its own the program dies of the signal; so it must with a box up.
TEST(SignalWakeupDeathTest, DefaultActionStillEndsTheProgram) {
  // Exit code 0 is reached only if the signal was swallowed, which fails the expectation.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        signal(SIGTERM, SIG_DFL);
        {
          win32::SignalWakeup wakeup;
          raise(SIGTERM);
        }
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
