/*
 * Names the numeric key codes that KeyboardEvent carries in keyCode; the editing keys among them
 * are the same codes TextInputTarget lists for keyInput.
 */
#pragma once

#include <cstdint>

namespace platform {

// Key codes of KeyboardEvent.keyCode, as the runtime numbers them.
struct Keyboard {
    // Kept as plain uint32_t constants in a struct, so they compare directly with keyCode() with
    // no conversion.
    static constexpr uint32_t BACKSPACE = 8;
    static constexpr uint32_t TAB = 9;
    static constexpr uint32_t ENTER = 13;
    static constexpr uint32_t SHIFT = 16;
    static constexpr uint32_t CONTROL = 17;
    static constexpr uint32_t ESCAPE = 27;
    static constexpr uint32_t SPACE = 32;
    static constexpr uint32_t END = 35;
    static constexpr uint32_t HOME = 36;
    static constexpr uint32_t LEFT = 37;
    static constexpr uint32_t UP = 38;
    static constexpr uint32_t RIGHT = 39;
    static constexpr uint32_t DOWN = 40;
    static constexpr uint32_t DELETE = 46;
};

} // namespace platform
