#pragma once

#include <cstdint>

namespace jpeg {

// One code of the entropy coder: `len` bits, right-aligned in `val`. The bit at
// position len - 1 is sent first. A default BitString (len 0) sends nothing; it
// marks a symbol that has no code in a table.
struct BitString {
    int32_t len = 0;
    int32_t val = 0;
};

} // namespace jpeg
