#pragma once

#include "platform/geom/Point.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Reads the numbers of SVG attribute values (path data, points, transforms,
// view boxes): separated by white space and commas, or run together where a
// sign or a second decimal point starts the next one.
class NumberScanner {
  public:
    explicit NumberScanner(std::string_view text) : m_text(text) {}

    void skipSeparators() {
        while (m_pos < m_text.size() &&
               (std::isspace(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == ','))
            ++m_pos;
    }
    bool atEnd() {
        skipSeparators();
        return m_pos >= m_text.size();
    }
    char peek() {
        skipSeparators();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }
    char take() { return m_pos < m_text.size() ? m_text[m_pos++] : '\0'; }
    bool startsNumber() {
        char ch = peek();
        return std::isdigit(static_cast<unsigned char>(ch)) || ch == '-' || ch == '+' || ch == '.';
    }

    // Reads one number in SVG's syntax ("1.5.5" is 1.5 then .5; "1-2" is 1 then -2).
    std::optional<double> number() {
        skipSeparators();
        size_t start = m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
            ++m_pos;
        bool digits = false;
        while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
            ++m_pos;
            digits = true;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
                ++m_pos;
                digits = true;
            }
        }
        if (!digits) {
            m_pos = start;
            return std::nullopt;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            size_t mark = m_pos++;
            if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
                ++m_pos;
            if (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
                while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
                    ++m_pos;
            } else {
                m_pos = mark;
            }
        }
        std::string token(m_text.substr(start, m_pos - start));
        double value = std::strtod(token.c_str(), nullptr);
        if (!std::isfinite(value))
            return std::nullopt;
        return value;
    }

    // An arc flag is a single 0 or 1, which may stand without a separator.
    std::optional<bool> flag() {
        char ch = peek();
        if (ch != '0' && ch != '1')
            return std::nullopt;
        ++m_pos;
        return ch == '1';
    }

  private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// An outline as move/line/quad/cubic segments, with its bounding box.
struct Outline {
    enum class Op { Move, Line, Quad, Cubic, Close };
    struct Segment {
        Op op;
        platform::Point p[3];
    };
    std::vector<Segment> segments;

    void moveTo(platform::Point p) { segments.push_back({Op::Move, {p, {}, {}}}); }
    void lineTo(platform::Point p) { segments.push_back({Op::Line, {p, {}, {}}}); }
    void quadTo(platform::Point c, platform::Point p) { segments.push_back({Op::Quad, {c, p, {}}}); }
    void cubicTo(platform::Point c1, platform::Point c2, platform::Point p) {
        segments.push_back({Op::Cubic, {c1, c2, p}});
    }
    void close() { segments.push_back({Op::Close, {}}); }

    // Control points included: enough for objectBoundingBox gradients.
    bool bounds(double& minX, double& minY, double& maxX, double& maxY) const {
        bool any = false;
        for (const auto& segment : segments) {
            int count = segment.op == Op::Close   ? 0
                        : segment.op == Op::Quad  ? 2
                        : segment.op == Op::Cubic ? 3
                                                  : 1;
            for (int i = 0; i < count; ++i) {
                const platform::Point& p = segment.p[i];
                if (!any) {
                    minX = maxX = p.x;
                    minY = maxY = p.y;
                    any = true;
                }
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
        return any;
    }
};

// Appends SVG's endpoint arc from from to to, as cubic segments of at most a
// quarter turn each; a zero radius draws a straight line, coinciding ends nothing.
void appendArc(Outline& outline, platform::Point from, double rx, double ry, double xAxisRotation,
               bool largeArc, bool sweep, platform::Point to);
// Appends a closed ellipse centred on (cx, cy).
void appendEllipse(Outline& outline, double cx, double cy, double rx, double ry);
// Reads SVG path data (M L H V C S Q T A Z, absolute and relative); reading
// stops at the first malformed command and keeps what came before.
Outline parsePathData(std::string_view d);

} // namespace app
