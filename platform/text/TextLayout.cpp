/*
 * Turns styled text into positioned glyphs and draws them with cairo. The constructor gives each
 * character a face, a glyph and an advance, then splits the text at '\n' into paragraphs.
 * layoutParagraph chooses where lines wrap, and addLine fixes each line's top, height, alignment
 * and the x of its characters, so lines must be added in text order. The query methods (charX,
 * lineOf, hit tests, caret boxes) only read the stored lines and placements. draw and drawnCaretX
 * share drawnPositions, which may shift characters to whole device pixels, so a caret drawn this
 * way matches the glyphs.
 */
#include "platform/text/TextLayout.h"

#include "platform/text/Font.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool isBreakingSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

// Resolves the format's font, bold and italic settings (and whether embedded fonts are wanted) to
// a font, then gets its face at the format's size.
std::shared_ptr<ScaledFace> faceOf(const CharFormat& f, bool embedFonts) {
    return ScaledFace::get(Font::resolve(f.font, f.bold, f.italic, embedFonts), f.size);
}

double roundHalfUp(double v) {
    return std::floor(v + 0.5);
}

// rgb is read as 0xRRGGBB, and bits above the low 24 are ignored. For 0x336699 the source becomes
// (0.2, 0.4, 0.6).
void setColor(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

} // namespace

TextLayout::TextLayout(const StyledText& text, const CharFormat& empty, const Options& options)
    : m_pixelGrid(options.pixelGrid), m_length(text.chars.size()) {
    // Keeps every face a character uses alive for as long as the layout.
    auto use = [this](std::shared_ptr<ScaledFace> face) {
        // The raw pointer is taken before face may be moved. When an equal pointer is already
        // kept, face is dropped, but the kept copy holds the same object, so raw stays valid.
        ScaledFace* raw = face.get();
        if (std::find(m_faces.begin(), m_faces.end(), face) == m_faces.end()) {
            m_faces.push_back(std::move(face));
        }
        return raw;
    };
    ScaledFace* emptyFace = use(faceOf(empty, options.embedFonts));
    m_emptyAscent = emptyFace->ascent();
    m_emptyDescent = emptyFace->descent();

    // Every character gets a Placed entry, '\n' included. A '\n' keeps glyph 0 and advance 0 and
    // is never drawn.
    m_placed.resize(m_length);
    const CharFormat* lastFormat = nullptr;
    ScaledFace* face = nullptr;
    for (size_t i = 0; i < m_length; ++i) {
        const CharFormat& f = text.formats[i];
        char32_t c = text.chars[i];
        // Formats are compared by value, so a face is looked up only where the format differs from
        // the previous character's.
        if (!lastFormat || !(f == *lastFormat)) {
            face = use(faceOf(f, options.embedFonts));
            lastFormat = &f;
        }
        Placed& p = m_placed[i];
        p.face = face;
        if (c == U'\n') {
            continue;
        }
        if (c == U'\t') {
            // A tab is as wide as four spaces; there are no tab stops.
            const ScaledFace::Glyph& space = face->glyph(U' ');
            p.glyph = space.index;
            p.advance = 4 * space.advance + f.letterSpacing;
            continue;
        }
        ScaledFace::Glyph g = face->glyph(c);
        if (g.index == 0) {
            // Fonts drawn for one purpose (the pixel font) lack many characters;
            // the system face shows them rather than an empty box.
            auto fallback = ScaledFace::get(Font::resolve("", f.bold, f.italic, false), f.size);
            const ScaledFace::Glyph& fg = fallback->glyph(c);
            // The fallback is kept only when it has the glyph. Otherwise the character keeps the
            // primary face's index 0 and that glyph's advance.
            if (fg.index != 0) {
                g = fg;
                p.face = use(std::move(fallback));
            }
        }
        p.glyph = g.index;
        p.advance = g.advance + f.letterSpacing;
    }

    // Text ending in '\n' yields a last, empty paragraph at m_length, and empty text yields one
    // empty paragraph. So m_lines is never empty after construction, and charX, lineOf and
    // caretIndexNear rely on that.
    size_t start = 0;
    while (true) {
        size_t end = text.chars.find(U'\n', start);
        if (end == std::u32string::npos) {
            end = m_length;
        }
        layoutParagraph(text, start, end, options);
        if (end == m_length) {
            break;
        }
        start = end + 1;
    }
    if (m_length > 0) {
        const Line& last = m_lines.back();
        // The leading after the last line is not counted, and GUTTER is taken off because the
        // first line's top starts at GUTTER.
        m_textHeight = last.top + last.height() - GUTTER;
    }
}

void TextLayout::layoutParagraph(const StyledText& text, size_t begin, size_t end, const Options& options) {
    // Margins, indent, alignment and leading come from the paragraph's first character. An empty
    // last paragraph takes the format of the '\n' before it, and empty text takes a default
    // CharFormat.
    CharFormat paragraph;
    if (begin < m_length) {
        paragraph = text.formats[begin];
    } else if (m_length > 0) {
        paragraph = text.formats[m_length - 1];
    }
    // Room left for characters; only a paragraph's first line also loses the indent.
    auto available = [&](bool first) {
        return options.boxWidth - 2 * GUTTER - paragraph.leftMargin - paragraph.rightMargin -
               (first ? paragraph.indent : 0);
    };

    size_t lineStart = begin;
    size_t lastBreak = begin; // a line may break after a run of spaces, never at its own start
    bool first = true;
    double x = 0;
    for (size_t i = begin; i < end; ++i) {
        const double advance = m_placed[i].advance;
        const bool space = isBreakingSpace(text.chars[i]);
        // Only a non-space character can force a break, so spaces hang past the right edge instead
        // of opening a new line. The i > lineStart test keeps a character wider than the box on a
        // line of its own. Example: "ab cd", each advance 10, room 35: at 'c', x + 10 = 40 > 35
        // and lastBreak is 3, so "ab " becomes a line and "cd" starts the next.
        if (options.wordWrap && !space && i > lineStart && x + advance > available(first)) {
            // With no space since the line began, the word is cut at the character that overflows.
            size_t breakAt = lastBreak > lineStart ? lastBreak : i;
            addLine(text, lineStart, breakAt, breakAt, first, paragraph, options);
            first = false;
            lineStart = breakAt;
            lastBreak = breakAt;
            x = 0;
            // The characters from the break up to i have moved to the new line, so their advances
            // are summed again to measure it.
            for (size_t k = breakAt; k < i; ++k) {
                x += m_placed[k].advance;
            }
        }
        if (space) {
            lastBreak = i + 1;
        }
        x += advance;
    }
    // next skips the '\n' that ends the paragraph. The text's last line gets next == m_length,
    // which lineOf relies on.
    addLine(text, lineStart, end, end < m_length ? end + 1 : end, first, paragraph, options);
}

void TextLayout::addLine(const StyledText& text, size_t begin, size_t end, size_t next, bool firstOfParagraph,
                         const CharFormat& paragraph, const Options& options) {
    Line line;
    line.begin = begin;
    line.end = end;
    line.next = next;
    // Each line starts below the previous line's height plus that line's leading.
    line.top =
        m_lines.empty() ? GUTTER : m_lines.back().top + m_lines.back().height() + m_lines.back().leading;
    line.leading = paragraph.leading;

    for (size_t k = begin; k < end; ++k) {
        line.ascent = std::max(line.ascent, m_placed[k].face->ascent());
        line.descent = std::max(line.descent, m_placed[k].face->descent());
    }
    // An empty line takes the face at its place (the '\n' ending it) or, at the end of the text,
    // the last character's face. Only empty text uses the metrics of the empty format.
    if (begin == end) {
        // An empty line is as tall as the text that would be typed into it.
        if (m_length > 0) {
            size_t from = begin < m_length ? begin : m_length - 1;
            line.ascent = m_placed[from].face->ascent();
            line.descent = m_placed[from].face->descent();
        } else {
            line.ascent = m_emptyAscent;
            line.descent = m_emptyDescent;
        }
    }

    size_t shownEnd = end;
    // Trailing spaces count for wrapping but not for the width used in alignment, so a
    // right-aligned wrapped line ends flush at its last visible character.
    while (shownEnd > begin && isBreakingSpace(text.chars[shownEnd - 1])) {
        --shownEnd;
    }
    for (size_t k = begin; k < shownEnd; ++k) {
        line.width += m_placed[k].advance;
    }

    const double indent = firstOfParagraph ? paragraph.indent : 0;
    const double start = GUTTER + paragraph.leftMargin + indent;
    const double room = options.boxWidth - 2 * GUTTER - paragraph.leftMargin - paragraph.rightMargin - indent;
    line.left = start;
    // Example: start 2, room 96, width 40: CENTER puts left at 2 + 28 = 30, and RIGHT puts it at 2
    // + 56 = 58.
    if (paragraph.align == TextFormatAlign::CENTER) {
        line.left = start + (room - line.width) / 2;
    } else if (paragraph.align == TextFormatAlign::RIGHT) {
        line.left = start + room - line.width;
    }

    double x = line.left;
    for (size_t k = begin; k < end; ++k) {
        m_placed[k].x = x;
        x += m_placed[k].advance;
    }
    if (end < m_length) {
        // On a wrapped line, m_placed[end] is the next line's first character, and the next
        // addLine overwrites it. On a paragraph's last line it is the '\n', which keeps this x.
        m_placed[end].x = x; // the line break sits after the last character
    }
    // Only the line of empty text leaves m_textWidth untouched. The gutters are never included.
    if (end > begin || m_length > 0) {
        m_textWidth =
            std::max(m_textWidth, paragraph.leftMargin + indent + line.width + paragraph.rightMargin);
    }
    m_lines.push_back(line);
}

double TextLayout::emptyLineHeight() const {
    return m_emptyAscent + m_emptyDescent;
}

// For i == m_length, the caret sits at the left of an empty last line, or else right after the
// last character.
double TextLayout::charX(size_t i) const {
    if (i < m_length) {
        return m_placed[i].x;
    }
    const Line& last = m_lines.back();
    if (last.begin == last.end) {
        return last.left;
    }
    return m_placed[m_length - 1].x + m_placed[m_length - 1].advance;
}

// A position belongs to the first line whose next lies beyond it, so the caret at a wrap point
// goes to the start of the following line. The search is linear in the number of lines.
size_t TextLayout::lineOf(size_t i) const {
    for (size_t l = 0; l < m_lines.size(); ++l) {
        if (i < m_lines[l].next) {
            return l;
        }
    }
    return m_lines.size() - 1;
}

int32_t TextLayout::charIndexAtPoint(double x, double y) const {
    for (const Line& line : m_lines) {
        // A line's band includes the leading below it, so a point in the gap between lines hits
        // the line above.
        if (y < line.top || y >= line.top + line.height() + line.leading) {
            continue;
        }
        for (size_t k = line.begin; k < line.end; ++k) {
            if (x >= m_placed[k].x && x < m_placed[k].x + m_placed[k].advance) {
                return static_cast<int32_t>(k);
            }
        }
        // The point is inside this line's band but beside all of its characters.
        return -1;
    }
    return -1;
}

size_t TextLayout::caretIndexNear(double x, double y) const {
    // Points below every line go to the last line.
    const Line* line = &m_lines.back();
    for (const Line& l : m_lines) {
        if (y < l.top + l.height() + l.leading) {
            line = &l;
            break;
        }
    }
    for (size_t k = line->begin; k < line->end; ++k) {
        // The caret goes before the first character whose midpoint lies right of x. Example: for a
        // character at x 10 with advance 8, any x below 14 is chosen; past every midpoint, the
        // caret goes to the line's end.
        if (x < m_placed[k].x + m_placed[k].advance / 2) {
            return k;
        }
    }
    return line->end;
}

Rectangle TextLayout::caretBounds(size_t i) const {
    const Line& line = m_lines[lineOf(i)];
    // The box uses the laid-out x, not the grid-snapped x that drawnCaretX gives.
    return Rectangle(charX(i), line.top, 1, line.height());
}

bool TextLayout::onDeviceGrid(const cairo_matrix_t& m) const {
    // Snapping needs device pixels that line up with the field's axes.
    return m_pixelGrid && m.xy == 0 && m.yx == 0 && m.xx != 0 && m.yy != 0;
}

std::vector<double> TextLayout::drawnPositions(const Line& line, const StyledText& text,
                                               const cairo_matrix_t& m) const {
    std::vector<double> at;
    at.reserve(line.end - line.begin + 1);
    if (!onDeviceGrid(m)) {
        // Off the grid the rasteriser places every glyph where the layout put it.
        for (size_t k = line.begin; k < line.end; ++k) {
            at.push_back(m_placed[k].x);
        }
        // The last entry is the line's end: after its last character, or line.left for an empty
        // line.
        at.push_back(line.end > line.begin ? m_placed[line.end - 1].x + m_placed[line.end - 1].advance
                                           : line.left);
        return at;
    }
    // Laid out at the device's resolution: each word starts at the device pixel
    // nearest its place and its letters follow at advances rounded to whole
    // device pixels, so that equal letters stand equally far apart at every
    // scale. Rounding each position on its own would make gaps of the same
    // letters differ by a device pixel. Starting every word afresh keeps the
    // drawn text within a word's rounding of the layout (caret, selection).
    double device = roundHalfUp(line.left * m.xx + m.x0);
    for (size_t k = line.begin; k <= line.end; ++k) {
        if (k > line.begin) {
            // At line.end the position always follows the previous character, so the result has
            // line.end - line.begin + 1 entries.
            const bool wordStart = k < line.end && isBreakingSpace(text.chars[k - 1]);
            device = wordStart ? roundHalfUp(m_placed[k].x * m.xx + m.x0)
                               : device + roundHalfUp(m_placed[k - 1].advance * m.xx);
        }
        at.push_back((device - m.x0) / m.xx);
    }
    return at;
}

double TextLayout::drawnCaretX(size_t i, const StyledText& text, const cairo_matrix_t& m) const {
    const Line& line = m_lines[lineOf(i)];
    // Clamping keeps the index within the positions of the line that lineOf chose.
    const size_t at = std::clamp(i, line.begin, line.end);
    return drawnPositions(line, text, m)[at - line.begin];
}

double TextLayout::drawnBaseline(const Line& line, const cairo_matrix_t& m) const {
    if (!onDeviceGrid(m)) {
        return line.baseline();
    }
    // The baseline moves to the nearest device row and is then mapped back to field coordinates.
    return (roundHalfUp(line.baseline() * m.yy + m.y0) - m.y0) / m.yy;
}

void TextLayout::draw(cairo_t* cr, const StyledText& text, size_t selBegin, size_t selEnd) const {
    cairo_save(cr);
    // Only what can show is drawn: long texts cost what their visible part
    // costs, and far-off positions never reach cairo.
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);

    std::vector<cairo_glyph_t> glyphs;
    std::vector<double> at;
    for (const Line& line : m_lines) {
        // Lines wholly outside the clip's vertical range are skipped before any positions are
        // computed.
        if (line.top > clipBottom || line.top + line.height() < clipTop) {
            continue;
        }
        at = drawnPositions(line, text, toDevice);
        auto drawnX = [&](size_t k) { return at[k - line.begin]; };

        // The highlight covers [selBegin, selEnd) on this line. It uses drawn positions so it
        // lines up with the glyphs, and it is clamped to one pixel beyond the clip.
        const size_t from = std::max(selBegin, line.begin);
        const size_t to = std::min(selEnd, line.end);
        if (from < to) {
            const double left = std::max(drawnX(from), clipLeft - 1);
            const double right = std::min(drawnX(to), clipRight + 1);
            if (right > left) {
                cairo_set_source_rgb(cr, 0.6, 0.78, 1.0);
                cairo_rectangle(cr, left, line.top, right - left, line.height());
                cairo_fill(cr);
            }
        }

        const double baseline = drawnBaseline(line, toDevice);
        size_t k = line.begin;
        while (k < line.end) {
            // One run: the characters sharing a face and a colour.
            size_t runEnd = k;
            const uint32_t color = text.formats[k].color;
            const bool underline = text.formats[k].underline;
            // A run also ends where underline changes, so each underline is a single rectangle
            // across its run.
            while (runEnd < line.end && m_placed[runEnd].face == m_placed[k].face &&
                   text.formats[runEnd].color == color && text.formats[runEnd].underline == underline) {
                ++runEnd;
            }
            glyphs.clear();
            // Culling uses the laid-out x widened by the face size, since glyph ink can reach past
            // the advance box.
            const double margin = m_placed[k].face->size();
            for (size_t g = k; g < runEnd; ++g) {
                const double x = m_placed[g].x;
                if (x + m_placed[g].advance + margin < clipLeft || x - margin > clipRight) {
                    continue;
                }
                // Spaces and tabs carry a glyph only for their advance and draw nothing. Glyph 0
                // means no face had the character.
                if (m_placed[g].glyph != 0 && !isBreakingSpace(text.chars[g])) {
                    glyphs.push_back({m_placed[g].glyph, drawnX(g), baseline});
                }
            }
            setColor(cr, color);
            if (!glyphs.empty()) {
                cairo_set_scaled_font(cr, m_placed[k].face->scaledFont());
                cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
            }
            if (underline) {
                const double size = m_placed[k].face->size();
                const double thickness = std::max(1.0, std::floor(size / 14));
                const double left = std::max(drawnX(k), clipLeft - 1);
                const double right = std::min(drawnX(runEnd), clipRight + 1);
                if (right > left) {
                    cairo_rectangle(cr, left, baseline + std::max(1.0, std::floor(size / 10)), right - left,
                                    thickness);
                    cairo_fill(cr);
                }
            }
            k = runEnd;
        }
    }
    cairo_restore(cr);
}

} // namespace platform
