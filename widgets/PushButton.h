#pragma once

#include "platform/events/EventListener.h"
#include "widgets/Component.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class MouseEvent;
}

namespace widgets {

class Label;

// A clickable button, 100 x 20 by default: a back in Style::BACKGROUND with a
// sunken edge, a face 2 pixels smaller raised by a shadow, and a centred caption
// cut to the width minus 4 when it does not fit. A press shows the pressed look
// (Style::BUTTON_DOWN, sunken) until the release, wherever that happens; the
// platform's click event reports a press and release on the button. As a toggle
// the button stays down while selected.
class PushButton : public Component {
  public:
    explicit PushButton(Passkey);
    ~PushButton() override;

    // parent may be null; a non-empty clickHandler is registered for
    // MouseEvent::CLICK on the button. The caption paints the button at once.
    static std::shared_ptr<PushButton> create(platform::DisplayObjectContainer* parent = nullptr,
                                              double x = 0, double y = 0,
                                              std::optional<std::string> label = std::string(),
                                              platform::EventListener clickHandler = {});

    void draw() override;

    // The caption as given; a null caption shows as an empty label. The setter
    // repaints the whole button at once.
    virtual const std::optional<std::string>& label() const { return _labelText; }
    virtual void setLabel(std::optional<std::string> value);
    // Only a toggle can be selected: setting true on a plain button stores false.
    // The face shows the state at once.
    virtual bool selected() const { return _selected; }
    virtual void setSelected(bool value);
    virtual bool toggle() const { return _toggle; }
    virtual void setToggle(bool value) { _toggle = value; }

  protected:
    void init() override;
    void addChildren() override;
    virtual void drawFace();
    virtual void onMouseOver(platform::MouseEvent& event);
    virtual void onMouseOut(platform::MouseEvent& event);
    virtual void onMouseGoDown(platform::MouseEvent& event);
    virtual void onMouseGoUp(platform::MouseEvent& event);

    std::shared_ptr<platform::Sprite> _back;
    std::shared_ptr<platform::Sprite> _face;
    std::shared_ptr<Label> _label;
    std::optional<std::string> _labelText = std::string();
    bool _over = false;
    bool _down = false;
    bool _selected = false;
    bool _toggle = false;
};

} // namespace widgets
