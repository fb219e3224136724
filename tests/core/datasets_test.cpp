#include <gtest/gtest.h>

#include "tests/support/test_terrain.h"

namespace {

struct ColumnCase {
    double lon;
    std::int32_t W;
    std::int32_t col;
};

TEST(GridColumn, CellEdgesWrapAndClamp)
{
    const ColumnCase cases[] = {
        {180.0, 5760, 0},  // wraps to -180
        {-180.0, 5760, 0},
        {540.0, 5760, 0},
        {-540.0, 5760, 0},
        {179.99, 5760, 5759},
        {0.0, 8192, 4096},
        {0.0, 5760, 2880},
        {-180.0 + 1.0 / 16.0, 5760, 1},  // an interior edge belongs to the cell east of it
        {-180.0 + 1.0 / 16.0 - 1e-9, 5760, 0},
        {-0.0, 5760, 2880},
        {360.0, 5760, 2880},
        {179.999999999, 8192, 8191},
        {-179.999999999, 8192, 0},
    };
    for (const ColumnCase& c : cases)
        EXPECT_EQ(GridColumn(c.lon, c.W), c.col) << "lon " << c.lon << " W " << c.W;
}

struct RowCase {
    double lat;
    std::int32_t H;
    std::int32_t row;
};

TEST(GridRow, CellEdgesAndPolesClamp)
{
    const RowCase cases[] = {
        {90.0, 2880, 0},
        {-90.0, 2880, 2879},  // 2880 clamped
        {90.5, 2880, 0},      // -8 clamped
        {0.0, 2880, 1440},
        {0.0, 4096, 2048},
        {90.0 - 1.0 / 16.0, 2880, 1},  // an interior edge belongs to the cell south of it
        {90.0 - 1.0 / 16.0 + 1e-9, 2880, 0},
        {-90.0, 4096, 4095},
        {-95.0, 4096, 4095},
        {1e300, 2880, 0},
        {-1e300, 2880, 2879},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(GridRow(c.lat, c.H), c.row) << "lat " << c.lat << " H " << c.H;
}

TEST(WrapLongitude, RangeIsHalfOpen)
{
    // clang-format off
    const double cases[][2] = {
        {180.0, -180.0}, {-180.0, -180.0}, {540.0, -180.0}, {-540.0, -180.0},
        {179.999, 179.999}, {190.0, -170.0}, {-190.0, 170.0}, {0.0, 0.0}, {720.5, 0.5},
        // The largest doubles below +180 and below +540: (lon + 180) / 360 rounds up to a
        // whole number there, and the plain formula would give a hair below -180.
        {179.99999999999997, 179.99999999999997}, {539.99999999999989, 179.99999999999989},
        {-180.00000000000003, 179.99999999999997},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(WrapLongitude(c[0]), c[1]) << std::hexfloat << c[0];
    EXPECT_EQ(GridColumn(179.99999999999997, 5760), 5759);
}

TEST(ElevationDecoding, HalfMetreStepsFromMinusTenKilometres)
{
    EXPECT_EQ(DecodeElevation(20000), 0.0);
    EXPECT_EQ(DecodeElevation(0), -10000.0);
    EXPECT_EQ(DecodeElevation(41371), 10685.5);
    EXPECT_EQ(DecodeElevation(2037), -8981.5);
    EXPECT_EQ(DecodeElevation(65535), 22767.5);
}

TEST(ElevationAt, ReadsTheLittleEndianValueOfTheContainingCell)
{
    const ByteSpan elevation(TestElevationBlock());
    struct Case {
        double lon, lat;
        std::int32_t col, row;
    };
    const Case cases[] = {
        {-180.0, 90.0, 0, 0},
        {180.0, -90.0, 0, 2879},
        {0.0, 0.0, 2880, 1440},
        {179.99, 0.01, 5759, 1439},
        {-180.0 + 1.0 / 16.0, 90.0 - 1.0 / 16.0, 1, 1},
        {-17.968661, 6.997314, 2592, 1328},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElevationAt(elevation, c.lon, c.lat), DecodeElevation(TestElevationValue(c.col, c.row)))
            << c.lon << ", " << c.lat;

    // A value above 255 proves the byte order: the high byte is the second one.
    std::vector<std::uint8_t> one(ELEVATION_GRID_BYTES, 0);
    one[0] = 0x9B;  // 41371 = 0xA19B
    one[1] = 0xA1;
    EXPECT_EQ(ElevationAt(ByteSpan(one), -179.99, 89.99), 10685.5);
}

TEST(ReliefColor, PacksRedGreenBlueOfTheAddressedTexel)
{
    const TerrainData t = TestTerrain();
    const std::int32_t cells[][2] = {{0, 0}, {8191, 0}, {0, 4095}, {8191, 4095}, {4096, 2048}, {14, 1}};
    for (const auto& c : cells)
        EXPECT_EQ(ReliefColor(t.relief, c[0], c[1]), TestReliefValue(c[0], c[1])) << c[0] << ", " << c[1];

    std::vector<std::uint8_t> bytes(RELIEF_ROW_STRIDE * 2, 0);
    bytes[RELIEF_ROW_STRIDE + 3] = 0x12;
    bytes[RELIEF_ROW_STRIDE + 4] = 0x34;
    bytes[RELIEF_ROW_STRIDE + 5] = 0x56;
    EXPECT_EQ(ReliefColor(ByteSpan(bytes), 1, 1), 0x123456u);
}

}  // namespace
