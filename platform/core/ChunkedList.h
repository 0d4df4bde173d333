#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

// A sequence kept in chunks of a fixed number of elements: appending never moves
// what is there, so a long one never copies itself to grow, and letting it go
// frees one block a chunk rather than one a handful of elements (a stroke of
// 20,000 moves holds some 140,000 path segments).
template <class T, size_t CHUNK = 1024> class ChunkedList {
  public:
    void push_back(const T& value) {
        if (m_size == m_chunks.size() * CHUNK)
            m_chunks.push_back(std::make_unique<T[]>(CHUNK));
        (*this)[m_size] = value;
        ++m_size;
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return m_chunks[i / CHUNK][i % CHUNK]; }
    const T& operator[](size_t i) const { return m_chunks[i / CHUNK][i % CHUNK]; }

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
    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_size = 0;
};

} // namespace platform
