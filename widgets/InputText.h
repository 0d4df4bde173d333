#pragma once

#include "platform/events/EventListener.h"
#include "widgets/Component.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class TextField;
}

namespace widgets {

// A one-line text entry, 100 x 16 by default: an editable field in the widget
// font and Style::INPUT_TEXT on a sunken Style::BACKGROUND back. Every edit the
// user makes is reported as exactly one Event::CHANGE from the component, with
// text() already holding the edited text; text set from code reports nothing.
class InputText : public Component {
  public:
    explicit InputText(Passkey, std::string text);
    ~InputText() override;

    // parent may be null; a non-empty changeHandler is registered for
    // Event::CHANGE on the component.
    static std::shared_ptr<InputText> create(platform::DisplayObjectContainer* parent = nullptr, double x = 0,
                                             double y = 0, const std::string& text = "",
                                             platform::EventListener changeHandler = {});

    void draw() override;
    // Also takes the field out of (or puts it back into) the Tab order.
    void setEnabled(bool value) override;

    // The stored text; the setter schedules a repaint, and the field shows the
    // new text from that repaint on. Dispatches nothing.
    virtual const std::string& text() const { return _text; }
    virtual void setText(const std::string& value);
    virtual std::shared_ptr<platform::TextField> textField() const { return _tf; }
    // The field's own limits on what the user types (not on text set from code);
    // they act at once. See platform::TextRestriction for the pattern.
    virtual std::optional<std::string> restrict() const;
    virtual void setRestrict(std::optional<std::string> value);
    virtual int32_t maxChars() const;
    virtual void setMaxChars(int32_t value);
    // Masks the text from the next repaint on.
    virtual bool password() const { return _password; }
    virtual void setPassword(bool value);

  protected:
    void init() override;
    void addChildren() override;
    // Hears the field's own "change" and passes it on as the component's.
    virtual void onChange(const std::shared_ptr<platform::Event>& event);

    std::shared_ptr<platform::Sprite> _back;
    bool _password = false;
    std::string _text;
    std::shared_ptr<platform::TextField> _tf;
};

} // namespace widgets
