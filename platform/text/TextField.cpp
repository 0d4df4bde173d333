/*
 * Implements a display-list text box that keeps its characters and formats in an EditableText,
 * lays them out with TextLayout and draws them with cairo. Every change to text, format or
 * geometry passes through relayout, which rebuilds the drawn copy (masked for passwords), the
 * layout, any autoSized box and the clamped scroll position, then asks for a redraw. Host keyboard
 * input and pointer events edit the text or move the caret in m_content. Edits by the user go
 * through changed(true), which also scrolls to the caret and dispatches the change event. A press
 * registers move and up listeners on the stage, which extend the selection until
 * endPointerSelection removes them.
 */
#include "platform/text/TextField.h"

#include "platform/core/Errors.h"
#include "platform/display/Stage.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/Keyboard.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/net/navigateToURL.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Splits 0xRRGGBB into cairo's 0 to 1 channels: 0xFF8000 gives red 1, green 128/255 (about 0.502)
// and blue 0.
void setSourceColor(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Accepts the value only when it matches one of the allowed strings exactly, case included;
// otherwise throws ArgumentError naming what was set and the rejected value.
void requireOneOf(const std::string& value, std::initializer_list<const char*> allowed, const char* what) {
    for (const char* a : allowed) {
        if (value == a) {
            return;
        }
    }
    throw ArgumentError(std::string("unknown ") + what + " \"" + value + "\"");
}

constexpr double GUTTER = TextLayout::GUTTER;

} // namespace

TextField::TextField() {
    // The field listens to itself only, so these registrations go with it.
    addEventListener(MouseEvent::MOUSE_DOWN, listener(this, &TextField::onMouseDown));
    addEventListener(MouseEvent::CLICK, listener(this, &TextField::onClick));
    addEventListener(FocusEvent::FOCUS_IN, listener(this, &TextField::onFocusChange));
    addEventListener(FocusEvent::FOCUS_OUT, listener(this, &TextField::onFocusChange));
    // Lays out the empty text once so m_layout exists before any getter, drawing or hit test reads
    // it.
    relayout();
}

TextField::~TextField() = default;

std::shared_ptr<TextField> TextField::create() {
    return std::make_shared<TextField>();
}

void TextField::setText(const std::string& value) {
    m_content.setText(value);
    // Text set from code refits the box but neither scrolls to the caret nor dispatches a change
    // event.
    changed(false);
}

void TextField::setHtmlText(const std::string& value) {
    m_content.setHtmlText(value);
    changed(false);
}

std::shared_ptr<TextFormat> TextField::defaultTextFormat() const {
    return TextFormat::fromCharFormat(m_content.defaultFormat());
}

void TextField::setDefaultTextFormat(const std::shared_ptr<TextFormat>& format) {
    if (!format) {
        throw ArgumentError("defaultTextFormat cannot be null");
    }
    m_content.setDefaultFormat(*format);
    // An empty field shows its caret and takes its height from the default format.
    changed(false);
}

void TextField::setTextFormat(const std::shared_ptr<TextFormat>& format, int32_t beginIndex,
                              int32_t endIndex) {
    if (!format) {
        throw ArgumentError("setTextFormat needs a format");
    }
    m_content.setTextFormat(*format, beginIndex, endIndex);
    changed(false);
}

std::shared_ptr<TextFormat> TextField::getTextFormat(int32_t beginIndex, int32_t endIndex) const {
    return m_content.getTextFormat(beginIndex, endIndex);
}

void TextField::setType(const std::string& value) {
    requireOneOf(value, {TextFieldType::DYNAMIC, TextFieldType::INPUT}, "text field type");
    m_type = value;
    // Only input fields take Tab focus. The caret is drawn only for input fields, so the field is
    // redrawn.
    setTabEnabled(value == TextFieldType::INPUT);
    invalidateContent();
}

void TextField::setAutoSize(const std::string& value) {
    requireOneOf(value,
                 {TextFieldAutoSize::NONE, TextFieldAutoSize::LEFT, TextFieldAutoSize::CENTER,
                  TextFieldAutoSize::RIGHT},
                 "autoSize");
    m_autoSize = value;
    relayout();
}

void TextField::setWordWrap(bool value) {
    m_wordWrap = value;
    relayout();
}

void TextField::setEmbedFonts(bool value) {
    m_embedFonts = value;
    relayout();
}

void TextField::setSelectable(bool value) {
    m_selectable = value;
    if (!value) {
        // Clearing selectable during a drag removes the stage listeners, so further pointer moves
        // stop extending the selection.
        endPointerSelection();
    }
}

void TextField::setDisplayAsPassword(bool value) {
    m_displayAsPassword = value;
    relayout();
}

void TextField::setAntiAliasType(const std::string& value) {
    requireOneOf(value, {AntiAliasType::NORMAL, AntiAliasType::ADVANCED}, "antiAliasType");
    m_antiAliasType = value;
}

void TextField::setGridFitType(const std::string& value) {
    requireOneOf(value, {GridFitType::NONE, GridFitType::PIXEL, GridFitType::SUBPIXEL}, "gridFitType");
    m_gridFitType = value;
    relayout();
}

void TextField::setBorder(bool value) {
    m_border = value;
    invalidateContent();
}

void TextField::setBorderColor(uint32_t value) {
    // Keeps only the low 24 bits, so 0xFF123456 is stored as 0x123456.
    m_borderColor = value & 0xFFFFFF;
    invalidateContent();
}

void TextField::setBackground(bool value) {
    m_background = value;
    invalidateContent();
}

void TextField::setBackgroundColor(uint32_t value) {
    m_backgroundColor = value & 0xFFFFFF;
    invalidateContent();
}

void TextField::setSelection(int32_t beginIndex, int32_t endIndex) {
    m_content.setSelection(beginIndex, endIndex);
    // The caret ends up at one end of the new selection, so the field scrolls to keep it in view.
    ensureCaretVisible();
    invalidateContent();
}

void TextField::setWidth(double value) {
    // The negated test also rejects NaN, which compares false with everything.
    if (!(value >= 0)) {
        return;
    }
    // The value is in parent coordinates, so it is divided by the scale: width 300 at scaleX 2 or
    // -2 gives a 150-pixel box. A zero scale takes the value as it is.
    m_boxWidth = scaleX() != 0 ? value / std::abs(scaleX()) : value;
    // A width set from outside stands until the text changes; wrapped text
    // still takes the height its new lines need.
    relayout(m_wordWrap ? Fit::Height : Fit::Nothing);
}

void TextField::setHeight(double value) {
    if (!(value >= 0)) {
        return;
    }
    m_boxHeight = scaleY() != 0 ? value / std::abs(scaleY()) : value;
    relayout(Fit::Nothing);
}

void TextField::layOutAt(double boxWidth) {
    TextLayout::Options options;
    options.boxWidth = boxWidth;
    options.wordWrap = m_wordWrap;
    options.embedFonts = m_embedFonts;
    // Only pixel grid fitting reaches the layout; the antialias type and the other grid-fit values
    // change nothing in how text is placed.
    options.pixelGrid = m_gridFitType == GridFitType::PIXEL;
    m_layout = std::make_unique<TextLayout>(m_shown, m_content.defaultFormat(), options);
}

void TextField::relayout(Fit fit) {
    m_shown = m_content.styled();
    // Every character except '\n' becomes '*', so a password keeps its line breaks and the formats
    // of the real text.
    if (m_displayAsPassword) {
        for (char32_t& c : m_shown.chars) {
            if (c != U'\n') {
                c = U'*';
            }
        }
    }
    layOutAt(m_boxWidth);
    // Fit::Nothing keeps a size set from outside. Fit::Height refits only the height.
    if (m_autoSize != TextFieldAutoSize::NONE && fit != Fit::Nothing) {
        // Width follows the text only without word wrap, because wrapped text takes its line width
        // from the box.
        if (!m_wordWrap && fit == Fit::Both) {
            const double width = m_layout->textWidth() + 2 * GUTTER;
            // Example: a 100-pixel box whose text needs 160 with gutters grows by 60. Center moves
            // x left by 30 so the box spreads evenly. Right moves it left by 60 so the right edge
            // stays. Left leaves x where it is.
            const double grown = width - m_boxWidth;
            if (grown != 0) {
                if (m_autoSize == TextFieldAutoSize::CENTER) {
                    setX(x() - grown / 2);
                } else if (m_autoSize == TextFieldAutoSize::RIGHT) {
                    setX(x() - grown);
                }
                m_boxWidth = width;
                // Centred and right-aligned lines place themselves in the new width.
                layOutAt(m_boxWidth);
            }
        }
        // An empty field still gets one line's height from emptyLineHeight, so the box has room
        // for the caret.
        const double content = m_content.length() == 0 ? m_layout->emptyLineHeight() : m_layout->textHeight();
        m_boxHeight = content + 2 * GUTTER;
    }
    // Keep the scroll position inside what the text can scroll.
    const double maxScrollX = std::max(0.0, m_layout->textWidth() + 2 * GUTTER - m_boxWidth);
    m_scrollX = std::clamp(m_scrollX, 0.0, maxScrollX);
    m_firstLine = std::min(m_firstLine, m_layout->lines().size() - 1);
    invalidateContent();
}

void TextField::changed(bool userEdit) {
    relayout();
    if (userEdit) {
        ensureCaretVisible();
        invalidateContent();
        // Only user edits reach this, so each typed or deleted change dispatches one bubbling
        // change event.
        dispatchEvent(Event::create(Event::CHANGE, true, false));
    }
}

void TextField::ensureCaretVisible() {
    // Horizontally, caret.x minus m_scrollX is where the caret shows, and it must stay between
    // GUTTER and boxWidth minus GUTTER. With a 100-pixel box and the caret at 150, m_scrollX
    // becomes 150 minus (100 minus GUTTER).
    const Rectangle caret = m_layout->caretBounds(m_content.caretIndex());
    // The caret may stand in the right gutter, so a field sized to its text
    // shows it after the last character without scrolling.
    if (caret.x - m_scrollX > m_boxWidth - GUTTER) {
        m_scrollX = caret.x - (m_boxWidth - GUTTER);
    } else if (caret.x - m_scrollX < GUTTER) {
        m_scrollX = std::max(0.0, caret.x - GUTTER);
    }
    const auto& lines = m_layout->lines();
    const size_t line = m_layout->lineOf(m_content.caretIndex());
    // When the caret's line is above the first shown line, that line becomes the first one shown.
    m_firstLine = std::min(m_firstLine, line);
    // Otherwise the first shown line steps down one line at a time until the bottom of the caret's
    // line fits within boxHeight minus GUTTER. That bottom is measured from the top of the first
    // shown line less GUTTER.
    while (m_firstLine < line && lines[line].top + lines[line].height() - (lines[m_firstLine].top - GUTTER) >
                                     m_boxHeight - GUTTER) {
        ++m_firstLine;
    }
}

Point TextField::toLayout(double x, double y) const {
    // Undoes the scroll using the same offsets drawContent translates by, so hits land on what is
    // drawn.
    return Point(x + m_scrollX, y + m_layout->lines()[m_firstLine].top - GUTTER);
}

int32_t TextField::getCharIndexAtPoint(double x, double y) const {
    // Points outside the box give -1 before the layout is asked. The right and bottom edges count
    // as outside.
    if (!(x >= 0 && y >= 0 && x < m_boxWidth && y < m_boxHeight)) {
        return -1;
    }
    const Point p = toLayout(x, y);
    return m_layout->charIndexAtPoint(p.x, p.y);
}

bool TextField::hasFocus() const {
    Stage* s = stage();
    // Compares by address; a field that is not on a stage is never focused.
    return s && s->focus().get() == this;
}

Rectangle TextField::contentBounds() const {
    return Rectangle(0, 0, m_boxWidth, m_boxHeight);
}

bool TextField::hitTestContent(double localX, double localY, bool) const {
    // The whole box takes the pointer, the spaces between letters included.
    return localX >= 0 && localY >= 0 && localX < m_boxWidth && localY < m_boxHeight;
}

void TextField::drawContent(cairo_t* cr) const {
    // A box with no area draws nothing, not even its border.
    if (!(m_boxWidth > 0 && m_boxHeight > 0)) {
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, m_boxWidth, m_boxHeight);
    if (m_background) {
        setSourceColor(cr, m_backgroundColor);
        // fill_preserve keeps the rectangle as the current path, so the clip below uses the same
        // box.
        cairo_fill_preserve(cr);
    }
    cairo_clip(cr);
    // Clipping first and then translating by the scroll draws the text in layout coordinates, cut
    // to the box.
    cairo_translate(cr, -m_scrollX, -(m_layout->lines()[m_firstLine].top - GUTTER));

    const bool focused = hasFocus();
    const size_t begin = m_content.selectionBeginIndex();
    const size_t end = m_content.selectionEndIndex();
    // The selection shows only while focused; passing 0 and 0 draws no highlight.
    if (focused) {
        m_layout->draw(cr, m_shown, begin, end);
    } else {
        m_layout->draw(cr, m_shown, 0, 0);
    }
    if (focused && m_type == TextFieldType::INPUT && begin == end) {
        const Rectangle caret = m_layout->caretBounds(m_content.caretIndex());
        cairo_matrix_t toDevice;
        cairo_get_matrix(cr, &toDevice);
        // The caret's y and height come from caretBounds. Its x comes from drawnCaretX, given the
        // current transform including the scroll. Its colour is the default format's colour, not
        // that of the character beside it.
        const double x = m_layout->drawnCaretX(m_content.caretIndex(), m_shown, toDevice);
        setSourceColor(cr, m_content.defaultFormat().color);
        cairo_rectangle(cr, x, caret.y, 1, caret.height);
        cairo_fill(cr);
    }
    cairo_restore(cr);

    // The border is drawn after the restore, so it is neither clipped nor scrolled. At the 0.5
    // offsets the 1-pixel stroke covers whole pixels instead of straddling two.
    if (m_border && m_boxWidth >= 1 && m_boxHeight >= 1) {
        cairo_save(cr);
        setSourceColor(cr, m_borderColor);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 0.5, 0.5, m_boxWidth - 1, m_boxHeight - 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void TextField::textInput(const std::string& utf8) {
    if (m_type != TextFieldType::INPUT) {
        return;
    }
    // typeText reports whether the text changed; only then does the field relay out and dispatch
    // change.
    if (m_content.typeText(decodeUtf8(utf8), m_multiline)) {
        changed(true);
    }
}

void TextField::keyInput(const KeyboardEvent& event) {
    if (m_type != TextFieldType::INPUT) {
        return;
    }
    const bool extend = event.shiftKey();
    bool edited = false;
    // Keys not listed return at once, without scrolling or redrawing.
    switch (event.keyCode()) {
    case Keyboard::BACKSPACE:
        edited = m_content.deleteBackward();
        break;
    case Keyboard::DELETE:
        edited = m_content.deleteForward();
        break;
    case Keyboard::ENTER:
        // Enter types a line break only in multiline fields; otherwise nothing is edited and the
        // caret is just kept in view.
        edited = m_multiline && m_content.typeText(U"\n", true);
        break;
    case Keyboard::LEFT:
        m_content.moveLeft(extend);
        break;
    case Keyboard::RIGHT:
        m_content.moveRight(extend);
        break;
    case Keyboard::HOME:
        m_content.moveToLineStart(*m_layout, extend);
        break;
    case Keyboard::END:
        m_content.moveToLineEnd(*m_layout, extend);
        break;
    case Keyboard::UP:
        m_content.moveLine(*m_layout, -1, extend);
        break;
    case Keyboard::DOWN:
        m_content.moveLine(*m_layout, 1, extend);
        break;
    default:
        return;
    }
    if (edited) {
        changed(true);
    } else {
        // Caret movement changes no text, so it scrolls and redraws without a change event.
        ensureCaretVisible();
        invalidateContent();
    }
}

void TextField::onMouseDown(MouseEvent& event) {
    if (!m_selectable) {
        return;
    }
    const Point p = toLayout(mouseX(), mouseY());
    // The press position is mapped through the scroll to the nearest caret index. With Shift held,
    // the selection is extended instead of collapsed.
    m_content.moveCaretTo(m_layout->caretIndexNear(p.x, p.y), event.shiftKey());
    ensureCaretVisible();
    invalidateContent();
    // Move and up are heard on the stage, so a drag that leaves the box keeps selecting. Ending
    // any earlier drag first avoids registering a second pair of listeners. The stage is held only
    // weakly.
    if (auto s = stageShared()) {
        endPointerSelection();
        m_selectingOn = s;
        s->addEventListener(MouseEvent::MOUSE_MOVE, listener(this, &TextField::onStageMouseMove));
        s->addEventListener(MouseEvent::MOUSE_UP, listener(this, &TextField::onStageMouseUp));
    }
}

void TextField::onStageMouseMove(MouseEvent&) {
    const Point p = toLayout(mouseX(), mouseY());
    // Each move while the button is down extends the selection to the caret index nearest the
    // pointer, scrolling when it nears the box edge.
    m_content.moveCaretTo(m_layout->caretIndexNear(p.x, p.y), true);
    ensureCaretVisible();
    invalidateContent();
}

void TextField::onStageMouseUp(MouseEvent&) {
    endPointerSelection();
}

void TextField::endPointerSelection() {
    // If the stage is already gone there is nothing to remove; the pointer is reset either way.
    if (auto s = m_selectingOn.lock()) {
        s->removeEventListener(MouseEvent::MOUSE_MOVE, listener(this, &TextField::onStageMouseMove));
        s->removeEventListener(MouseEvent::MOUSE_UP, listener(this, &TextField::onStageMouseUp));
    }
    m_selectingOn.reset();
}

void TextField::onClick(MouseEvent&) {
    const int32_t index = getCharIndexAtPoint(mouseX(), mouseY());
    if (index < 0) {
        return;
    }
    // Reads the real content's formats; masking changes no indices, so the index is valid for
    // both. An empty url means the character is no link.
    const CharFormat& format = m_content.styled().formats[size_t(index)];
    if (format.url.empty()) {
        return;
    }
    try {
        // An ArgumentError raised while building or opening the request is swallowed.
        navigateToURL(URLRequest::create(format.url), format.target);
    } catch (const ArgumentError&) {
        // A link that is no address opens nothing.
    }
}

void TextField::onFocusChange(FocusEvent& event) {
    // Only focus events whose target is this field cause a redraw.
    if (event.target().get() == static_cast<EventDispatcher*>(this)) {
        invalidateContent(); // the caret and the selection show only with the focus
    }
}

} // namespace platform
