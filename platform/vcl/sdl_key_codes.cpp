/*
 * Translates SDL key symbols and modifier bits into the framework's codes, keeping no state
 * between calls. VirtualKeyCode tries the contiguous runs first and then the single keys, so a key
 * found in neither gives 0.
 */
#include "platform/vcl/sdl_key_codes.h"

#include <optional>

#include "platform/vcl/backend.h"

namespace vcl {
namespace {

// Keys whose codes follow a run: letters and digits are their upper-case ASCII, function and
// keypad keys count up from their first one.
std::optional<WORD> RunCode(SDL_Keycode key) {
  // SDL names letter keys by their lower-case character, so the C key gives 'A' + 2 = 67.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WORD>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WORD>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<WORD>(112 + (key - SDLK_F1));
  // SDL's F13 does not follow its F12, hence a second run, though the results join up: F12 gives
  // 123 and F13 gives 124.
  if (key >= SDLK_F13 && key <= SDLK_F24) return static_cast<WORD>(124 + (key - SDLK_F13));
  // SDL places keypad 0 after keypad 9, so it cannot join this run and SingleCode handles it;
  // keypad 5 gives 97 + 4 = 101.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<WORD>(97 + (key - SDLK_KP_1));
  return std::nullopt;
}

WORD SingleCode(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    // Left and right modifier keys share one code, so a key handler cannot tell the sides apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    case SDLK_PAUSE:
      return 19;
    case SDLK_CAPSLOCK:
      return 20;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return 32;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_PRINTSCREEN:
      return 44;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;
    case SDLK_KP_0:
      return 96;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    case SDLK_NUMLOCKCLEAR:
      return 144;
    case SDLK_SCROLLLOCK:
      return 145;
    default:
      return 0;
  }
}

}  // namespace

WORD VirtualKeyCode(SDL_Keycode key) {
  if (const std::optional<WORD> code = RunCode(key)) return *code;
  return SingleCode(key);
}

unsigned ShiftState(Uint16 modifiers) {
  unsigned shift = 0;
  // Each KMOD mask covers the left and right key, so either one sets the bit, and modifiers held
  // together combine.
  if (modifiers & KMOD_SHIFT) shift |= ssShift;
  if (modifiers & KMOD_ALT) shift |= ssAlt;
  if (modifiers & KMOD_CTRL) shift |= ssCtrl;
  return shift;
}

}  // namespace vcl
