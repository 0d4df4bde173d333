#pragma once

#include "platform/bitmap/BitmapData.h"

#include <cstdint>
#include <vector>

namespace jpegtest {

// A deliberately plain baseline encoder: one pixel read through getPixel32 at a
// time, one block at a time, scalar doubles, one bit at a time into the output.
// It follows the encoding rules step by step with none of the production
// encoder's scheduling, so comparing the two byte for byte proves the fast paths
// change nothing.
std::vector<uint8_t> referenceEncode(const platform::BitmapData& image, double quality);

} // namespace jpegtest
