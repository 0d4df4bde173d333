/*
 * Looks up embedded asset bytes by binary search over the generated table, so its entries must be
 * sorted by path in plain byte order.
 */
#include "assets/EmbeddedAssets.h"

#include "assets/EmbeddedAssetsIndex.h"

#include <algorithm>

namespace assets {

std::optional<std::span<const uint8_t>> find(std::string_view path) {
    const detail::Entry* first = detail::kEntries;
    const detail::Entry* last = detail::kEntries + detail::kEntryCount;
    const detail::Entry* it = std::lower_bound(
        first, last, path, [](const detail::Entry& entry, std::string_view key) { return entry.path < key; });
    // The search returns the first entry whose path is not less than the key, so only an exact
    // match counts.
    if (it == last || it->path != path)
        return std::nullopt;
    // An entry with begin equal to end gives an empty span, not nullopt.
    return std::span<const uint8_t>(it->begin, static_cast<std::size_t>(it->end - it->begin));
}

} // namespace assets
