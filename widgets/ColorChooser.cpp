/*
 * Implements the colour chooser: a hex entry and a swatch that both show _value, plus a palette
 * raster in _colorsContainer that sits on the stage, not inside the chooser, while it is open.
 * Typed edits arrive through the entry's CHANGE in onChange. Palette moves and clicks arrive
 * through browseColorChoice, backToColorChoice and setColorChoice, and each path ends in parseHex
 * or setValue, so the entry text and _value stay in step. _oldColorChoice holds the last committed
 * colour, which a pointer leaving the palette returns to. The palette's stage-click listener
 * follows its stage membership through the added and removed events.
 */
#include "widgets/ColorChooser.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/DropShadowFilter.h"
#include "platform/core/Errors.h"
#include "platform/core/NumberConversions.h"
#include "platform/display/Bitmap.h"
#include "platform/display/GraphicsTypes.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "widgets/InputText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace widgets {

namespace {

// Reads text as a number in base 16, as a Number would: the longest run of hex
// digits from the start, no digit at all giving 0. The result wraps to 32 bits.
uint32_t parseHex(const std::string& text) {
    // A double holds the running total, so a long run of digits cannot overflow before toUint32
    // wraps it. For example, "1aZ" reads 0x1A = 26 and stops at Z, and "G1" reads no digit and
    // gives 0.
    double number = 0;
    bool any = false;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        number = number * 16 + digit;
        any = true;
    }
    return any ? platform::toUint32(number) : 0;
}

// Takes its argument by value and returns the changed copy; the cast to unsigned char keeps
// std::toupper defined for bytes above 127.
std::string toUpper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// _value must be set here, before construct() runs init(), because init() writes it into the
// entry; both choices start at it so that leaving the palette before any pick restores it.
ColorChooser::ColorChooser(Passkey key, uint32_t value)
    : Component(key), _oldColorChoice(value), _tmpColorChoice(value), _value(value) {}

ColorChooser::~ColorChooser() {
    // An open palette is a child of the stage, and the stage's click that would
    // close it is no longer heard: without this it would stay there for good.
    if (auto* parent = _colorsContainer ? _colorsContainer->parent() : nullptr)
        parent->removeChild(_colorsContainer);
}

std::shared_ptr<ColorChooser> ColorChooser::create(platform::DisplayObjectContainer* parent, double x,
                                                   double y, uint32_t value,
                                                   platform::EventListener changeHandler) {
    auto chooser = std::make_shared<ColorChooser>(Passkey{}, value);
    chooser->construct(parent, x, y);
    // The handler is registered only after construct(), so it hears only changes made after
    // creation.
    if (!changeHandler.isEmpty())
        chooser->addEventListener(platform::Event::CHANGE, std::move(changeHandler));
    return chooser;
}

void ColorChooser::init() {
    // Runs addChildren() first, which creates _input; setValue below writes into it and needs it
    // to exist. The size is then stored in the fields directly, so no RESIZE is dispatched.
    Component::init();
    _width = 65;
    _height = 15;
    setValue(_value);
}

void ColorChooser::addChildren() {
    _input = InputText::create(nullptr, 0, 0, "");
    _input->setWidth(45);
    // Only hex digits, at most six, can be typed, so a typed colour stays within 0xFFFFFF;
    // setValue can still put longer text in, as these limits do not apply to text set from code.
    _input->setRestrict("0123456789ABCDEFabcdef");
    _input->setMaxChars(6);
    addChild(_input);
    _input->addEventListener(platform::Event::CHANGE, platform::listener(this, &ColorChooser::onChange));

    _swatch = platform::Sprite::create();
    _swatch->setX(50);
    _swatch->setFilters({getShadow(2, true)});
    addChild(_swatch);

    // The palette is never added to the chooser: displayColors puts it on the stage, and its added
    // and removed events switch the stage-click listener that closes it.
    _colorsContainer = platform::Sprite::create();
    _colorsContainer->addEventListener(platform::Event::ADDED_TO_STAGE,
                                       platform::listener(this, &ColorChooser::onColorsAddedToStage));
    _colorsContainer->addEventListener(platform::Event::REMOVED_FROM_STAGE,
                                       platform::listener(this, &ColorChooser::onColorsRemovedFromStage));

    // The default raster is built here, so a chooser has a palette before any setModel call;
    // pop-up mode stays off until a model is set or setUsePopup(true) is called.
    _model = getDefaultModel();
    drawColors(_model);
}

void ColorChooser::draw() {
    Component::draw();
    // Repaints only the swatch; the entry repaints itself after its own setText.
    auto& swatch = _swatch->graphics();
    swatch.clear();
    swatch.beginFill(_value, 1);
    swatch.drawRect(0, 0, 16, 16);
    swatch.endFill();
}

void ColorChooser::onChange(const std::shared_ptr<platform::Event>& event) {
    // The entry's own event stops here: the chooser reports its own "change".
    event->stopImmediatePropagation();
    // parseHex turns the typed digits into the colour, so "ff8" gives 0xFF8. The entry's text is
    // then upper-cased, which dispatches nothing, so this handler is not entered again.
    _value = parseHex(_input->text());
    _input->setText(toUpper(_input->text()));
    // A typed colour counts as committed, so a later pointer-out from the palette restores it
    // rather than an earlier pick.
    _oldColorChoice = _value;
    invalidate();
    dispatchEvent(platform::Event::create(platform::Event::CHANGE));
}

void ColorChooser::setValue(uint32_t value) {
    // Nine bytes hold the longest text a 32-bit value needs, eight hex digits, plus the
    // terminator; 0xABC gives "000ABC", 0x1FFFFFFF gives "1FFFFFFF".
    char digits[9];
    std::snprintf(digits, sizeof digits, "%06X", value);
    _input->setText(digits);
    // Reading the value back from the entry's stored text, which setText has just replaced, gives
    // the same value again.
    _value = parseHex(_input->text());
    invalidate();
}

void ColorChooser::setModel(std::shared_ptr<platform::DisplayObject> value) {
    _model = std::move(value);
    // Null brings back the default palette and turns pop-up mode off. A picture turns pop-up mode
    // on only when it is off, so a second model does not run setUsePopup again.
    if (!_model) {
        _model = getDefaultModel();
        drawColors(_model);
        setUsePopup(false);
    } else {
        drawColors(_model);
        if (!_usePopup)
            setUsePopup(true);
    }
}

void ColorChooser::drawColors(const std::shared_ptr<platform::DisplayObject>& model) {
    std::shared_ptr<platform::BitmapData> colors;
    // The raster takes the model's width and height as whole numbers and starts filled with opaque
    // white; the default model gives 100 x 100.
    try {
        colors = platform::BitmapData::create(platform::toInt32(model->width()),
                                              platform::toInt32(model->height()), true, 0xFFFFFFFF);
    } catch (const platform::ArgumentError&) {
        // A picture with no pixels (or too many) cannot be sampled; the palette
        // keeps the raster it had.
        return;
    }
    colors->draw(*model);
    // _colors is replaced only after the draw has succeeded. The container is then emptied, so it
    // holds just the new Bitmap that colorUnderPointer samples.
    _colors = colors;
    while (_colorsContainer->numChildren() > 0)
        _colorsContainer->removeChildAt(0);
    _colorsContainer->addChild(platform::Bitmap::create(_colors));
    placeColors();
}

void ColorChooser::setPopupAlign(const std::string& value) {
    _popupAlign = value;
    placeColors();
}

void ColorChooser::setUsePopup(bool value) {
    _usePopup = value;
    _swatch->setButtonMode(value);
    _colorsContainer->setButtonMode(value);
    // The listeners are rebuilt from this object and its methods on every call; the removal branch
    // relies on them matching the ones the adding branch registered, as Component's invalidate and
    // onInvalidate do.
    auto move = platform::listener(this, &ColorChooser::browseColorChoice);
    auto out = platform::listener(this, &ColorChooser::backToColorChoice);
    auto pick = platform::listener(this, &ColorChooser::setColorChoice);
    auto swatchClick = platform::listener(this, &ColorChooser::onSwatchClick);
    if (value) {
        _colorsContainer->addEventListener(platform::MouseEvent::MOUSE_MOVE, move);
        _colorsContainer->addEventListener(platform::MouseEvent::MOUSE_OUT, out);
        _colorsContainer->addEventListener(platform::MouseEvent::CLICK, pick);
        _swatch->addEventListener(platform::MouseEvent::CLICK, swatchClick);
    } else {
        _colorsContainer->removeEventListener(platform::MouseEvent::MOUSE_MOVE, move);
        _colorsContainer->removeEventListener(platform::MouseEvent::MOUSE_OUT, out);
        _colorsContainer->removeEventListener(platform::MouseEvent::CLICK, pick);
        _swatch->removeEventListener(platform::MouseEvent::CLICK, swatchClick);
    }
}

void ColorChooser::onColorsAddedToStage(platform::Event&) {
    // The stage is remembered so that onColorsRemovedFromStage removes the listener from the same
    // dispatcher it was added to.
    _stage = stageShared();
    if (auto stage = _stage.lock())
        stage->addEventListener(platform::MouseEvent::CLICK,
                                platform::listener(this, &ColorChooser::onStageClick));
}

void ColorChooser::onColorsRemovedFromStage(platform::Event&) {
    if (auto stage = _stage.lock())
        stage->removeEventListener(platform::MouseEvent::CLICK,
                                   platform::listener(this, &ColorChooser::onStageClick));
}

void ColorChooser::onStageClick(platform::MouseEvent&) {
    // This listener is registered only while the palette is on the stage, so displayColors here
    // closes it.
    displayColors();
}

void ColorChooser::onSwatchClick(platform::MouseEvent& event) {
    // The opening click must not reach the stage, whose listener would close
    // the palette again at once.
    event.stopImmediatePropagation();
    displayColors();
}

uint32_t ColorChooser::colorUnderPointer() const {
    // Reads the raster at the pointer's position in the palette's own coordinates, converted to
    // whole pixels.
    return _colors->getPixel(platform::toInt32(_colorsContainer->mouseX()),
                             platform::toInt32(_colorsContainer->mouseY()));
}

void ColorChooser::browseColorChoice(platform::MouseEvent&) {
    // A preview only: the entry and swatch show the colour, but _oldColorChoice is left alone and
    // no CHANGE is dispatched.
    uint32_t color = colorUnderPointer();
    _tmpColorChoice = color;
    setValue(color);
}

void ColorChooser::backToColorChoice(platform::MouseEvent&) {
    setValue(_oldColorChoice);
}

void ColorChooser::setColorChoice(platform::MouseEvent&) {
    // Commits in this order: show the colour, make it the one a later pointer-out returns to,
    // report it, then close the palette.
    setValue(colorUnderPointer());
    _oldColorChoice = _value;
    dispatchEvent(platform::Event::create(platform::Event::CHANGE));
    displayColors();
}

void ColorChooser::displayColors() {
    // Positions the palette before toggling, so an opening palette appears at the chooser's
    // current place even if the chooser moved since the last placement.
    placeColors();
    // Having a parent means the palette is open. Otherwise it is added to the chooser's stage as
    // its topmost child, and nothing happens while the chooser has no stage.
    if (auto* parent = _colorsContainer->parent()) {
        parent->removeChild(_colorsContainer);
    } else if (auto* stage = this->stage()) {
        stage->addChild(_colorsContainer);
    }
}

void ColorChooser::placeColors() {
    // The chooser's position is in its parent's coordinates and the palette lives on the stage, so
    // the point goes through localToGlobal. For a chooser at 10, 20 in a parent at the stage
    // origin, the palette opens at 10, 42; with TOP and a 100-high palette it opens at 10, -84.
    platform::Point p{x(), y()};
    if (auto* parent = this->parent())
        p = parent->localToGlobal(p);
    _colorsContainer->setX(p.x);
    if (_popupAlign == TOP)
        _colorsContainer->setY(p.y - _colorsContainer->height() - 4);
    else
        _colorsContainer->setY(p.y + 22);
}

std::shared_ptr<platform::Sprite> ColorChooser::getGradientSprite(double w, double h,
                                                                  const std::vector<uint32_t>& colors) {
    auto sprite = platform::Sprite::create();
    size_t n = colors.size();
    std::vector<double> alphas(n, 1.0);
    std::vector<double> ratios(n);
    for (size_t i = 0; i < n; ++i)
        ratios[i] = n > 1 ? double(i) * (255.0 / double(n - 1)) : 0.0;
    platform::Matrix m;
    // The gradient box spans w x h with no rotation, so the colours run left to right.
    m.createGradientBox(w, h, 0, 0, 0);
    auto& g = sprite->graphics();
    g.beginGradientFill(platform::GradientType::LINEAR, colors, alphas, ratios, m,
                        platform::SpreadMethod::PAD, platform::InterpolationMethod::RGB, 0);
    g.drawRect(0, 0, w, h);
    g.endFill();
    return sprite;
}

std::shared_ptr<platform::Sprite> ColorChooser::getDefaultModel() {
    auto b = platform::BitmapData::create(100, 100, true, 0xFFFFFFFF);
    b->draw(*getGradientSprite(100, 100, _defaultModelColors));
    // The upper band multiplies the hues towards black at the top, the lower
    // band adds towards white at the bottom; one white-to-black rectangle,
    // turned upright, serves both.
    const char* blends[] = {"multiply", "add"};
    // k = 2 splits the height into two 50-pixel bands, so the strip s is 50 wide and 100 long
    // before it is turned.
    const double k = 2;
    auto s = getGradientSprite(100 / k, 100, {0xFFFFFF, 0x000000});
    for (int i = 0; i < 2; ++i) {
        platform::Matrix m;
        // rotate(-π/2) sends (x, y) to (y, -x), so the 50 x 100 strip lies on x 0..100, y -50..0,
        // with its white edge at y 0. The shift of 50 (i = 0) or 100 (i = 1) moves it to y 0..50
        // or 50..100, white at each band's lower edge.
        m.rotate(-std::numbers::pi / 2);
        m.translate(0, i * 100 / k + 100 / k);
        // The blend mode is passed by name, with no colour transform, no clip and no smoothing.
        b->draw(*s, m, std::nullopt, blends[i], std::nullopt, false);
    }
    auto model = platform::Sprite::create();
    // The raster is wrapped in a Sprite so that it can serve as the model that drawColors measures
    // and draws.
    model->addChild(platform::Bitmap::create(b));
    return model;
}

} // namespace widgets
