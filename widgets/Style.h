#pragma once

#include <cstdint>
#include <string>

namespace widgets {

// The colours (0xRRGGBB) and font settings every widget reads. They are
// process-wide and any code may change them; a widget reads them when it paints
// (back and face colours), when it makes a shadow, or when it builds its text
// field (text colours and font), so a change shows only from those moments on.
class Style {
  public:
    static constexpr const char* DARK = "dark";
    static constexpr const char* LIGHT = "light";

    static inline uint32_t TEXT_BACKGROUND = 0xFFFFFF;
    static inline uint32_t BACKGROUND = 0xCCCCCC;
    static inline uint32_t BUTTON_FACE = 0xFFFFFF;
    static inline uint32_t BUTTON_DOWN = 0xEEEEEE;
    static inline uint32_t INPUT_TEXT = 0x333333;
    static inline uint32_t LABEL_TEXT = 0x666666;
    static inline uint32_t DROPSHADOW = 0x000000;
    static inline uint32_t PANEL = 0xF3F3F3;
    static inline uint32_t PROGRESS_BAR = 0xFFFFFF;
    static inline uint32_t LIST_DEFAULT = 0xFFFFFF;
    static inline uint32_t LIST_ALTERNATE = 0xF3F3F3;
    static inline uint32_t LIST_SELECTED = 0xCCCCCC;
    static inline uint32_t LIST_ROLLOVER = 0xDDDDDD;

    static inline bool embedFonts = true;
    static inline std::string fontName = "Pixel Seven";
    static inline double fontSize = 8;

    // Writes the dark palette for exactly "dark" and the light one (the initial
    // values) for anything else, other case and the empty string included.
    // DROPSHADOW and the font settings are never touched.
    static void setStyle(const std::string& style);

    Style() = delete;
};

} // namespace widgets
