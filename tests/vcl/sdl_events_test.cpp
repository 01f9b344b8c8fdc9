/*
 * Checks how SDL input turns into the program's own key codes, shift bits and window events. Free
 * functions are tested on single values, while event sequences go through a translator bound to
 * one window. The small builders zero an SDL event and fill in just the fields a case needs. Kinds
 * then feeds a list to one new translator, so an event's result may depend on earlier events in
 * its list but not on another test.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/vcl/sdl_event_translator.h"
#include "platform/vcl/sdl_key_codes.h"

namespace {

using vcl::WindowEventKind;

struct KeyCase {
  SDL_Keycode key;
  WORD code;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase; otherwise a failure prints the raw bytes of the case.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << "key " << c.key << " -> " << c.code;
}

class VirtualKeyCodeTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyCodeTest, MapsToPlatformCode) {
  EXPECT_EQ(vcl::VirtualKeyCode(GetParam().key), GetParam().code);
}

// SDL's letter keycodes are lowercase, so SDLK_a (97) has to become 'A' (65). F13 and keypad 0
// check the places where SDL's numbering does not run on as the expected codes do: F12 to F13 is
// 123 to 124, and keypad 0 comes before 9, as 96 to 105. A key without a code gives 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeyCodeTest,
    ::testing::Values(KeyCase{SDLK_ESCAPE, 27}, KeyCase{SDLK_RETURN, 13}, KeyCase{SDLK_SPACE, 32},
                      KeyCase{SDLK_a, 'A'}, KeyCase{SDLK_z, 'Z'}, KeyCase{SDLK_0, '0'},
                      KeyCase{SDLK_9, '9'}, KeyCase{SDLK_LEFT, 37}, KeyCase{SDLK_UP, 38},
                      KeyCase{SDLK_RIGHT, 39}, KeyCase{SDLK_DOWN, 40}, KeyCase{SDLK_F1, 112},
                      KeyCase{SDLK_F12, 123}, KeyCase{SDLK_F13, 124}, KeyCase{SDLK_KP_0, 96},
                      KeyCase{SDLK_KP_9, 105}, KeyCase{SDLK_LSHIFT, 16}, KeyCase{SDLK_RCTRL, 17},
                      KeyCase{SDLK_UNKNOWN, 0}, KeyCase{SDLK_AUDIOPLAY, 0}));

TEST(ShiftStateTest, EitherSideSetsTheBit) {
  EXPECT_EQ(vcl::ShiftState(KMOD_NONE), 0u);
  EXPECT_EQ(vcl::ShiftState(KMOD_RSHIFT), unsigned{vcl::ssShift});
  EXPECT_EQ(vcl::ShiftState(KMOD_LALT), unsigned{vcl::ssAlt});
  EXPECT_EQ(vcl::ShiftState(KMOD_RCTRL | KMOD_LSHIFT), unsigned{vcl::ssCtrl | vcl::ssShift});
  // Lock keys add no bit, so a shortcut compares equal whether or not Num Lock or Caps Lock is on.
  EXPECT_EQ(vcl::ShiftState(KMOD_NUM | KMOD_CAPS), 0u);
}

// Must not be 0: a zeroed event has window 0, which the translator treats as no window for keys.
constexpr Uint32 kWindow = 7;

SDL_Event WindowEvent(SDL_WindowEventID id, Uint32 window = kWindow) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = window;
  event.window.event = static_cast<Uint8>(id);
  return event;
}

SDL_Event KeyDown(SDL_Keycode key, Uint16 modifiers, Uint32 window = kWindow) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = window;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  return event;
}

// The window id stays 0 here, so a type used with this builder is judged without belonging to
// kWindow.
SDL_Event OfType(SDL_EventType type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

// The kinds a sequence of SDL events turns into, in order.
std::vector<WindowEventKind> Kinds(const std::vector<SDL_Event>& events) {
  // One translator serves the whole list because it remembers whether the window was shown or
  // minimised.
  vcl::SdlEventTranslator translator(kWindow);
  std::vector<WindowEventKind> kinds;
  for (const SDL_Event& event : events) {
    // An event that translates to nothing leaves no gap, so an expected list can be shorter than
    // its input.
    if (auto translated = translator.Translate(event)) kinds.push_back(translated->kind);
  }
  return kinds;
}

using Kinds_ = std::vector<WindowEventKind>;

TEST(SdlEventTranslatorTest, ShownOnlyTheFirstTime) {
  EXPECT_EQ(Kinds({WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowEvent(SDL_WINDOWEVENT_EXPOSED),
                   WindowEvent(SDL_WINDOWEVENT_SHOWN)}),
            Kinds_{WindowEventKind::Shown});
  // EXPOSED followed by SHOWN also gives a single Shown, so the two must share one "already shown"
  // state.
  EXPECT_EQ(Kinds({WindowEvent(SDL_WINDOWEVENT_EXPOSED), WindowEvent(SDL_WINDOWEVENT_SHOWN)}),
            Kinds_{WindowEventKind::Shown});
}

// X11 reports an unmap as HIDDEN then MINIMIZED and the map back as SHOWN then RESTORED.
TEST(SdlEventTranslatorTest, UnmapAndMapAreOneMinimiseAndOneRestore) {
  // The expected list has its own parentheses because the preprocessor splits macro arguments at
  // commas inside braces.
  EXPECT_EQ(
      Kinds({WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowEvent(SDL_WINDOWEVENT_HIDDEN),
             WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_SHOWN),
             WindowEvent(SDL_WINDOWEVENT_RESTORED)}),
      (Kinds_{WindowEventKind::Shown, WindowEventKind::Minimized, WindowEventKind::Restored}));
}

TEST(SdlEventTranslatorTest, RestoreWithoutMinimiseIsNoApplicationRestore) {
  // SDL sends RESTORED after a maximise too, so it counts as Restored only when a minimise came
  // before it.
  EXPECT_EQ(Kinds({WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowEvent(SDL_WINDOWEVENT_MAXIMIZED),
                   WindowEvent(SDL_WINDOWEVENT_RESTORED)}),
            Kinds_{WindowEventKind::Shown});
  // Hidden before ever being shown is the window's initial state, not a minimise.
  EXPECT_EQ(Kinds({WindowEvent(SDL_WINDOWEVENT_HIDDEN), WindowEvent(SDL_WINDOWEVENT_SHOWN)}),
            Kinds_{WindowEventKind::Shown});
}

TEST(SdlEventTranslatorTest, MinimiseRestoreCanRepeat) {
  // The second MINIMIZED in a row yields nothing, so six events give five kinds.
  EXPECT_EQ(Kinds({WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
                   WindowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
                   WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED)}),
            (Kinds_{WindowEventKind::Shown, WindowEventKind::Minimized, WindowEventKind::Restored,
                    WindowEventKind::Minimized, WindowEventKind::Restored}));
}

TEST(SdlEventTranslatorTest, FocusCloseAndSize) {
  // Focus gains are not merged, and a window close and SDL_QUIT each give their own
  // CloseRequested.
  EXPECT_EQ(Kinds({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                   WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_CLOSE),
                   OfType(SDL_QUIT), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)}),
            (Kinds_{WindowEventKind::FocusGained, WindowEventKind::FocusGained,
                    WindowEventKind::CloseRequested, WindowEventKind::CloseRequested,
                    WindowEventKind::Resized}));
}

TEST(SdlEventTranslatorTest, DropsUnknownEventsAndOtherWindows) {
  // SDL sends SIZE_CHANGED for every size change and RESIZED in addition for outside ones, so
  // translating both would report one change twice. The last two events would translate for window
  // 7 and are dropped just for their window id, 8.
  EXPECT_EQ(Kinds({OfType(SDL_MOUSEMOTION), OfType(SDL_KEYUP), OfType(SDL_TEXTINPUT),
                   WindowEvent(SDL_WINDOWEVENT_RESIZED), WindowEvent(SDL_WINDOWEVENT_MOVED),
                   WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_ENTER),
                   WindowEvent(SDL_WINDOWEVENT_CLOSE, kWindow + 1),
                   KeyDown(SDLK_ESCAPE, KMOD_NONE, kWindow + 1)}),
            Kinds_{});
}

TEST(SdlEventTranslatorTest, KeyDownCarriesCodeAndShift) {
  vcl::SdlEventTranslator translator(kWindow);
  const auto escape = translator.Translate(KeyDown(SDLK_ESCAPE, KMOD_LSHIFT | KMOD_RCTRL));
  // Has to be an ASSERT: the lines below dereference the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(escape.has_value());
  EXPECT_EQ(escape->kind, WindowEventKind::KeyDown);
  EXPECT_EQ(escape->key, VK_ESCAPE);
  EXPECT_EQ(escape->shift, unsigned{vcl::ssShift | vcl::ssCtrl});
}

// For a while after a focus change (a message box closing) SDL gives keys no window; they came to
// the one window there is.
TEST(SdlEventTranslatorTest, KeysOfNoWindowAreTheWindowsOwn) {
  // Window 0 is accepted and window 8 is not, so two presses give one KeyDown.
  EXPECT_EQ(
      Kinds({KeyDown(SDLK_ESCAPE, KMOD_NONE, 0), KeyDown(SDLK_ESCAPE, KMOD_NONE, kWindow + 1)}),
      Kinds_{WindowEventKind::KeyDown});
}

}  // namespace
