// The generated test datasets hold exactly the content that test_pattern.h describes,
// and a colour read back from a screen names the texel that shows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "test_pattern.h"

namespace {

// Returns an empty vector when the file can't be opened or is read short, so callers check the
// size before they index into the bytes.
std::vector<std::uint8_t> ReadAll(const std::string& name)
{
    std::vector<std::uint8_t> bytes;
    const std::string path = std::string(TEST_DATASETS_DIR) + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    std::fclose(f);
    return bytes;
}

TEST(TestPattern, ReliefFileHoldsTheCodeOfEveryTexel)
{
    const std::vector<std::uint8_t> relief = ReadAll("test_relief.bin");
    // 8192 * 4096 texels of 3 bytes. The loop below indexes without bounds checks, so a wrong size
    // has to stop the test here.
    ASSERT_EQ(relief.size(), 100663296u);
    // Mismatches are counted and only the first position is kept, as an expectation per texel
    // would run over 33 million times.
    std::size_t wrong = 0, misread = 0, stand_ins = 0;
    std::string first;
    for (std::int32_t row = 0; row < TEST_PATTERN_ROWS; ++row)
        for (std::int32_t col = 0; col < TEST_PATTERN_COLUMNS; ++col) {
            // A row takes 8192 * 3 = 24576 bytes, with red first in each texel.
            const std::size_t at = static_cast<std::size_t>(row) * 24576u + static_cast<std::size_t>(col) * 3u;
            const std::uint32_t rgb =
                static_cast<std::uint32_t>(relief[at] << 16 | relief[at + 1] << 8 | relief[at + 2]);
            std::int32_t c = -1, r = -1;
            const bool decoded = TestPatternTexelOf(rgb, &c, &r);
            if (rgb != TestPatternRelief(col, row))
                ++wrong;
            else if (!decoded || r != (row & ~1) || (c != col && c != col + 1))
                ++misread;
            else if (c == col + 1)
                ++stand_ins;  // a texel whose own code is an overlay colour
            else
                continue;
            if (first.empty())
                first = std::to_string(col) + ", " + std::to_string(row);
        }
    EXPECT_EQ(wrong, 0u) << "first at " << first;
    EXPECT_EQ(misread, 0u) << "first at " << first;
    // Both rows of a pair share a code, so each excluded colour is replaced in two texels: ten for
    // the five colours.
    EXPECT_EQ(stand_ins, 2u * std::size(TEST_PATTERN_EXCLUDED));
}

TEST(TestPattern, OverlayColoursAreNoTexel)
{
    // The last entry is an excluded colour with its top byte set; it must still be refused,
    // because decoding looks at the low 24 bits only.
    const struct {
        std::uint32_t rgb;
        bool texel;
    } cases[] = {
        {0xFFE182u, false}, {0x71F2D4u, false}, {0xF6F4DBu, false}, {0x14393Cu, false},   {0x153E41u, false},
        {0xFFE183u, true},  {0x000000u, true},  {0xFFFFFFu, true},  {0xFF153E41u, false},
    };
    for (const auto& c : cases) {
        std::int32_t col = 0, row = 0;
        EXPECT_EQ(TestPatternTexelOf(c.rgb, &col, &row), c.texel) << std::hex << c.rgb;
    }
    // The low 13 bits of 0x7FFFFF are 8191, the last column; the bits above them give row pair
    // 1023, hence row 2046.
    std::int32_t col = 0, row = 0;
    ASSERT_TRUE(TestPatternTexelOf(0x7FFFFFu, &col, &row));
    EXPECT_EQ(col, 8191);
    EXPECT_EQ(row, 2046);
}

TEST(TestPattern, ElevationFileFollowsTheFormula)
{
    const std::vector<std::uint8_t> grid = ReadAll("test_elevation.bin");
    // 5760 * 2880 cells of 2 bytes.
    ASSERT_EQ(grid.size(), 33177600u);
    std::size_t wrong = 0;
    for (std::int32_t row = 0; row < 2880; ++row)
        for (std::int32_t col = 0; col < 5760; ++col) {
            const std::size_t at = (static_cast<std::size_t>(row) * 5760u + static_cast<std::size_t>(col)) * 2u;
            // The low byte comes first. Each comparison adds 0 or 1 to the count.
            wrong += (grid[at] | grid[at + 1] << 8) != TestPatternElevationValue(col, row);
        }
    EXPECT_EQ(wrong, 0u);
    // Whole metres: 0 m at (2880, 1440), 2 m more per column east, 1 m more per row north.
    const struct {
        std::int32_t col, row;
        double metres;
    } cases[] = {{2880, 1440, 0.0}, {2881, 1440, 2.0}, {2880, 1439, 1.0}, {0, 2879, -7199.0}, {5759, 0, 7198.0}};
    // A stored step is half a metre and 20000 stands for 0 m: cell (0, 2879) stores 20000 - 11520
    // - 2878 = 5602, which gives 2801 - 10000 = -7199 m.
    for (const auto& c : cases)
        EXPECT_EQ(TestPatternElevationValue(c.col, c.row) * 0.5 - 10000.0, c.metres) << c.col << ", " << c.row;
}

TEST(TestPattern, BrokenVariantsAreOneByteOff)
{
    const std::vector<std::uint8_t> relief = ReadAll("test_relief.bin");
    const std::vector<std::uint8_t> short_relief = ReadAll("test_relief_short.bin");
    // The size must be settled before the contents: std::equal is given no end for its second
    // range and would read past a shorter one.
    ASSERT_EQ(short_relief.size() + 1, relief.size());
    EXPECT_TRUE(std::equal(short_relief.begin(), short_relief.end(), relief.begin()));
    const std::vector<std::uint8_t> grid = ReadAll("test_elevation.bin");
    const std::vector<std::uint8_t> long_grid = ReadAll("test_elevation_long.bin");
    ASSERT_EQ(long_grid.size(), grid.size() + 1);
    // All bytes of the proper grid come first, so the long file differs only by the one byte at
    // its end.
    EXPECT_TRUE(std::equal(grid.begin(), grid.end(), long_grid.begin()));
}

}  // namespace
