/*
 * Implements the widget base: the construction sequence, rounded positions, logical size and the
 * deferred repaint. invalidate() and onInvalidate() work as a pair around one ENTER_FRAME
 * listener, built each time from this object and onInvalidate, so that adding and removing refer
 * to the same registration. draw() is what that tick finally runs.
 */
#include "widgets/Component.h"

#include "platform/bitmap/DropShadowFilter.h"
#include "platform/core/NumberConversions.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "widgets/FontAsset.h"
#include "widgets/Style.h"

namespace widgets {

Component::Component(Passkey) : PixelSeven(&typeid(Component_PixelSeven)) {}

Component::~Component() = default;

std::shared_ptr<Component> Component::create(platform::DisplayObjectContainer* parent, double x, double y) {
    auto component = std::make_shared<Component>(Passkey{});
    component->construct(parent, x, y);
    return component;
}

void Component::construct(platform::DisplayObjectContainer* parent, double x, double y) {
    // Moving before init() lets addChildren() and any first placement it makes already see the
    // final x and y.
    move(x, y);
    init();
    // sharedFromThis() needs the object to be owned by a shared_ptr already, which the make_shared
    // in each create() provides before construct() runs.
    if (parent)
        parent->addChild(sharedFromThis());
}

void Component::init() {
    addChildren();
    invalidate();
}

void Component::setX(double value) {
    Sprite::setX(platform::roundHalfUp(value));
}

void Component::setY(double value) {
    Sprite::setY(platform::roundHalfUp(value));
}

void Component::setWidth(double value) {
    _width = value;
    invalidate();
    dispatchEvent(platform::Event::create(platform::Event::RESIZE));
}

void Component::setHeight(double value) {
    _height = value;
    invalidate();
    dispatchEvent(platform::Event::create(platform::Event::RESIZE));
}

void Component::move(double x, double y) {
    setX(x);
    setY(y);
}

void Component::setSize(double width, double height) {
    _width = width;
    _height = height;
    dispatchEvent(platform::Event::create(platform::Event::RESIZE));
    invalidate();
}

void Component::draw() {
    dispatchEvent(platform::Event::create(DRAW));
}

void Component::setEnabled(bool value) {
    _enabled = value;
    setMouseChildren(value);
    setMouseEnabled(value);
    setTabEnabled(value);
    setAlpha(value ? 1.0 : 0.5);
}

void Component::initStage(platform::Stage& stage) {
    stage.setAlign(platform::StageAlign::TOP_LEFT);
    stage.setScaleMode(platform::StageScaleMode::NO_SCALE);
}

std::shared_ptr<platform::DropShadowFilter> Component::getShadow(double distance, bool inner) {
    return platform::DropShadowFilter::create(distance, 45.0, Style::DROPSHADOW, 1.0, distance, distance, 0.3,
                                              int32_t(1), inner, false, false);
}

void Component::invalidate() {
    // The dispatcher registers one listener identity once, so repeated calls
    // within a frame leave a single pending repaint.
    addEventListener(platform::Event::ENTER_FRAME, platform::listener(this, &Component::onInvalidate));
}

void Component::onInvalidate(platform::Event&) {
    // The registration ends before draw(), so an invalidate() made inside draw() schedules a fresh
    // repaint for the next tick instead of being undone by this removal.
    removeEventListener(platform::Event::ENTER_FRAME, platform::listener(this, &Component::onInvalidate));
    draw();
}

} // namespace widgets
