/*
 * Checks when the SDL backend refuses to run for want of a visible display, and what it then says.
 * Two tables drive the functions that build the reason text, from plain strings instead of the
 * real environment. The last test creates the backend itself in a child process whose display
 * variables are cleared.
 */
#include "platform/vcl/sdl_video_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <ostream>
#include <string>

#include "platform/vcl/backend.h"

namespace {

// The driver in use and the driver setting asked for, which is null when unset and may be a
// comma-separated list.
struct DriverCase {
  const char* current;
  const char* requested;
  bool refused;
};

// Streaming a null char pointer is undefined, so an unset request needs its own text.
void PrintTo(const DriverCase& c, std::ostream* out) {
  *out << c.current << " asked " << (c.requested ? c.requested : "(unset)");
}

class HeadlessFallbackTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(HeadlessFallbackTest, RefusesOnlyUnrequestedHeadlessDrivers) {
  // An empty reason means the driver is accepted. The display is fixed at :7 with no Wayland
  // display, which is why a refusal has to name DISPLAY=:7.
  const std::string reason =
      vcl::HeadlessFallbackReason(GetParam().current, GetParam().requested, ":7", nullptr);
  EXPECT_EQ(!reason.empty(), GetParam().refused) << reason;
  if (GetParam().refused) {
    EXPECT_NE(reason.find("DISPLAY=:7 does not answer"), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << "a one-line reason";
  }
}

// A headless driver passes only if the request names that very driver as a whole list item,
// ignoring case and surrounding blanks: "x11, dummy " allows dummy, but "offscreenx" does not
// allow offscreen, nor does asking for offscreen allow dummy. A visible driver passes whatever was
// asked.
INSTANTIATE_TEST_SUITE_P(
    Drivers, HeadlessFallbackTest,
    ::testing::Values(DriverCase{"x11", nullptr, false}, DriverCase{"wayland", "", false},
                      DriverCase{"x11", "offscreen", false}, DriverCase{"offscreen", nullptr, true},
                      DriverCase{"offscreen", "", true}, DriverCase{"offscreen", "x11", true},
                      DriverCase{"dummy", "offscreen", true},
                      DriverCase{"offscreen", "offscreenx", true},
                      DriverCase{"evdev", nullptr, true},
                      DriverCase{"offscreen", "offscreen", false},
                      DriverCase{"offscreen", "OffScreen", false},
                      DriverCase{"offscreen", "x11,offscreen", false},
                      DriverCase{"dummy", "x11, dummy ", false}));

// Null and empty both count as unset; the last field is text the reason must contain.
struct DisplayCase {
  const char* display;
  const char* waylandDisplay;
  const char* named;
};

void PrintTo(const DisplayCase& c, std::ostream* out) {
  *out << (c.display ? c.display : "(unset)") << " / "
       << (c.waylandDisplay ? c.waylandDisplay : "(unset)");
}

class NoDisplayReasonTest : public ::testing::TestWithParam<DisplayCase> {};

// The display that failed is named as it was given; a headless driver is never advised, since
// the program would then run on where nobody sees it.
TEST_P(NoDisplayReasonTest, NamesTheDisplayThatFailed) {
  const std::string reason = vcl::NoDisplayReason(GetParam().display, GetParam().waylandDisplay);
  EXPECT_NE(reason.find(GetParam().named), std::string::npos) << reason;
  EXPECT_EQ(reason.find("offscreen"), std::string::npos) << reason;
  EXPECT_EQ(reason.find("SDL_VIDEODRIVER"), std::string::npos) << reason;
  EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, NoDisplayReasonTest,
    ::testing::Values(
        DisplayCase{nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        DisplayCase{"", "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        DisplayCase{":7999", nullptr, "DISPLAY=:7999 does not answer"},
        DisplayCase{"host:3.1", "", "DISPLAY=host:3.1 does not answer"},
        DisplayCase{nullptr, "wayland-9", "WAYLAND_DISPLAY=wayland-9 does not answer"},
        DisplayCase{":5", "wayland-9",
                    "DISPLAY=:5 does not answer, nor does WAYLAND_DISPLAY=wayland-9"}),
    [](const auto& param) {
      // GoogleTest accepts only letters, digits and underscores in these names and requires them
      // to be unique. Punctuation is dropped, so "host:3.1" with "" becomes
      // Displayhost31WaylandEmpty; two rows that differ only in punctuation would clash.
      const auto name = [](const char* value) {
        if (!value) return std::string("Unset");
        if (!*value) return std::string("Empty");
        std::string kept;
        // The cast is needed because isalnum is undefined for a negative char.
        for (const char c : std::string(value))
          if (std::isalnum(static_cast<unsigned char>(c))) kept += c;
        return kept;
      };
      return "Display" + name(param.param.display) + "Wayland" + name(param.param.waylandDisplay);
    });

// SDL reads its driver setting once per start, so the check runs in a fresh child process with
// no display anywhere and no driver asked for.
TEST(SdlBackendCreation, RefusesWhenOnlyAHeadlessDriverIsLeft) {
  // This style runs the test binary again for the child instead of only forking, so SDL state from
  // earlier tests is not carried over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 only if creation failed and left an error. The bracket printed before
  // the error lets the pattern check how the message begins.
  EXPECT_EXIT(
      {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::string error;
        const bool created = vcl::CreateSdlBackend(error) != nullptr;
        std::fprintf(stderr, "[%s]\n", error.c_str());
        std::_Exit(created || error.empty() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "\\[no display could be opened");
}

}  // namespace
