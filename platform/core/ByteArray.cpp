/*
 * Implements the write side of ByteArray: each write first grows the vector so that the bytes from
 * the position on exist, zero-filling any gap left by a position past the end, then copies and
 * advances the position.
 */
#include "platform/core/ByteArray.h"

#include <algorithm>
#include <cstring>

namespace platform {

void ByteArray::makeRoomAtPosition(size_t count) {
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
}

void ByteArray::writeByte(int32_t value) {
    // Writing exactly at the end appends directly; a position past the end goes through
    // makeRoomAtPosition, so position 5 on 3 bytes leaves zeros at 3 and 4.
    if (m_position == m_bytes.size()) {
        m_bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        ++m_position;
        return;
    }
    makeRoomAtPosition(1);
    m_bytes[m_position++] = static_cast<uint8_t>(value & 0xFF);
}

void ByteArray::writeBytes(const uint8_t* data, size_t count) {
    if (count == 0)
        return;
    makeRoomAtPosition(count);
    std::memcpy(m_bytes.data() + m_position, data, count);
    m_position += count;
}

void ByteArray::writeUTFBytes(const std::string& text) {
    writeBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void ByteArray::setLength(size_t length) {
    m_bytes.resize(length);
    m_position = std::min(m_position, length);
}

void ByteArray::clear() {
    m_bytes.clear();
    m_position = 0;
}

} // namespace platform
