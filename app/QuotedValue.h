#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// A value the user gave, in double quotes for a one-line message: control
// characters are shown escaped ("\n", "\t", "\x1b"), so the message stays one
// line and cannot steer the terminal, and a value longer than shown characters
// is cut there, with its length given after it.
std::string quotedValue(std::string_view value, size_t shown = 40);

} // namespace app
