#include "jpeg/BitWriter.h"

namespace jpeg {

namespace {

// Large enough that appending to the output is rare, small enough to stay in cache.
constexpr size_t STAGING_SIZE = 4 * BitWriter::MAX_BURST;

} // namespace

BitWriter::BitWriter() : m_staging(STAGING_SIZE) {}

void BitWriter::begin(platform::ByteArray& output) {
    m_output = &output;
    m_used = 0;
    m_accumulator = 0;
    m_pending = 0;
}

void BitWriter::drain() {
    if (m_output && m_used > 0)
        m_output->writeBytes(m_staging.data(), m_used);
    m_used = 0;
}

void BitWriter::finish() {
    reserve();
    while (m_pending >= 8) {
        m_pending -= 8;
        emitByte(uint8_t(m_accumulator >> m_pending));
    }
    if (m_pending > 0) {
        int32_t fill = 8 - m_pending;
        emitByte(uint8_t((m_accumulator << fill) | ((1u << fill) - 1)));
        m_pending = 0;
    }
    drain();
    m_output = nullptr;
}

} // namespace jpeg
