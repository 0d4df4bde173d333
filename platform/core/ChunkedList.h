#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

// A sequence kept in chunks: appending never moves what is there, so a long one
// never copies itself to grow, and letting it go frees one block a chunk rather
// than one a handful of elements (a stroke of 20,000 moves holds some 140,000
// path segments). The first chunks are small and double up to CHUNK elements,
// so that the many short lists (a button's outline) stay small.
template <class T, size_t CHUNK = 1024> class ChunkedList {
    static constexpr size_t FIRST = 16;
    static_assert(std::has_single_bit(CHUNK) && CHUNK >= FIRST);
    // The chunks before the first of CHUNK elements, and what they hold.
    static constexpr size_t DOUBLINGS = std::bit_width(CHUNK / FIRST) - 1;
    static constexpr size_t SMALL = CHUNK - FIRST;

  public:
    void push_back(const T& value) {
        if (m_size == m_capacity) {
            const size_t k = m_chunks.size();
            const size_t length = k < DOUBLINGS ? FIRST << k : CHUNK;
            m_chunks.push_back(std::make_unique<T[]>(length));
            m_capacity += length;
        }
        (*this)[m_size] = value;
        ++m_size;
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return m_chunks[chunkOf(i)][offsetOf(i)]; }
    const T& operator[](size_t i) const { return m_chunks[chunkOf(i)][offsetOf(i)]; }

    class const_iterator {
      public:
        const_iterator(const ChunkedList* list, size_t index) : m_list(list), m_index(index) {}
        const T& operator*() const { return (*m_list)[m_index]; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

      private:
        const ChunkedList* m_list;
        size_t m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

  private:
    // Chunk k < DOUBLINGS holds FIRST << k elements from FIRST * (2^k - 1) on.
    static size_t chunkOf(size_t i) {
        return i < SMALL ? std::bit_width(i / FIRST + 1) - 1 : DOUBLINGS + (i - SMALL) / CHUNK;
    }
    static size_t offsetOf(size_t i) {
        return i < SMALL ? i - FIRST * ((size_t(1) << chunkOf(i)) - 1) : (i - SMALL) % CHUNK;
    }

    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace platform
