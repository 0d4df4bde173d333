#pragma once

#include "platform/display/MovieClip.h"

#include <memory>

namespace app {

// The movie's colouring page 3: a fairy among stars, drawn on a notepad sheet whose inside is transparent.
// Every instance is a fresh copy of the symbol's content.
class simbolo3 : public platform::MovieClip {
  public:
    simbolo3();
    static std::shared_ptr<simbolo3> create() { return std::make_shared<simbolo3>(); }
};

} // namespace app
