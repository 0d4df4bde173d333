#include "platform/bitmap/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::boxBlur {
namespace {

// A box of fractional width covers the sample, `whole` full samples on each side
// and one more sample on each side at a fractional weight, so a blur of 2.5 lies
// between those of 2 and 3. Weights are in 256ths.
struct Box {
    int32_t whole = 0;
    uint32_t edgeWeight = 0;
    uint32_t total = 256;

    explicit Box(double width) {
        if (!(width > 1))
            return;
        // The runtime's largest blur.
        width = std::min(width, 255.0);
        double radius = (width - 1) / 2;
        whole = int32_t(std::floor(radius));
        edgeWeight = uint32_t(std::lround((radius - whole) * 256));
        if (edgeWeight == 256) {
            ++whole;
            edgeWeight = 0;
        }
        total = uint32_t(2 * whole + 1) * 256 + 2 * edgeWeight;
    }
    bool blurs() const { return whole > 0 || edgeWeight > 0; }
    int32_t reach() const { return whole + (edgeWeight > 0 ? 1 : 0); }
};

// The weighted sum of a box, rounded to the nearest sample value: (sum * 256 +
// edges * edgeWeight + total / 2) / total, the division done as a multiplication
// by a reciprocal that is exact for every numerator below 2^26 (a box's weighted
// sums stay below 256 * 65280 < 2^24).
struct BoxAverage {
    uint32_t edgeWeight;
    uint32_t half;
    uint32_t multiplier;
    uint32_t shift;

    explicit BoxAverage(const Box& box) : edgeWeight(box.edgeWeight), half(box.total / 2) {
        uint32_t bits = 0;
        while ((uint32_t(1) << bits) < box.total)
            ++bits;
        shift = 26 + bits;
        multiplier = uint32_t((uint64_t(1) << shift) / box.total + 1);
    }
    uint8_t operator()(uint32_t sum, uint32_t edges) const {
        uint32_t numerator = sum * 256 + edges * edgeWeight + half;
        return uint8_t((uint64_t(numerator) * multiplier) >> shift);
    }
};

// One pass along every row, in place. Each row is copied with box.whole + 1
// zeros on each side; its prefix sums give every box's sum with one subtraction.
void blurRows(const BytePlane& plane, const Box& box) {
    const BoxAverage average(box);
    const int32_t pad = box.whole + 1;
    const int32_t n = plane.width;
    std::vector<uint32_t> padded(size_t(n + 2 * pad), 0);
    std::vector<uint32_t> prefix(padded.size() + 1, 0);
    const int32_t span = 2 * box.whole + 1;
    for (int32_t y = 0; y < plane.height; ++y) {
        uint8_t* row = plane.row(y);
        for (int32_t x = 0; x < n; ++x)
            padded[size_t(x + pad)] = row[x];
        // The box of sample x covers padded indices x + 1 .. x + span; its two
        // fractional neighbours are x and x + span + 1.
        const uint32_t* s = padded.data();
        if (box.whole == 0) {
            // A box of one whole sample (widths up to 3) needs no running sum.
            for (int32_t x = 0; x < n; ++x)
                row[x] = average(s[x + 1], s[x] + s[x + 2]);
            continue;
        }
        uint32_t running = 0;
        for (size_t k = 0; k < padded.size(); ++k) {
            running += padded[k];
            prefix[k + 1] = running;
        }
        const uint32_t* p = prefix.data();
        for (int32_t x = 0; x < n; ++x)
            row[x] = average(p[x + 1 + span] - p[x + 1], s[x] + s[x + span + 1]);
    }
}

// One pass along every column, in place: the rows of the plane are kept as they
// were, and a running sum per column moves down one row at a time.
void blurColumns(const BytePlane& plane, const Box& box, std::vector<uint8_t>& before) {
    const BoxAverage average(box);
    const int32_t w = plane.width, h = plane.height;
    const size_t rowBytes = size_t(w);
    before.resize(rowBytes * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(&before[size_t(y) * rowBytes], plane.row(y), rowBytes);
    auto old = [&](int32_t y) -> const uint8_t* {
        return y >= 0 && y < h ? &before[size_t(y) * rowBytes] : nullptr;
    };
    std::vector<uint32_t> sums(rowBytes, 0);
    std::vector<uint32_t> edges(rowBytes, 0);
    for (int32_t y = 0; y <= std::min(box.whole, h - 1); ++y) {
        const uint8_t* r = old(y);
        for (int32_t x = 0; x < w; ++x)
            sums[size_t(x)] += r[x];
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* above = old(y - box.whole - 1);
        const uint8_t* below = old(y + box.whole + 1);
        std::fill(edges.begin(), edges.end(), 0);
        if (above)
            for (int32_t x = 0; x < w; ++x)
                edges[size_t(x)] += above[x];
        if (below)
            for (int32_t x = 0; x < w; ++x)
                edges[size_t(x)] += below[x];
        uint8_t* out = plane.row(y);
        for (int32_t x = 0; x < w; ++x)
            out[x] = average(sums[size_t(x)], edges[size_t(x)]);
        // Move the box down: the row past its bottom enters, its top row leaves.
        if (below)
            for (int32_t x = 0; x < w; ++x)
                sums[size_t(x)] += below[x];
        if (const uint8_t* leaving = old(y - box.whole))
            for (int32_t x = 0; x < w; ++x)
                sums[size_t(x)] -= leaving[x];
    }
}

} // namespace

void blurPlane(const BytePlane& plane, double boxX, double boxY, int32_t passes) {
    if (!plane.data || plane.width <= 0 || plane.height <= 0)
        return;
    const Box bx(boxX), by(boxY);
    std::vector<uint8_t> before;
    for (int32_t pass = 0; pass < passes; ++pass) {
        if (bx.blurs())
            blurRows(plane, bx);
        if (by.blurs())
            blurColumns(plane, by, before);
    }
}

int32_t reach(double box, int32_t passes) {
    return Box(box).reach() * std::max(0, passes);
}

} // namespace platform::boxBlur
