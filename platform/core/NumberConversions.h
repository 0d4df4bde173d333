#pragma once

#include <cstdint>

namespace platform {

// The runtime's Number -> int conversion: truncation toward zero, NaN and the
// infinities give 0, values beyond the 32-bit range wrap modulo 2^32. The brush,
// the line tool and the JPEG encoder all convert through this one function.
int32_t toInt32(double value);

// The same conversion read as an unsigned 32-bit value (Number -> uint).
uint32_t toUint32(double value);

// Rounding to the nearest integer as the libraries use it: floor(v + 0.5), so
// halves go upward (2.5 gives 3, -2.5 gives -2).
double roundHalfUp(double value);

} // namespace platform
