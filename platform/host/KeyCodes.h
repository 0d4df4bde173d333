#pragma once

#include <cstdint>

namespace platform {

// Translation of SDL keys into the runtime's key codes, the numbers that
// KeyboardEvent.keyCode carries: letters 65..90 whatever the case, digits
// 48..57, keypad digits 96..105, Backspace 8, Tab 9, Enter 13, Shift 16,
// Control 17, Alt 18, Escape 27, Space 32, Page Up/Down 33/34, End 35, Home 36,
// arrows 37..40 (left, up, right, down), Insert 45, Delete 46, F1..F12 112..123
// and the US punctuation keys 186..192 and 219..222.
// sdlKeycode is an SDL_Keycode; keys without a code give 0.
uint32_t keyCodeFromSdl(int32_t sdlKeycode);

// The character a key stands for, as KeyboardEvent.charCode carries it: the
// ASCII code of a printable key (letters upper case with shift), 8, 9, 13, 27
// and 127 for Backspace, Tab, Enter, Escape and Delete, 0 for keys that type
// nothing (arrows, modifiers, function keys).
uint32_t charCodeFromSdl(int32_t sdlKeycode, bool shift);

} // namespace platform
