#pragma once

#include "platform/display/MovieClip.h"

#include <memory>

namespace app {

// The movie's colouring page 5: a boy with heart-shaped balloons and a girl, drawn on a notepad sheet whose
// inside is transparent. Every instance is a fresh copy of the symbol's content.
class simbolo5 : public platform::MovieClip {
  public:
    simbolo5();
    static std::shared_ptr<simbolo5> create() { return std::make_shared<simbolo5>(); }
};

} // namespace app
