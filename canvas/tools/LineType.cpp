/*
 * Checks by exact, case-sensitive comparison whether an optional string names one of the three
 * line styles.
 */
#include "canvas/tools/LineType.h"

namespace canvas {

bool LineType::validType(const std::optional<std::string>& value) {
    if (!value)
        return false;
    for (const std::string* candidate : {&SOLID, &DASHED, &DOTTED}) {
        if (*value == *candidate)
            return true;
    }
    return false;
}

} // namespace canvas
