#pragma once

#include "platform/core/ByteArray.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace jpeg {

// The bit writer of an entropy-coded segment (T.81 F.1.2.3 and B.1.1.5): codes
// are packed most significant bit first, and every 0xFF byte of the segment is
// followed by a stuffed 0x00 so that a decoder never mistakes it for a marker.
//
// Bits gather in a 64-bit accumulator and leave four bytes at a time, without a
// branch, into a fixed staging buffer. Stuffing is done when the staging buffer
// is appended to the output ByteArray in large pieces. The bytes are exactly
// those of writing the codes one bit at a time.
class BitWriter {
  public:
    // Bytes of codes (stuffing included) that may be written after reserve()
    // before reserve() must be called again.
    static constexpr size_t MAX_BURST = 16384;

    BitWriter();

    // Starts a new segment that will be appended to output.
    void begin(platform::ByteArray& output);

    // Makes sure the next MAX_BURST bytes fit in the staging buffer.
    void reserve() {
        if (m_used > m_staging.size() - MAX_BURST)
            drain();
    }

    // Ends the segment: the last partial byte is completed with 1-bits (stuffed
    // like any other byte if it becomes 0xFF), and everything reaches the output.
    void finish();

    // The writer's state copied into a local object for a hot loop, so that the
    // compiler can keep it in registers across the byte stores (which may alias
    // anything); it is written back when the burst ends. While a burst lives the
    // writer itself must not be used.
    class Burst {
      public:
        explicit Burst(BitWriter& writer)
            : m_writer(writer), m_accumulator(writer.m_accumulator), m_pending(writer.m_pending),
              m_cursor(writer.m_staging.data() + writer.m_used) {}
        ~Burst() {
            m_writer.m_accumulator = m_accumulator;
            m_writer.m_pending = m_pending;
            m_writer.m_used = size_t(m_cursor - m_writer.m_staging.data());
        }
        Burst(const Burst&) = delete;
        Burst& operator=(const Burst&) = delete;

        // Appends the low len bits of bits, 0 <= len <= 32; the higher bits of
        // bits must be 0 when len < 32.
        void put(uint32_t bits, int32_t len) {
            m_accumulator = (m_accumulator << len) | bits;
            m_pending += len;
            // Four bytes are stored every time and kept only once 32 bits wait:
            // a branch here would be mispredicted too often to pay.
            int32_t full = m_pending >> 5;
            m_pending -= full << 5;
            uint32_t bigEndian = __builtin_bswap32(uint32_t(m_accumulator >> m_pending));
            std::memcpy(m_cursor, &bigEndian, 4);
            m_cursor += full << 2;
        }

      private:
        BitWriter& m_writer;
        uint64_t m_accumulator;
        int32_t m_pending;
        uint8_t* m_cursor;
    };

  private:
    void drain();

    // Unstuffed bytes of the segment, and room to stuff them before appending.
    std::vector<uint8_t> m_staging;
    std::vector<uint8_t> m_stuffed;
    size_t m_used = 0;
    uint64_t m_accumulator = 0;
    int32_t m_pending = 0;
    platform::ByteArray* m_output = nullptr;
};

} // namespace jpeg
