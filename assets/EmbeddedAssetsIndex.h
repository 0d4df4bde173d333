#pragma once

#include <cstddef>
#include <cstdint>

// The table that the build generates from the files of assets/; private to
// EmbeddedAssets.cpp and the generated source.
namespace assets::detail {

struct Entry {
    const char* path;
    const uint8_t* begin;
    const uint8_t* end;
};

extern const Entry kEntries[];
extern const std::size_t kEntryCount;

} // namespace assets::detail
