#pragma once

#include <cstddef>
#include <cstdint>

// The box blur every blurring filter is made of, on planes of one-byte samples
// (an alpha channel, or one channel of a picture). Each pass costs a constant
// number of operations per sample whatever the box's size: running sums along
// the rows and, for the columns, running sums of whole rows, so the inner loops
// run over contiguous bytes and vectorise.
namespace platform::boxBlur {

// A block of one-byte samples, rows `stride` bytes apart.
struct BytePlane {
    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t stride = 0;

    uint8_t* row(int32_t y) const { return data + ptrdiff_t(y) * stride; }
};

// Blurs the plane in place, `passes` times, with boxes boxX wide and boxY high:
// each pass first along the rows, then along the columns, every value rounded to
// nearest. A box covers the sample, the whole samples within (box - 1) / 2 on
// each side and the next one on each side at the fractional rest, so any width
// is centred; a width of 1 or less, or NaN, does not blur along that axis, a
// width above 255 blurs as 255. Samples beyond the plane count as 0.
void blurPlane(const BytePlane& plane, double boxX, double boxY, int32_t passes);

// How far `passes` boxes of width `box` spread a sample, in samples.
int32_t reach(double box, int32_t passes);

} // namespace platform::boxBlur
