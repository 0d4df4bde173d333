#include "widgets/PushButton.h"

#include "platform/bitmap/DropShadowFilter.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "widgets/Label.h"
#include "widgets/Style.h"

namespace widgets {

PushButton::PushButton(Passkey key) : Component(key) {}

PushButton::~PushButton() = default;

std::shared_ptr<PushButton> PushButton::create(platform::DisplayObjectContainer* parent, double x, double y,
                                               std::optional<std::string> label,
                                               platform::EventListener clickHandler) {
    auto button = std::make_shared<PushButton>(Passkey{});
    button->construct(parent, x, y);
    if (!clickHandler.isEmpty())
        button->addEventListener(platform::MouseEvent::CLICK, std::move(clickHandler));
    button->setLabel(std::move(label));
    return button;
}

void PushButton::init() {
    Component::init();
    setButtonMode(true);
    setUseHandCursor(true);
    setSize(100, 20);
}

void PushButton::addChildren() {
    _back = platform::Sprite::create();
    _back->setFilters({getShadow(2, true)});
    _back->setMouseEnabled(false);
    addChild(_back);

    _face = platform::Sprite::create();
    _face->setMouseEnabled(false);
    _face->setFilters({getShadow(1)});
    _face->setX(1);
    _face->setY(1);
    addChild(_face);

    _label = Label::create(nullptr, 0, 0, "");
    addChild(_label);

    addEventListener(platform::MouseEvent::MOUSE_DOWN, platform::listener(this, &PushButton::onMouseGoDown));
    addEventListener(platform::MouseEvent::ROLL_OVER, platform::listener(this, &PushButton::onMouseOver));
}

void PushButton::draw() {
    Component::draw();
    auto& back = _back->graphics();
    back.clear();
    back.beginFill(Style::BACKGROUND, 1);
    back.drawRect(0, 0, width(), height());
    back.endFill();

    drawFace();

    // Lay the caption out at its natural width first, then cut it when it is
    // wider than the room inside the back's edge.
    _label->setText(_labelText.value_or(""));
    _label->setAutoSize(true);
    _label->draw();
    if (_label->width() > width() - 4) {
        _label->setAutoSize(false);
        _label->setWidth(width() - 4);
    } else {
        _label->setAutoSize(true);
    }
    _label->draw();
    _label->move(width() / 2 - _label->width() / 2, height() / 2 - _label->height() / 2);
}

void PushButton::drawFace() {
    auto& face = _face->graphics();
    face.clear();
    face.beginFill(_down ? Style::BUTTON_DOWN : Style::BUTTON_FACE, 1);
    face.drawRect(0, 0, width() - 2, height() - 2);
    face.endFill();
}

void PushButton::onMouseOver(platform::MouseEvent&) {
    _over = true;
    addEventListener(platform::MouseEvent::ROLL_OUT, platform::listener(this, &PushButton::onMouseOut));
}

void PushButton::onMouseOut(platform::MouseEvent&) {
    _over = false;
    if (!_down)
        _face->setFilters({getShadow(1)});
    removeEventListener(platform::MouseEvent::ROLL_OUT, platform::listener(this, &PushButton::onMouseOut));
}

void PushButton::onMouseGoDown(platform::MouseEvent&) {
    _down = true;
    drawFace();
    _face->setFilters({getShadow(1, true)});
    // The release may happen anywhere, so it is heard on the stage. A button
    // pressed off the stage (by a dispatched event) has no release to wait for
    // and keeps its pressed look until it is pressed on a stage.
    if (auto* stage = this->stage())
        stage->addEventListener(platform::MouseEvent::MOUSE_UP,
                                platform::listener(this, &PushButton::onMouseGoUp));
}

void PushButton::onMouseGoUp(platform::MouseEvent& event) {
    if (_toggle && _over)
        _selected = !_selected;
    _down = _selected;
    drawFace();
    _face->setFilters({getShadow(1, _selected)});
    // Removed from the stage that heard the press's release, even when the
    // button has left it meanwhile.
    if (auto stage = event.currentTarget())
        stage->removeEventListener(platform::MouseEvent::MOUSE_UP,
                                   platform::listener(this, &PushButton::onMouseGoUp));
}

void PushButton::setLabel(std::optional<std::string> value) {
    _labelText = std::move(value);
    draw();
}

void PushButton::setSelected(bool value) {
    if (!_toggle)
        value = false;
    _down = value;
    _selected = value;
    _face->setFilters({getShadow(1, value)});
    drawFace();
}

} // namespace widgets
