/*
 * Runs the program's message loop over the fake backend, feeding it window events and counting the
 * frames presented. Each time the queue runs dry the backend calls the test's script with a turn
 * number. The script pushes events or does nothing, and a turn without events gives one frame
 * while rendering is on. Each script closes the window in the end, which is what ends Run.
 */
#include <string>

#include "tests/app/app_fixture.h"

namespace {

class MessageLoop : public AppFixture {
 protected:
  MessageLoop() {
    InstallRuntime();
    CreateWindow();
    services.step = 1;  // time moves 1 ms per reading
  }
  // Runs the loop; `script(turn)` is called each time the queue runs dry.
  void RunWith(std::function<void(int)> script) {
    int turn = 0;
    // Passes the value before the increment, so the first call is turn 0. The captured references
    // stay valid because Run returns only once the loop has ended.
    backend->OnQueueEmpty = [&] { script(turn++); };
    application->Run();
  }
};

TEST_F(MessageLoop, WindowIsCreatedCentredWithItsClientArea) {
  EXPECT_TRUE(backend->Created());
  EXPECT_EQ(backend->ClientWidth(), 400);
  EXPECT_EQ(backend->ClientHeight(), 400);
  // Half of what the client area leaves of a 1024 by 768 screen: 312 from the left and 184 from
  // the top.
  EXPECT_EQ(backend->Left(), (1024 - 400) / 2);
  EXPECT_EQ(backend->Top(), (768 - 400) / 2);
  EXPECT_EQ(backend->Caption(), "frmD3D");
  EXPECT_FALSE(frmD3D->Rendering);
}

TEST_F(MessageLoop, FramesFollowEachOtherUntilEscape) {
  RunWith([&](int turn) {
    if (turn == 0) backend->Push(vcl::WindowEventKind::FocusGained);
    if (turn == 100) backend->Push(vcl::WindowEventKind::KeyDown, VK_ESCAPE);
  });
  EXPECT_EQ(runtime.Count("Present"), 99);  // one frame per turn once active, never a wait
  EXPECT_EQ(backend->Waits(), 0);
  // A search with rfind from position 0 can match only at the start, so this tests the prefix and
  // leaves the rate open.
  EXPECT_EQ(backend->Caption().rfind("FPS = ", 0), 0u);
  EXPECT_TRUE(backend->Destroyed());
  EXPECT_EQ(runtime.Live(), 0);  // released on destruction
  EXPECT_EQ(runtime.overReleases, 0);
}

TEST_F(MessageLoop, ActivationHappensOnceAndMinimisePauses) {
  int presentsAtMinimise = 0;
  RunWith([&](int turn) {
    switch (turn) {
      case 0:
        backend->Push(vcl::WindowEventKind::Shown);
        backend->Push(vcl::WindowEventKind::FocusGained);
        break;
      case 10:
        backend->Push(vcl::WindowEventKind::Minimized);
        presentsAtMinimise = runtime.Count("Present");
        break;
      case 20:
        EXPECT_EQ(runtime.Count("Present"), presentsAtMinimise);
        // A focus change after a dismissed box or a restore does not activate again.
        backend->Push(vcl::WindowEventKind::FocusGained);
        break;
      case 25:
        EXPECT_EQ(runtime.Count("Present"), presentsAtMinimise);
        backend->Push(vcl::WindowEventKind::Restored);
        break;
      case 30:
        backend->Push(vcl::WindowEventKind::CloseRequested);
        break;
    }
  });
  // Turn 0 only activates and turns 1 to 9 draw one frame each; turn 10 pushes an event instead of
  // drawing.
  EXPECT_EQ(presentsAtMinimise, 9);
  EXPECT_EQ(runtime.Count("Present"), 9 + 4);  // turns 26 to 29
}

TEST_F(MessageLoop, EscapeClosesWhileMinimised) {
  RunWith([&](int turn) {
    if (turn == 0) backend->Push(vcl::WindowEventKind::FocusGained);
    if (turn == 3) backend->Push(vcl::WindowEventKind::Minimized);
    if (turn == 6) backend->Push(vcl::WindowEventKind::KeyDown, VK_ESCAPE);
    ASSERT_LT(turn, 50) << "the loop did not end";
  });
  EXPECT_TRUE(backend->Destroyed());
}

TEST_F(MessageLoop, RestoreWithoutMinimiseIsNoApplicationRestore) {
  RunWith([&](int turn) {
    if (turn == 0) backend->Push(vcl::WindowEventKind::FocusGained);
    if (turn == 2) {
      frmD3D->Rendering = false;  // as after a failure: only a real restore turns it on
      backend->Push(vcl::WindowEventKind::Restored);
    }
    if (turn == 5) backend->Push(vcl::WindowEventKind::CloseRequested);
  });
  // Turn 1 drew the only frame; had the event counted as a restore, turns 3 and 4 would have drawn
  // two more.
  EXPECT_EQ(runtime.Count("Present"), 1);
}

TEST(FormatFloat, FixedTwoDecimalsInSixCharacters) {
  // The width is a minimum: 60.00 is padded by one space, while 12345.678 rounds to the eight
  // characters 12345.68 and is not cut.
  EXPECT_EQ(vcl::FormatFloat("%6.2f", 60.0L), " 60.00");
  EXPECT_EQ(vcl::FormatFloat("%6.2f", 312.5L), "312.50");
  EXPECT_EQ(vcl::FormatFloat("%6.2f", 0.0L), "  0.00");
  EXPECT_EQ(vcl::FormatFloat("%6.2f", 12345.678L), "12345.68");
  EXPECT_EQ(vcl::FormatFloat("%6.2f", -2.5L), " -2.50");
}

}  // namespace
