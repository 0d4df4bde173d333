/*
 * Checks by exact, case-sensitive comparison whether an optional string names one of the four
 * shapes.
 */
#include "canvas/tools/ShapeType.h"

namespace canvas {

bool ShapeType::validType(const std::optional<std::string>& value) {
    if (!value)
        return false;
    for (const std::string* candidate : {&RECTANGLE, &SQUARE, &OVAL, &CIRCLE}) {
        if (*value == *candidate)
            return true;
    }
    return false;
}

} // namespace canvas
