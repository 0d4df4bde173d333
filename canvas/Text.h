#pragma once

#include "canvas/CanvasObject.h"

#include <memory>
#include <string>

namespace platform {
class Event;
class FocusEvent;
class MouseEvent;
class TextField;
} // namespace platform

namespace canvas {

class TextSettings;

// The editable text box of the canvas's object layer: an input text field that
// grows with its text, over a frame sprite that shows, through a knocked-out glow,
// an amber outline in edit mode and a red one when selected outside it.
//
// On its first arrival on the stage the box selects itself and enters edit mode
// with the caret under the pointer; a double click enters edit mode again, losing
// the keyboard focus ends it. After leaving the stage it stops reacting to double
// clicks, typing and focus changes, and does not enter edit mode again by itself.
class Text : public CanvasObject {
  public:
    // settings must not be null (asserted); they are held, not copied.
    static std::shared_ptr<Text> create(std::shared_ptr<TextSettings> settings);

    std::shared_ptr<TextSettings> textSetting() const { return _textSettings; }
    // Applies the font, format and colours to the whole text and to new text.
    // Null is ignored.
    void setTextSetting(std::shared_ptr<TextSettings> settings);
    // The text typed so far; "" while nothing has been typed.
    std::string text() const;

    // Shows the selected frame unless the field is in edit mode; false removes every frame.
    void setSelected(bool value) override;
    // Besides the base's event: the field's pointer input, selectability, the
    // frame, and the stage's keyboard focus with the caret (under the pointer when
    // entering edit mode, collapsed to 0 when leaving). Runs also for an unchanged
    // value. Off the stage the focus is left alone.
    void setEditing(bool value) override;

    // The field and the frame sprite, for whoever lays out or inspects the box.
    std::shared_ptr<platform::TextField> textField() const { return _textfield; }
    std::shared_ptr<platform::Sprite> frame() const { return _bg; }

  private:
    // create() makes every box: the box's parts and listeners are built once it is
    // shared-owned, and a box built otherwise would have neither.
    explicit Text(std::shared_ptr<TextSettings> settings);

    enum class Look { None, Selected, Edit };

    void build();
    void init(platform::Event& event);
    void removeEventHandler(platform::Event& event);
    void updateBackground(platform::Event& event);
    void mouseHandler(platform::MouseEvent& event);
    void focusHandler(platform::FocusEvent& event);
    void redrawBackground();
    void applyColours();
    void showLook(Look look);

    std::shared_ptr<platform::TextField> _textfield;
    std::shared_ptr<TextSettings> _textSettings;
    std::shared_ptr<platform::Sprite> _bg;
};

} // namespace canvas
