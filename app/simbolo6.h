#pragma once

#include "platform/display/MovieClip.h"

#include <memory>

namespace app {

// The movie's the empty sheet, drawn on a notepad sheet whose inside is transparent. Every instance is a
// fresh copy of the symbol's content.
class simbolo6 : public platform::MovieClip {
  public:
    simbolo6();
    static std::shared_ptr<simbolo6> create() { return std::make_shared<simbolo6>(); }
};

} // namespace app
