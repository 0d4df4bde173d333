#pragma once

namespace canvas {

// Angle conversions for the tools. Both multiply first and divide second, so
// radians(180) is exactly pi and degrees(pi) exactly 180.
class Conversions {
  public:
    static double radians(double degrees);
    static double degrees(double radians);

    Conversions() = delete;
};

} // namespace canvas
