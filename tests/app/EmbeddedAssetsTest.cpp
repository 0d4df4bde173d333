/*
 * Checks the embedded asset lookup against its generated index and the asset files in the source
 * tree. Every indexed path must be found with the entry's own bytes, a found file must equal the
 * file on disk, and near-miss paths must find nothing.
 */
#include "assets/EmbeddedAssets.h"
#include "assets/EmbeddedAssetsIndex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(BROVELA_SOURCE_DIR) + "/assets/" + relative, std::ios::binary);
    // A file that cannot be opened yields no bytes, which the non-empty check below rejects.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssets, EveryIndexedFileIsFoundByItsPathWithItsOwnBytes) {
    ASSERT_GT(assets::detail::kEntryCount, 0u);
    for (std::size_t i = 0; i < assets::detail::kEntryCount; ++i) {
        const auto& entry = assets::detail::kEntries[i];
        auto found = assets::find(entry.path);
        ASSERT_TRUE(found.has_value()) << entry.path;
        // The test requires the found bytes to start at the entry's own data pointer.
        EXPECT_EQ(found->data(), entry.begin) << entry.path;
        EXPECT_EQ(found->size(), static_cast<std::size_t>(entry.end - entry.begin)) << entry.path;
    }
}

TEST(EmbeddedAssets, FoundBytesEqualTheFileInTheSourceTree) {
    for (const char* path : {"movie.json"}) {
        auto found = assets::find(path);
        ASSERT_TRUE(found.has_value()) << path;
        std::vector<uint8_t> onDisk = readSourceFile(path);
        ASSERT_FALSE(onDisk.empty()) << path;
        EXPECT_EQ(std::vector<uint8_t>(found->begin(), found->end()), onDisk) << path;
    }
}

TEST(EmbeddedAssets, PathsThatNameNoFileFindNothing) {
    // Eleven bytes: the name followed by a NUL, which must not match the name alone.
    const std::string withNul("movie.json\0", 11);
    // These differ from a real path by case, a leading './' or '/', a trailing '/' or a directory
    // prefix, or they name a directory or lie past the last entry.
    for (std::string_view path :
         {std::string_view(""), std::string_view("movie"), std::string_view("./movie.json"),
          std::string_view("/movie.json"), std::string_view("MOVIE.JSON"), std::string_view("movie.json/"),
          std::string_view("../assets/movie.json"), std::string_view("svg"), std::string_view("svg/"),
          std::string_view(withNul), std::string_view("zzz/after-every-file")}) {
        EXPECT_FALSE(assets::find(path).has_value()) << path;
    }
}

} // namespace
