#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A growable buffer of bytes with a write position, as the encoder and the upload
// use it. Writing at the end appends; writing before the end overwrites.
class ByteArray {
  public:
    ByteArray() = default;

    // Writes the low 8 bits of value at the position and advances it.
    void writeByte(int32_t value);
    // Writes count bytes from data at the position and advances it.
    void writeBytes(const uint8_t* data, size_t count);
    // Writes the UTF-8 bytes of text at the position and advances it.
    void writeUTFBytes(const std::string& text);

    // Number of bytes held.
    size_t length() const { return m_bytes.size(); }
    // Shrinks or grows (with zeros) the buffer; the position is kept within it.
    void setLength(size_t length);

    size_t position() const { return m_position; }
    // Positions beyond the end are allowed; the next write fills the gap with zeros.
    void setPosition(size_t position) { m_position = position; }

    // Makes room for at least capacity bytes without changing the content.
    void reserve(size_t capacity) { m_bytes.reserve(capacity); }
    void clear();

    uint8_t operator[](size_t index) const { return m_bytes[index]; }
    const uint8_t* data() const { return m_bytes.data(); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

  private:
    void makeRoomAtPosition(size_t count);

    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

} // namespace platform
