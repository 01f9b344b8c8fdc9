/*
 * Checks how a lost Wayland connection is recognised and how the program ends because of it. A
 * real client display runs over a socket pair, and closing the test's end stands for the
 * compositor going away.
 */
#include "platform/win32/wayland_connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>

namespace {

// A client connection over one end of a socket pair; the test plays the compositor's end.
class WaylandConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    compositor_ = ends[1];
    // The display takes over ends[0] and closes it on disconnect, so the test closes only ends[1].
    display_ = wl_display_connect_to_fd(ends[0]);
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_) wl_display_disconnect(display_);
    CloseCompositor();
  }
  void CloseCompositor() {
    if (compositor_ >= 0) close(compositor_);
    // Marks the end as closed, so TearDown does not close a descriptor number that may be in use
    // again.
    compositor_ = -1;
  }

  wl_display* display_ = nullptr;
  int compositor_ = -1;
};

TEST_F(WaylandConnectionTest, SoundWhileTheCompositorHoldsItsEnd) {
  // A request sent and not answered yet is no failure.
  wl_callback* sync = wl_display_sync(display_);
  ASSERT_GE(wl_display_flush(display_), 0);
  EXPECT_FALSE(win32::WaylandConnectionLost(display_));
  wl_callback_destroy(sync);
}

TEST_F(WaylandConnectionTest, LostOnceTheCompositorClosesItsEndBeforeAnythingIsRead) {
  CloseCompositor();
  // The library has recorded no error yet, so the loss has to be noticed without one.
  EXPECT_EQ(wl_display_get_error(display_), 0);
  EXPECT_TRUE(win32::WaylandConnectionLost(display_));
}

TEST_F(WaylandConnectionTest, LostOnceTheLibraryHasMetTheFailure) {
  CloseCompositor();
  // The roundtrip makes the library read the closed socket and record a lasting error.
  EXPECT_LT(wl_display_roundtrip(display_), 0);
  ASSERT_NE(wl_display_get_error(display_), 0);
  EXPECT_TRUE(win32::WaylandConnectionLost(display_));
}

TEST_F(WaylandConnectionTest, EndsTheProgramWithStatusOneAndOneLine) {
  CloseCompositor();
  EXPECT_LT(wl_display_roundtrip(display_), 0);
  EXPECT_EXIT(
      {
        setenv("WAYLAND_DISPLAY", "test-socket", 1);
        win32::EndForLostWaylandConnection(display_);
      },
      ::testing::ExitedWithCode(1), "^Wayland connection to test-socket broken \\([^\n]+\\)\\.\n$");
}

TEST(WaylandConnection, NoDisplayIsNeverLost) {
  EXPECT_FALSE(win32::WaylandConnectionLost(nullptr));
  EXPECT_EQ(win32::WaylandDisplayOf(nullptr), nullptr);
}

}  // namespace
