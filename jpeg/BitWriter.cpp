#include "jpeg/BitWriter.h"

namespace jpeg {

namespace {

// Large enough that appending to the output is rare, small enough to stay in cache.
constexpr size_t STAGING_SIZE = 4 * BitWriter::MAX_BURST;

} // namespace

BitWriter::BitWriter() : m_staging(STAGING_SIZE), m_stuffed(2 * STAGING_SIZE) {}

void BitWriter::begin(platform::ByteArray& output) {
    m_output = &output;
    m_used = 0;
    m_accumulator = 0;
    m_pending = 0;
}

void BitWriter::drain() {
    // A 0xFF byte is followed by a stuffed 0x00; they are rare, so the bytes
    // between them are copied in runs.
    const uint8_t* from = m_staging.data();
    const uint8_t* end = from + m_used;
    uint8_t* to = m_stuffed.data();
    while (from < end) {
        const auto* marker = static_cast<const uint8_t*>(std::memchr(from, 0xFF, size_t(end - from)));
        const uint8_t* runEnd = marker ? marker + 1 : end;
        std::memcpy(to, from, size_t(runEnd - from));
        to += runEnd - from;
        from = runEnd;
        if (marker)
            *to++ = 0x00;
    }
    if (m_output && to != m_stuffed.data())
        m_output->writeBytes(m_stuffed.data(), size_t(to - m_stuffed.data()));
    m_used = 0;
}

void BitWriter::finish() {
    reserve();
    while (m_pending >= 8) {
        m_pending -= 8;
        m_staging[m_used++] = uint8_t(m_accumulator >> m_pending);
    }
    if (m_pending > 0) {
        int32_t fill = 8 - m_pending;
        m_staging[m_used++] = uint8_t((m_accumulator << fill) | ((1u << fill) - 1));
        m_pending = 0;
    }
    drain();
    m_output = nullptr;
}

} // namespace jpeg
