#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Raised by the runtime when a caller asks for something impossible (a bitmap of
// zero or enormous size, a child index out of range). Upper layers never raise or
// catch it; the frame loop catches what escapes a listener, logs it and goes on.
class ArgumentError : public std::runtime_error {
  public:
    explicit ArgumentError(const std::string& message) : std::runtime_error(message) {}
};

class RangeError : public std::runtime_error {
  public:
    explicit RangeError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace platform
