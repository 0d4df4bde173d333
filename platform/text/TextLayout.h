#pragma once

#include "platform/geom/Rectangle.h"
#include "platform/text/GlyphCache.h"
#include "platform/text/StyledText.h"

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Breaks styled text into lines inside a text field's box and places every
// character. Coordinates are the field's own, in pixels: the text starts 2
// pixels in from the left and top edges (the gutter), as in every text field.
class TextLayout {
  public:
    static constexpr double GUTTER = 2;

    struct Options {
        double boxWidth = 100; // the field's width, gutters included
        bool wordWrap = false; // break lines at spaces to fit boxWidth
        bool embedFonts = false;
        bool pixelGrid = true; // draw glyphs at whole pixels
    };

    struct Line {
        size_t begin = 0; // first character on the line
        size_t end = 0;   // one past the last character shown (a line break is not shown)
        size_t next = 0;  // first character of the following line
        double top = 0;
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double left = 0;  // x of the first character
        double width = 0; // advance of the shown characters, trailing spaces excluded
        double height() const { return ascent + descent; }
        double baseline() const { return top + ascent; }
    };

    // Lays text out; `empty` gives the look of an empty field (the height of its
    // one empty line).
    TextLayout(const StyledText& text, const CharFormat& empty, const Options& options);

    const std::vector<Line>& lines() const { return m_lines; }
    // Widest line, margins and indent included; 0 for no text.
    double textWidth() const { return m_textWidth; }
    // Sum of the line heights and the leading between them; 0 for no text.
    double textHeight() const { return m_textHeight; }
    // Height of the field's content when it holds no text: one empty line.
    double emptyLineHeight() const;

    // x of the left edge of character i; for i == length, the end of the text.
    double charX(size_t i) const;
    // The line that shows character i (or the caret before it); the last line
    // for i == length.
    size_t lineOf(size_t i) const;
    // The character whose box holds the point, or -1 when there is none.
    int32_t charIndexAtPoint(double x, double y) const;
    // The caret position nearest to a point, for placing the caret with the pointer.
    size_t caretIndexNear(double x, double y) const;
    // The caret before character i, as a one-pixel-wide box of the line's height.
    Rectangle caretBounds(size_t i) const;

    // Where the caret before character i is drawn under the matrix m (field to
    // device), in field coordinates: on the pixel grid the characters stand a
    // little off their laid-out places (see draw), and the caret follows them.
    double drawnCaretX(size_t i, const StyledText& text, const cairo_matrix_t& m) const;

    // Draws the text (and a highlight behind the characters from selBegin to
    // selEnd) in field coordinates. The text passed must be the one laid out.
    void draw(cairo_t* cr, const StyledText& text, size_t selBegin, size_t selEnd) const;

  private:
    struct Placed {
        ScaledFace* face = nullptr;
        unsigned long glyph = 0;
        double x = 0;
        double advance = 0;
    };

    // Where the characters from line.begin to line.end (that one included, the
    // end of the line) are drawn, in field coordinates, under the matrix m.
    std::vector<double> drawnPositions(const Line& line, const StyledText& text,
                                       const cairo_matrix_t& m) const;
    double drawnBaseline(const Line& line, const cairo_matrix_t& m) const;
    bool onDeviceGrid(const cairo_matrix_t& m) const;

    void layoutParagraph(const StyledText& text, size_t begin, size_t end, const Options& options);
    void addLine(const StyledText& text, size_t begin, size_t end, size_t next, bool firstOfParagraph,
                 const CharFormat& paragraph, const Options& options);

    std::vector<Placed> m_placed;
    // The faces the characters use; Placed::face points into these.
    std::vector<std::shared_ptr<ScaledFace>> m_faces;
    std::vector<Line> m_lines;
    double m_textWidth = 0;
    double m_textHeight = 0;
    double m_emptyAscent = 0;
    double m_emptyDescent = 0;
    bool m_pixelGrid = true;
    size_t m_length = 0;
};

} // namespace platform
