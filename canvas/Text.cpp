/*
 * Builds an editable text box from a background sprite and an input text field, both styled from
 * TextSettings. create constructs the box and then calls build, which wires the listeners. On
 * being added to the stage the box selects itself and enters edit mode. A double-click starts
 * editing and losing focus ends it. Each text change redraws the background to the field's size,
 * and removal from the stage unhooks the listeners. showLook shows no highlight, the selected look
 * or the edit look through the background's alpha and glow.
 */
#include "canvas/Text.h"

#include "canvas/tools/TextSettings.h"
#include "platform/bitmap/BitmapFilter.h"
#include "platform/bitmap/GlowFilter.h"
#include "platform/display/Stage.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/text/TextField.h"

#include <cassert>

namespace canvas {

namespace {

// Characters in UTF-8 text: every byte that does not continue a sequence.
int32_t characterCount(const std::string& utf8) {
    int32_t count = 0;
    // A byte of the form 10xxxxxx continues a sequence, so "é" (0xC3 0xA9) counts once.
    for (unsigned char byte : utf8)
        if ((byte & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

std::shared_ptr<Text> Text::create(std::shared_ptr<TextSettings> settings) {
    auto text = std::shared_ptr<Text>(new Text(std::move(settings)));
    // Listeners are registered once the box is shared-owned, so that none of
    // them keeps it alive.
    text->build();
    return text;
}

Text::Text(std::shared_ptr<TextSettings> settings) : _textSettings(std::move(settings)) {
    // The assert only acts in debug builds, so build and applyColours still check _textSettings
    // for null.
    assert(_textSettings && "a text box needs settings");
}

void Text::build() {
    _bg = platform::Sprite::create();
    _bg->setAlpha(0);
    addChild(_bg);

    _textfield = platform::TextField::create();
    _textfield->setName("text_label");
    _textfield->setEmbedFonts(_textSettings && _textSettings->embeddedFont());
    _textfield->setAntiAliasType(platform::AntiAliasType::ADVANCED);
    _textfield->setGridFitType(platform::GridFitType::PIXEL);
    _textfield->setAutoSize(platform::TextFieldAutoSize::LEFT);
    _textfield->setMultiline(true);
    _textfield->setWordWrap(false);
    if (_textSettings && _textSettings->textFormat())
        _textfield->setDefaultTextFormat(_textSettings->textFormat());
    _textfield->setType(platform::TextFieldType::INPUT);
    applyColours();
    addChild(_textfield);

    _textfield->addEventListener(platform::Event::CHANGE, platform::listener(this, &Text::updateBackground),
                                 false, 0, true);
    _textfield->addEventListener(platform::FocusEvent::FOCUS_OUT,
                                 platform::listener(this, &Text::focusHandler), false, 0, true);
    // init removes this listener, so the select-and-edit step happens on the first add only.
    addEventListener(platform::Event::ADDED_TO_STAGE, platform::listener(this, &Text::init));
    setDoubleClickEnabled(true);
    addEventListener(platform::MouseEvent::DOUBLE_CLICK, platform::listener(this, &Text::mouseHandler), false,
                     0, true);
    addEventListener(platform::Event::REMOVED_FROM_STAGE,
                     platform::listener(this, &Text::removeEventHandler));

    // Sizes the background to the field once, before any CHANGE event has fired.
    redrawBackground();
}

void Text::applyColours() {
    if (!_textSettings)
        return;
    const int32_t background = _textSettings->backgroundColor();
    const int32_t border = _textSettings->borderColor();
    // A colour of -1 in the settings means no background or border; white is then set only as a
    // placeholder.
    _textfield->setBackground(background != -1);
    _textfield->setBackgroundColor(background != -1 ? static_cast<uint32_t>(background) : 0xFFFFFF);
    _textfield->setBorder(border != -1);
    _textfield->setBorderColor(border != -1 ? static_cast<uint32_t>(border) : 0xFFFFFF);
}

std::string Text::text() const {
    return _textfield->text();
}

void Text::setTextSetting(std::shared_ptr<TextSettings> settings) {
    assert(settings && "a text box needs settings");
    if (!settings)
        return;
    _textSettings = std::move(settings);
    _textfield->setEmbedFonts(_textSettings->embeddedFont());
    applyColours();
    // The format goes both to the existing text (range -1, -1) and to the default for text typed
    // later.
    if (auto format = _textSettings->textFormat()) {
        _textfield->setTextFormat(format, -1, -1);
        _textfield->setDefaultTextFormat(format);
    }
    redrawBackground();
}

void Text::redrawBackground() {
    platform::Graphics& graphics = _bg->graphics();
    graphics.clear();
    graphics.beginFill(0xFFFFFF, 1);
    // The rectangle is always opaque white; showLook's alpha decides whether it shows.
    graphics.drawRect(0, 0, _textfield->width(), _textfield->height());
}

void Text::updateBackground(platform::Event&) {
    redrawBackground();
}

void Text::showLook(Look look) {
    if (look == Look::None) {
        _bg->setAlpha(0);
        _bg->setFilters({});
        return;
    }
    const uint32_t color = look == Look::Edit ? EDIT_COLOR : SELECTED_COLOR;
    _bg->setAlpha(1);
    // The glow in the look's colour draws the frame around the white background.
    _bg->setFilters({platform::GlowFilter::create(color, 1.0, 4.0, 4.0, 2.0,
                                                  platform::BitmapFilterQuality::HIGH, false, true)});
}

void Text::init(platform::Event&) {
    removeEventListener(platform::Event::ADDED_TO_STAGE, platform::listener(this, &Text::init));
    // Selecting before editing matters: the field is not yet selectable, so setSelected shows the
    // selected look, which setEditing then replaces with the edit look.
    setSelected(true);
    setEditing(true);
}

void Text::setSelected(bool value) {
    CanvasObject::setSelected(value);
    if (value) {
        // A selectable field means edit mode (or a box never put in or out of it):
        // its amber frame, or none, stays.
        if (!_textfield->selectable())
            showLook(Look::Selected);
    } else {
        showLook(Look::None);
    }
}

void Text::setEditing(bool value) {
    CanvasObject::setEditing(value);
    // The field and background take the mouse, and text can be selected, only while editing.
    _bg->setMouseEnabled(value);
    _textfield->setMouseEnabled(value);
    _textfield->setSelectable(value);
    auto theStage = stage();
    if (value) {
        showLook(Look::Edit);
        // The caret goes to the character under the pointer, so editing starts where the
        // double-click was.
        int32_t index = _textfield->getCharIndexAtPoint(mouseX(), mouseY());
        // Over no character the caret goes to the end of the text, where typing
        // naturally continues.
        if (index < 0)
            index = characterCount(_textfield->text());
        // Focus can only be set while the box is on a stage.
        if (theStage)
            theStage->setFocus(_textfield);
        _textfield->setSelection(index, index);
    } else {
        // On leaving edit mode the box keeps its selected look if it is still selected.
        showLook(_selected ? Look::Selected : Look::None);
        if (theStage)
            theStage->setFocus(nullptr);
        // Clears any selection so that no highlighted text remains outside edit mode.
        _textfield->setSelection(0, 0);
    }
}

void Text::mouseHandler(platform::MouseEvent&) {
    // A double-click while already editing is left to the field, so the caret is not moved again.
    if (!_editing)
        setEditing(true);
}

void Text::focusHandler(platform::FocusEvent&) {
    setEditing(false);
}

void Text::removeEventHandler(platform::Event&) {
    // ADDED_TO_STAGE is not removed here because init already removed it.
    _textfield->removeEventListener(platform::Event::CHANGE,
                                    platform::listener(this, &Text::updateBackground));
    _textfield->removeEventListener(platform::FocusEvent::FOCUS_OUT,
                                    platform::listener(this, &Text::focusHandler));
    removeEventListener(platform::Event::REMOVED_FROM_STAGE,
                        platform::listener(this, &Text::removeEventHandler));
    removeEventListener(platform::MouseEvent::DOUBLE_CLICK, platform::listener(this, &Text::mouseHandler));
}

} // namespace canvas
