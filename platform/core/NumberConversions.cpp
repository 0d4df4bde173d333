#include "platform/core/NumberConversions.h"

#include <cmath>

namespace platform {

uint32_t toUint32(double value) {
    if (!std::isfinite(value))
        return 0;
    double truncated = std::trunc(value);
    // fmod keeps the sign of the dividend; fold negatives into [0, 2^32).
    double wrapped = std::fmod(truncated, 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<uint32_t>(wrapped);
}

int32_t toInt32(double value) {
    // Two's complement reinterpretation of the wrapped value is well defined since C++20.
    return static_cast<int32_t>(toUint32(value));
}

double roundHalfUp(double value) {
    return std::floor(value + 0.5);
}

} // namespace platform
