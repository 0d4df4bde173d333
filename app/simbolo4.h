#pragma once

#include "platform/display/MovieClip.h"

#include <memory>

namespace app {

// The movie's colouring page 4: a cake house with lollipops and sweets, drawn on a notepad sheet whose inside
// is transparent. Every instance is a fresh copy of the symbol's content.
class simbolo4 : public platform::MovieClip {
  public:
    simbolo4();
    static std::shared_ptr<simbolo4> create() { return std::make_shared<simbolo4>(); }
};

} // namespace app
