#pragma once

#include "platform/display/MovieClip.h"

#include <memory>

namespace app {

// The movie's colouring page 2: a party with bunting, balloons, presents and an elephant on a tricycle, drawn
// on a notepad sheet whose inside is transparent. Every instance is a fresh copy of the symbol's content.
class simbolo2 : public platform::MovieClip {
  public:
    simbolo2();
    static std::shared_ptr<simbolo2> create() { return std::make_shared<simbolo2>(); }
};

} // namespace app
