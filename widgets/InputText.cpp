/*
 * Implements the text entry: a sunken back and a TextField that is sized and centred on each
 * repaint. _text is the source of truth: draw() copies it into the field, and onChange copies the
 * user's edits back before passing the event on, so a repaint after an edit keeps what was typed.
 * restrict and maxChars live in the field alone and need addChildren() to have run, which create()
 * ensures.
 */
#include "widgets/InputText.h"

#include "platform/bitmap/DropShadowFilter.h"
#include "platform/core/NumberConversions.h"
#include "platform/events/Event.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"
#include "widgets/Style.h"

#include <algorithm>
#include <cmath>

namespace widgets {

InputText::InputText(Passkey key, std::string text) : Component(key), _text(std::move(text)) {}

InputText::~InputText() = default;

std::shared_ptr<InputText> InputText::create(platform::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& text, platform::EventListener changeHandler) {
    auto input = std::make_shared<InputText>(Passkey{}, text);
    input->construct(parent, x, y);
    if (!changeHandler.isEmpty())
        input->addEventListener(platform::Event::CHANGE, std::move(changeHandler));
    return input;
}

void InputText::init() {
    Component::init();
    // Runs after addChildren(), so the field exists; setSize dispatches RESIZE and schedules the
    // repaint that first sizes the field.
    setSize(100, 16);
}

void InputText::addChildren() {
    _back = platform::Sprite::create();
    _back->setFilters({getShadow(2, true)});
    addChild(_back);

    _tf = platform::TextField::create();
    _tf->setEmbedFonts(Style::embedFonts);
    _tf->setSelectable(true);
    _tf->setType(platform::TextFieldType::INPUT);
    _tf->setDefaultTextFormat(
        platform::TextFormat::create(Style::fontName, Style::fontSize, Style::INPUT_TEXT));
    addChild(_tf);
    _tf->addEventListener(platform::Event::CHANGE, platform::listener(this, &InputText::onChange));
}

void InputText::draw() {
    Component::draw();
    auto& back = _back->graphics();
    back.clear();
    back.beginFill(Style::BACKGROUND, 1);
    back.drawRect(0, 0, _width, _height);
    back.endFill();

    _tf->setDisplayAsPassword(_password);
    _tf->setText(_text);
    // Leaves two pixels of inset on each side: the field is 4 narrower than the component and sits
    // at x 2.
    _tf->setWidth(_width - 4);
    // An empty field is measured on one character so that it is as tall as a
    // field holding one line.
    if (_tf->text().empty()) {
        _tf->setText("X");
        // The field's height is capped at the component's height. For a 16-high entry with 9-pixel
        // text it becomes 13 high and sits at y roundHalfUp(8 - 6.5) = 2.
        _tf->setHeight(std::min(_tf->textHeight() + 4, _height));
        _tf->setText("");
    } else {
        _tf->setHeight(std::min(_tf->textHeight() + 4, _height));
    }
    _tf->setX(2);
    _tf->setY(platform::roundHalfUp(_height / 2 - _tf->height() / 2));
}

void InputText::setEnabled(bool value) {
    Component::setEnabled(value);
    // Component::setEnabled changes only the component's own Tab state, so the field, a separate
    // object, is set here as well.
    _tf->setTabEnabled(value);
}

void InputText::onChange(const std::shared_ptr<platform::Event>& event) {
    _text = _tf->text();
    event->stopImmediatePropagation();
    // Dispatching the event that is still being delivered sends a copy of it,
    // with this component as its target.
    dispatchEvent(event);
}

void InputText::setText(const std::string& value) {
    _text = value;
    invalidate();
}

std::optional<std::string> InputText::restrict() const {
    return _tf->restrict();
}

void InputText::setRestrict(std::optional<std::string> value) {
    _tf->setRestrict(std::move(value));
}

int32_t InputText::maxChars() const {
    return _tf->maxChars();
}

void InputText::setMaxChars(int32_t value) {
    _tf->setMaxChars(value);
}

void InputText::setPassword(bool value) {
    _password = value;
    invalidate();
}

} // namespace widgets
