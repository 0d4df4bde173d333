#pragma once

#include "platform/display/MovieClip.h"

#include <memory>

namespace app {

// The movie's colouring page 1: a duckling with other small figures, waves and a signpost, drawn on a notepad
// sheet whose inside is transparent. Every instance is a fresh copy of the symbol's content.
class simbolo1 : public platform::MovieClip {
  public:
    simbolo1();
    static std::shared_ptr<simbolo1> create() { return std::make_shared<simbolo1>(); }
};

} // namespace app
