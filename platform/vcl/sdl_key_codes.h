// Keyboard events in the framework's terms: virtual key codes and shift-state bits.
#pragma once

#include <SDL_keyboard.h>

#include "platform/win32/win32_types.h"

namespace vcl {

// The virtual key code of a key (Escape 27, Return 13, letters 'A'..'Z', F1 112, ...);
// 0 for keys without one.
WORD VirtualKeyCode(SDL_Keycode key);

// The framework's ShiftBits for SDL's modifier state.
unsigned ShiftState(Uint16 modifiers);

}  // namespace vcl
