#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace assets {

// The bytes of an asset file built into the executable, by its path relative
// to the assets folder with forward slashes, e.g. "svg/page1.svg" or
// "fonts/PixelSeven.bdf". The match is exact: no "./", no leading slash, case
// counts. Returns nullopt for any path that names no embedded file (also for
// an empty path or a folder). The bytes live as long as the program.
std::optional<std::span<const uint8_t>> find(std::string_view path);

} // namespace assets
