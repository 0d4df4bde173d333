#pragma once

#include "platform/display/MovieClip.h"

#include <memory>

namespace app {

// The movie's red disc, 25 pixels across, its bounding square from (0, 0) to (25, 25). Every instance is a
// fresh copy of the symbol's content.
class circulo : public platform::MovieClip {
  public:
    circulo();
    static std::shared_ptr<circulo> create() { return std::make_shared<circulo>(); }
};

} // namespace app
