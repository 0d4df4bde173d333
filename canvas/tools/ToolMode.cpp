/*
 * Checks by exact, case-sensitive comparison whether an optional string names one of the two tool
 * modes.
 */
#include "canvas/tools/ToolMode.h"

namespace canvas {

bool ToolMode::validMode(const std::optional<std::string>& value) {
    if (!value)
        return false;
    for (const std::string* candidate : {&NORMAL, &ERASE}) {
        if (*value == *candidate)
            return true;
    }
    return false;
}

} // namespace canvas
