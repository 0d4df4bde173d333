#include "widgets/Label.h"

#include "platform/events/Event.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"
#include "widgets/Style.h"

namespace widgets {

namespace {
constexpr double LABEL_HEIGHT = 18;
}

// The text is in place before the children are built; the repaint its setter
// would schedule is the one init() schedules anyway.
Label::Label(Passkey key, std::string text) : Component(key), _text(std::move(text)) {}

Label::~Label() = default;

std::shared_ptr<Label> Label::create(platform::DisplayObjectContainer* parent, double x, double y,
                                     const std::string& text) {
    auto label = std::make_shared<Label>(Passkey{}, text);
    label->construct(parent, x, y);
    return label;
}

void Label::init() {
    Component::init();
    // A label never takes the pointer, so a button under it gets the press.
    setMouseEnabled(false);
    setMouseChildren(false);
}

void Label::addChildren() {
    _height = LABEL_HEIGHT;
    _tf = platform::TextField::create();
    _tf->setHeight(LABEL_HEIGHT);
    _tf->setEmbedFonts(Style::embedFonts);
    _tf->setSelectable(false);
    _tf->setMouseEnabled(false);
    _tf->setDefaultTextFormat(
        platform::TextFormat::create(Style::fontName, Style::fontSize, Style::LABEL_TEXT));
    _tf->setText(_text);
    addChild(_tf);
    draw();
}

void Label::draw() {
    Component::draw();
    _tf->setText(_text);
    if (_autoSize) {
        _tf->setAutoSize(platform::TextFieldAutoSize::LEFT);
        _width = _tf->width();
        dispatchEvent(platform::Event::create(platform::Event::RESIZE));
    } else {
        _tf->setAutoSize(platform::TextFieldAutoSize::NONE);
        _tf->setWidth(_width);
    }
    _tf->setHeight(LABEL_HEIGHT);
    _height = LABEL_HEIGHT;
}

void Label::setText(const std::string& value) {
    _text = value;
    invalidate();
}

} // namespace widgets
