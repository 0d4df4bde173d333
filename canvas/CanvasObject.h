#pragma once

#include "platform/display/Sprite.h"

#include <cstdint>
#include <memory>

namespace canvas {

// The base of every object that lives on a canvas's object layer, apart from the
// painting: a sprite with two independent flags, selected and in edit mode.
// Entering and leaving edit mode is reported from the object itself with a
// CanvasObjectEvent ("enterEdit" / "exitEdit") that does not bubble, so listeners
// above it hear it only in the capture phase. Subclasses give the flags a look.
class CanvasObject : public platform::Sprite {
  public:
    static constexpr uint32_t SELECTED_COLOR = 0xFF0000;
    static constexpr uint32_t EDIT_COLOR = 0xFFCC00;

    static std::shared_ptr<CanvasObject> create() { return std::make_shared<CanvasObject>(); }

    CanvasObject() = default;

    // Stores the flag; nothing else.
    bool selected() const { return _selected; }
    virtual void setSelected(bool value) { _selected = value; }

    // A change dispatches "enterEdit" or "exitEdit" before the flag is stored, so
    // its listeners still read the old value; the same value dispatches nothing.
    bool editing() const { return _editing; }
    virtual void setEditing(bool value);

  protected:
    bool _selected = false;
    bool _editing = false;
};

} // namespace canvas
