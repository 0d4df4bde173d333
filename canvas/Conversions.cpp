/*
 * Converts angles between degrees and radians with the standard library's pi; both functions are
 * stateless.
 */
#include "canvas/Conversions.h"

#include <numbers>

namespace canvas {

double Conversions::radians(double degrees) {
    return std::numbers::pi * degrees / 180;
}

double Conversions::degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

} // namespace canvas
