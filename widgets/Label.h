#pragma once

#include "widgets/Component.h"

#include <memory>
#include <string>

namespace platform {
class TextField;
}

namespace widgets {

// One line of text in the widget font and Style::LABEL_TEXT, not interactive.
// With autoSize (the default) its width follows the text at every repaint and
// each such repaint dispatches Event::RESIZE; without, the text is cut to the
// width. Its height is 18 pixels: a height set from outside lasts only until the
// next repaint.
class Label : public Component {
  public:
    explicit Label(Passkey, std::string text);
    ~Label() override;

    // parent may be null.
    static std::shared_ptr<Label> create(platform::DisplayObjectContainer* parent = nullptr, double x = 0,
                                         double y = 0, const std::string& text = "");

    void draw() override;

    virtual const std::string& text() const { return _text; }
    // Stores the text and schedules a repaint.
    virtual void setText(const std::string& value);
    virtual bool autoSize() const { return _autoSize; }
    // Only stores: the new mode shows at the next repaint.
    virtual void setAutoSize(bool value) { _autoSize = value; }
    virtual std::shared_ptr<platform::TextField> textField() const { return _tf; }

  protected:
    void init() override;
    void addChildren() override;

    bool _autoSize = true;
    std::string _text;
    std::shared_ptr<platform::TextField> _tf;
};

} // namespace widgets
