/*
 * Rewrites Style's palette fields in place, the same twelve colours in either branch, so the
 * outcome never depends on which palette was set before.
 */
#include "widgets/Style.h"

namespace widgets {

void Style::setStyle(const std::string& style) {
    // A std::string is compared with the C string DARK by content, so LIGHT needs no test of its
    // own and simply takes the else branch.
    if (style == DARK) {
        TEXT_BACKGROUND = 0x555555;
        BACKGROUND = 0x444444;
        BUTTON_FACE = 0x666666;
        BUTTON_DOWN = 0x222222;
        INPUT_TEXT = 0xBBBBBB;
        LABEL_TEXT = 0xCCCCCC;
        PANEL = 0x666666;
        PROGRESS_BAR = 0x666666;
        LIST_DEFAULT = 0x444444;
        LIST_ALTERNATE = 0x393939;
        LIST_SELECTED = 0x666666;
        LIST_ROLLOVER = 0x777777;
    } else {
        TEXT_BACKGROUND = 0xFFFFFF;
        BACKGROUND = 0xCCCCCC;
        BUTTON_FACE = 0xFFFFFF;
        BUTTON_DOWN = 0xEEEEEE;
        INPUT_TEXT = 0x333333;
        LABEL_TEXT = 0x666666;
        PANEL = 0xF3F3F3;
        PROGRESS_BAR = 0xFFFFFF;
        LIST_DEFAULT = 0xFFFFFF;
        LIST_ALTERNATE = 0xF3F3F3;
        LIST_SELECTED = 0xCCCCCC;
        LIST_ROLLOVER = 0xDDDDDD;
    }
}

} // namespace widgets
