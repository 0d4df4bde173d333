#include "platform/bitmap/BitmapData.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {

BitmapData::BitmapData(int32_t width, int32_t height, bool transparent, uint32_t fillColor)
    : m_width(width), m_height(height), m_transparent(transparent)
{
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE ||
        int64_t(width) * int64_t(height) > MAX_PIXELS) {
        throw ArgumentError("Invalid BitmapData size " + std::to_string(width) + " x " + std::to_string(height));
    }
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        throw ArgumentError("Cannot allocate BitmapData of " + std::to_string(width) + " x " +
                            std::to_string(height));
    }
    fillRect(rect(), fillColor);
}

BitmapData::~BitmapData()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

void BitmapData::dispose()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_surface = nullptr;
}

uint32_t BitmapData::premultiply(uint32_t argb)
{
    uint32_t a = argb >> 24;
    if (a == 0xFF)
        return argb;
    if (a == 0)
        return 0;
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) | scale(argb & 0xFF);
}

uint32_t BitmapData::unpremultiply(uint32_t p)
{
    uint32_t a = p >> 24;
    if (a == 0xFF)
        return p;
    if (a == 0)
        return 0;
    auto unscale = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (unscale((p >> 16) & 0xFF) << 16) | (unscale((p >> 8) & 0xFF) << 8) | unscale(p & 0xFF);
}

const uint8_t* BitmapData::rowData(int32_t y) const
{
    return cairo_image_surface_get_data(m_surface) + size_t(y) * size_t(stride());
}

uint8_t* BitmapData::mutableRowData(int32_t y)
{
    return cairo_image_surface_get_data(m_surface) + size_t(y) * size_t(stride());
}

int32_t BitmapData::stride() const
{
    return m_surface ? cairo_image_surface_get_stride(m_surface) : 0;
}

void BitmapData::flush() const
{
    if (m_surface)
        cairo_surface_flush(m_surface);
}

void BitmapData::markDirty()
{
    if (m_surface)
        cairo_surface_mark_dirty(m_surface);
}

uint32_t BitmapData::getPixel32(int32_t x, int32_t y) const
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    flush();
    uint32_t p;
    std::memcpy(&p, rowData(y) + size_t(x) * 4, 4);
    return unpremultiply(p);
}

void BitmapData::setPixel32(int32_t x, int32_t y, uint32_t argb)
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    if (!m_transparent)
        argb |= 0xFF000000;
    flush();
    uint32_t p = premultiply(argb);
    std::memcpy(mutableRowData(y) + size_t(x) * 4, &p, 4);
    markDirty();
}

void BitmapData::setPixel(int32_t x, int32_t y, uint32_t rgb)
{
    uint32_t alpha = getPixel32(x, y) & 0xFF000000;
    setPixel32(x, y, alpha | (rgb & 0xFFFFFF));
}

void BitmapData::fillRect(const Rectangle& area, uint32_t argb)
{
    if (!m_surface)
        return;
    // The runtime rounds the rectangle to whole pixels before filling.
    double left = std::max(0.0, std::floor(area.x));
    double top = std::max(0.0, std::floor(area.y));
    double right = std::min(double(m_width), std::floor(area.x + area.width));
    double bottom = std::min(double(m_height), std::floor(area.y + area.height));
    if (!(right > left && bottom > top))
        return;
    if (!m_transparent)
        argb |= 0xFF000000;
    uint32_t p = premultiply(argb);
    flush();
    for (int32_t y = int32_t(top); y < int32_t(bottom); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(mutableRowData(y));
        std::fill(row + int32_t(left), row + int32_t(right), p);
    }
    markDirty();
}

std::shared_ptr<BitmapData> BitmapData::clone() const
{
    if (!m_surface)
        return nullptr;
    auto copy = create(m_width, m_height, m_transparent, 0);
    flush();
    copy->flush();
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(copy->mutableRowData(y), rowData(y), size_t(m_width) * 4);
    copy->markDirty();
    return copy;
}

} // namespace platform
