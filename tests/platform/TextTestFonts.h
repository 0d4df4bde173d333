#pragma once

#include "platform/text/Font.h"

#include <string>

// Fonts the text tests measure with: the system's DejaVu faces, registered
// under names of their own so the tests never depend on what else is registered.
namespace text_test {

inline const char* const MONO = "Test Mono";
inline const char* const SANS = "Test Sans";

inline void registerTestFonts() {
    static bool done = [] {
        const std::string dir = "/usr/share/fonts/truetype/dejavu/";
        platform::Font::registerFont(
            platform::Font::createFromFile(dir + "DejaVuSansMono.ttf", platform::FontType::EMBEDDED, MONO));
        platform::Font::registerFont(
            platform::Font::createFromFile(dir + "DejaVuSans.ttf", platform::FontType::EMBEDDED, SANS));
        platform::Font::registerFont(
            platform::Font::createFromFile(dir + "DejaVuSans-Bold.ttf", platform::FontType::EMBEDDED, SANS));
        return true;
    }();
    (void)done;
}

} // namespace text_test
