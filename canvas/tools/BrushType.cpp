/*
 * Checks a name against the seven brush tip constants by exact string comparison; a null value is
 * rejected before any comparison.
 */
#include "canvas/tools/BrushType.h"

namespace canvas {

bool BrushType::validType(const std::optional<std::string>& value) {
    if (!value)
        return false;
    for (const std::string* candidate :
         {&SQUARE, &ROUND, &HORIZONTAL_LINE, &VERTICAL_LINE, &FORWARD_LINE, &BACKWARD_LINE, &DIAMOND}) {
        if (*value == *candidate)
            return true;
    }
    return false;
}

} // namespace canvas
