#pragma once

#include "platform/display/InteractiveObject.h"
#include "platform/events/TextInputTarget.h"
#include "platform/text/EditableText.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLayout.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class MouseEvent;
class FocusEvent;
class Stage;

// Kinds of text field: "dynamic" text is shown (and, when selectable, selected
// and copied); "input" text is also edited by the user.
struct TextFieldType {
    static constexpr const char* DYNAMIC = "dynamic";
    static constexpr const char* INPUT = "input";
};

// How a field sizes itself to its text. With "none" the box keeps its size; the
// others make the box as high as the text and, without word wrap, as wide,
// keeping the left edge, the centre or the right edge where it was.
struct TextFieldAutoSize {
    static constexpr const char* NONE = "none";
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
};

// Rendering hints kept for callers that set them; text is always drawn with
// greyscale antialiasing, and with "pixel" grid fitting glyphs sit on whole pixels.
struct AntiAliasType {
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* ADVANCED = "advanced";
};
struct GridFitType {
    static constexpr const char* NONE = "none";
    static constexpr const char* PIXEL = "pixel";
    static constexpr const char* SUBPIXEL = "subpixel";
};

// A box of text on the display list: static labels, dynamic texts with HTML
// formatting and links, and input fields the user types into.
//
// Geometry: the box is 100 x 100 pixels until sized; text starts 2 pixels in from
// its edges. width and height set the box (not the scale). Text beyond the box is
// cut off; an input field scrolls to keep its caret in view.
//
// Editing: while an input field has the stage's keyboard focus, the host passes it
// typed text and editing keys (TextInputTarget). Each edit that changes the text
// dispatches one bubbling "change" event; text set from code dispatches none.
// A press places the caret (or, with Shift, extends the selection) and dragging
// selects, in any selectable field. A click on linked text opens the link with
// navigateToURL, selectable or not.
class TextField : public InteractiveObject, public TextInputTarget {
  public:
    TextField();
    ~TextField() override;
    static std::shared_ptr<TextField> create();

    // The text, lines separated by '\n' (a '\r' given is read as a line break).
    // Setting it gives every character the default format.
    std::string text() const { return m_content.text(); }
    void setText(const std::string& value);
    // Replaces the text with formatted text (see parseHtmlText for the tags).
    void setHtmlText(const std::string& value);

    // The format new text takes (set text, typed text). Setting copies the set
    // attributes of the format; a null format raises ArgumentError.
    std::shared_ptr<TextFormat> defaultTextFormat() const;
    void setDefaultTextFormat(const std::shared_ptr<TextFormat>& format);
    // See EditableText::setTextFormat and getTextFormat; a null format raises
    // ArgumentError.
    void setTextFormat(const std::shared_ptr<TextFormat>& format, int32_t beginIndex = -1,
                       int32_t endIndex = -1);
    std::shared_ptr<TextFormat> getTextFormat(int32_t beginIndex = -1, int32_t endIndex = -1) const;

    // A TextFieldType; anything else raises ArgumentError. Setting it also puts an
    // input field into the Tab order and takes a dynamic one out of it.
    const std::string& type() const { return m_type; }
    void setType(const std::string& value);
    // A TextFieldAutoSize; anything else raises ArgumentError.
    const std::string& autoSize() const { return m_autoSize; }
    void setAutoSize(const std::string& value);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool value);
    // Whether Enter types a line break into an input field.
    bool multiline() const { return m_multiline; }
    void setMultiline(bool value) { m_multiline = value; }
    // Whether the fonts come only from fonts registered as embedded ones (a name
    // with none falls back to the system face all the same).
    bool embedFonts() const { return m_embedFonts; }
    void setEmbedFonts(bool value);
    bool selectable() const { return m_selectable; }
    void setSelectable(bool value);
    bool displayAsPassword() const { return m_displayAsPassword; }
    void setDisplayAsPassword(bool value);
    // An AntiAliasType and a GridFitType; anything else raises ArgumentError.
    const std::string& antiAliasType() const { return m_antiAliasType; }
    void setAntiAliasType(const std::string& value);
    const std::string& gridFitType() const { return m_gridFitType; }
    void setGridFitType(const std::string& value);

    // A one-pixel frame along the box and a fill behind the text, colours 0xRRGGBB.
    bool border() const { return m_border; }
    void setBorder(bool value);
    uint32_t borderColor() const { return m_borderColor; }
    void setBorderColor(uint32_t value);
    bool background() const { return m_background; }
    void setBackground(bool value);
    uint32_t backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(uint32_t value);

    // What the user may type: see TextRestriction for the pattern; nullopt allows
    // everything. maxChars 0 sets no limit. Neither limits text set from code.
    const std::optional<std::string>& restrict() const { return m_content.restrict(); }
    void setRestrict(std::optional<std::string> value) { m_content.setRestrict(std::move(value)); }
    int32_t maxChars() const { return m_content.maxChars(); }
    void setMaxChars(int32_t value) { m_content.setMaxChars(value); }

    // Size of the text in pixels, gutters excluded; 0 x 0 for no text.
    double textWidth() const { return m_layout->textWidth(); }
    double textHeight() const { return m_layout->textHeight(); }

    // The character under a point in the field's coordinates, or -1.
    int32_t getCharIndexAtPoint(double x, double y) const;

    // Selection, in characters; see EditableText::setSelection.
    int32_t selectionBeginIndex() const { return int32_t(m_content.selectionBeginIndex()); }
    int32_t selectionEndIndex() const { return int32_t(m_content.selectionEndIndex()); }
    int32_t caretIndex() const { return int32_t(m_content.caretIndex()); }
    void setSelection(int32_t beginIndex, int32_t endIndex);

    // The box: its width and height in the parent's coordinates set the box size.
    // With autoSize the size set stands until the text or its format changes.
    // Negative and NaN values are ignored.
    void setWidth(double value) override;
    void setHeight(double value) override;

    void drawContent(cairo_t* cr) const override;
    Rectangle contentBounds() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;

    void textInput(const std::string& utf8) override;
    void keyInput(const KeyboardEvent& event) override;

  private:
    // What autoSize may change while laying out: text and format changes fit
    // both sides; a size set from outside stands until the next such change.
    enum class Fit { Both, Height, Nothing };
    void relayout(Fit fit = Fit::Both);
    void layOutAt(double boxWidth);
    void changed(bool userEdit);
    void ensureCaretVisible();
    bool hasFocus() const;
    Point toLayout(double x, double y) const;

    void onMouseDown(MouseEvent& event);
    void onStageMouseMove(MouseEvent& event);
    void onStageMouseUp(MouseEvent& event);
    void onClick(MouseEvent& event);
    void onFocusChange(FocusEvent& event);
    void endPointerSelection();

    EditableText m_content;
    StyledText m_shown; // the content as drawn: masked for passwords
    std::unique_ptr<TextLayout> m_layout;
    double m_boxWidth = 100;
    double m_boxHeight = 100;
    std::string m_type = TextFieldType::DYNAMIC;
    std::string m_autoSize = TextFieldAutoSize::NONE;
    bool m_wordWrap = false;
    bool m_multiline = false;
    bool m_embedFonts = false;
    bool m_selectable = true;
    bool m_displayAsPassword = false;
    std::string m_antiAliasType = AntiAliasType::NORMAL;
    std::string m_gridFitType = GridFitType::PIXEL;
    bool m_border = false;
    uint32_t m_borderColor = 0x000000;
    bool m_background = false;
    uint32_t m_backgroundColor = 0xFFFFFF;
    // Scrolling of a field whose text outgrows it: pixels to the left, first line shown.
    double m_scrollX = 0;
    size_t m_firstLine = 0;
    // The stage whose pointer moves extend the selection while the button is down.
    std::weak_ptr<Stage> m_selectingOn;
};

} // namespace platform
