#include <gtest/gtest.h>

#include <cmath>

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

// Every finite double is a whole number of turns plus the exact remainder that comes back
// (the expected values from exact integer arithmetic), far beyond where a quotient by 360
// still has room for the turns; zero comes back without a sign.
TEST(WrapLongitude, ExactAtEveryMagnitude)
{
    // clang-format off
    const double cases[][2] = {
        {-1017620099581886600000000000000.0, 136.0},  // a pasted number; 2^47 before
        {1e22, -80.0}, {3.0 * 4611686018427387904.0, -168.0}, {2305843009213693952.0 + 512.0, 64.0},
        {1.7976931348623157e308, 128.0}, {-1.7976931348623157e308, -128.0}, {1e300, 0.0}, {-1e300, 0.0},
        {4.9406564584124654e-324, 4.9406564584124654e-324}, {-4.9406564584124654e-324, -4.9406564584124654e-324},
        {-0.0, 0.0}, {-360.0, 0.0}, {-720.0, 0.0}, {360.0, 0.0},
    };
    // clang-format on
    for (const auto& c : cases) {
        const double w = WrapLongitude(c[0]);
        EXPECT_EQ(w, c[1]) << std::hexfloat << c[0];
        EXPECT_EQ(std::signbit(w), std::signbit(c[1])) << std::hexfloat << c[0];
    }
    EXPECT_EQ(GridColumn(-1017620099581886600000000000000.0, 5760), 5056);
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

namespace {

// A global grid of 8 x 4 cells (45 degrees each) of the given elevations in metres, row 0
// the northernmost: cell spacing at the rows' centre latitudes 67.5 and 22.5 degrees
// (north and south alike) and in every row.
constexpr double DX_67_5 = 522190.9719505317;   // 2 pi R cos(67.5) / 8
constexpr double DX_22_5 = 1260680.5266317618;  // 2 pi R cos(22.5) / 8
constexpr double DY_45 = 1364550.7690867267;    // pi R / 4

std::vector<std::uint8_t> SmallGrid(const double (&metres)[4][8])
{
    std::vector<std::uint8_t> b;
    for (const auto& row : metres)
        for (const double z : row) {
            const auto v = static_cast<std::uint16_t>((z + 10000.0) * 2.0);
            b.push_back(static_cast<std::uint8_t>(v & 0xFF));
            b.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    return b;
}

struct GradientCase {
    const char* what;
    double metres[4][8];
    std::int32_t col;
    std::int32_t row;
    double east;  // metres per metre
    double north;
};

}  // namespace

TEST(GridGradient, HornsOperatorOnPlanesWrapAndPoles)
{
    const GradientCase cases[] = {
        {"plane rising east",
         {{0, 100, 200, 300, 400, 500, 600, 700},
          {0, 100, 200, 300, 400, 500, 600, 700},
          {0, 100, 200, 300, 400, 500, 600, 700},
          {0, 100, 200, 300, 400, 500, 600, 700}},
         3,
         1,
         100.0 / DX_22_5,
         0.0},
        // The same rise a cell in a row nearer the pole, where a cell is narrower. Beyond the
        // pole the row runs the other way: columns 6, 7 and 0 of it lie north-east, north and
        // north-west of column 3, and rise toward the east as the row does.
        {"plane rising east, high latitude",
         {{200, 0, 200, 300, 400, 0, 400, 300},
          {0, 100, 200, 300, 400, 500, 600, 700},
          {0, 100, 200, 300, 400, 500, 600, 700},
          {0, 100, 200, 300, 400, 500, 600, 700}},
         3,
         0,
         100.0 / DX_67_5,
         0.0},
        {"plane rising north",
         {{300, 300, 300, 300, 300, 300, 300, 300},
          {200, 200, 200, 200, 200, 200, 200, 200},
          {100, 100, 100, 100, 100, 100, 100, 100},
          {0, 0, 0, 0, 0, 0, 0, 0}},
         5,
         2,
         0.0,
         100.0 / DY_45},
        {"diagonal plane",
         {{150, 250, 350, 450, 550, 650, 750, 850},
          {100, 200, 300, 400, 500, 600, 700, 800},
          {50, 150, 250, 350, 450, 550, 650, 750},
          {0, 100, 200, 300, 400, 500, 600, 700}},
         4,
         2,
         100.0 / DX_22_5,
         50.0 / DY_45},
        // Column 7 is the last before +180 and the neighbour west of column 0.
        {"wrap: the ridge at the east edge seen from column 0",
         {{0, 0, 0, 0, 0, 0, 0, 1000},
          {0, 0, 0, 0, 0, 0, 0, 1000},
          {0, 0, 0, 0, 0, 0, 0, 1000},
          {0, 0, 0, 0, 0, 0, 0, 1000}},
         0,
         1,
         -500.0 / DX_22_5,
         0.0},
        {"wrap: the ridge at the west edge seen from column 7",
         {{1000, 0, 0, 0, 0, 0, 0, 0},
          {1000, 0, 0, 0, 0, 0, 0, 0},
          {1000, 0, 0, 0, 0, 0, 0, 0},
          {1000, 0, 0, 0, 0, 0, 0, 0}},
         7,
         2,
         500.0 / DX_22_5,
         0.0},
        // Ground that rises steadily north along column 2 (longitude -67.5), over the pole
        // and on down column 6 (112.5) half the globe away: 100 m a row all the way, also
        // between the two polar cells. From column 6 the same way is downhill.
        {"rising over the north pole",
         {{300, 300, 300, 300, 400, 400, 400, 400},
          {200, 200, 200, 200, 500, 500, 500, 500},
          {100, 100, 100, 100, 600, 600, 600, 600},
          {0, 0, 0, 0, 700, 700, 700, 700}},
         2,
         0,
         0.0,
         100.0 / DY_45},
        {"falling over the north pole",
         {{300, 300, 300, 300, 400, 400, 400, 400},
          {200, 200, 200, 200, 500, 500, 500, 500},
          {100, 100, 100, 100, 600, 600, 600, 600},
          {0, 0, 0, 0, 700, 700, 700, 700}},
         6,
         0,
         0.0,
         -100.0 / DY_45},
        {"rising over the south pole",
         {{0, 0, 0, 0, 700, 700, 700, 700},
          {100, 100, 100, 100, 600, 600, 600, 600},
          {200, 200, 200, 200, 500, 500, 500, 500},
          {300, 300, 300, 300, 400, 400, 400, 400}},
         1,
         3,
         0.0,
         -100.0 / DY_45},
        // A cap that rises to the pole from every side is a summit there: from the polar
        // row the ground falls beyond the pole as it falls to the south, half the slope.
        {"north polar row of a cap",
         {{300, 300, 300, 300, 300, 300, 300, 300},
          {200, 200, 200, 200, 200, 200, 200, 200},
          {100, 100, 100, 100, 100, 100, 100, 100},
          {0, 0, 0, 0, 0, 0, 0, 0}},
         2,
         0,
         0.0,
         50.0 / DY_45},
        {"south polar row of a bowl",
         {{300, 300, 300, 300, 300, 300, 300, 300},
          {200, 200, 200, 200, 200, 200, 200, 200},
          {100, 100, 100, 100, 100, 100, 100, 100},
          {0, 0, 0, 0, 0, 0, 0, 0}},
         6,
         3,
         0.0,
         50.0 / DY_45},
        // Beyond the pole east and west swap: from column 2 going north, column 5 (the
        // cell west of column 6) lies on the east hand, and counts as the north-east corner.
        {"the corner beyond the pole",
         {{0, 0, 0, 0, 0, 800, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
         2,
         0,
         800.0 / (8.0 * DX_67_5),
         800.0 / (8.0 * DY_45)},
        {"the corner beyond the south pole",
         {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 800}},
         2,
         3,
         -800.0 / (8.0 * DX_67_5),
         -800.0 / (8.0 * DY_45)},
        // Weights 1, 2, 1 across the row direction: a single raised cell north-east of the
        // centre counts once, one due east twice.
        {"weights of the corners and sides",
         {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 800, 0, 0, 0}, {0, 0, 0, 0, 400, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
         3,
         2,
         (800.0 + 2.0 * 400.0) / (8.0 * DX_22_5),
         800.0 / (8.0 * DY_45)},
    };
    for (const GradientCase& c : cases) {
        const std::vector<std::uint8_t> grid = SmallGrid(c.metres);
        const TerrainGradient g = GridGradient(ByteSpan(grid), 8, 4, c.col, c.row);
        EXPECT_NEAR(g.east, c.east, 1e-15) << c.what;
        EXPECT_NEAR(g.north, c.north, 1e-15) << c.what;
    }
}

// The full grid takes the cell that ElevationAt reads. In the test grid a cell is 0.5 m
// above its west neighbour and 2880 m above its north one (around latitude 81 no stored
// value wraps); at latitude 81 (an edge: the row south of it, centre 80.97) a cell is
// 297.50 m wide, one row north 295.46 m.
TEST(ElevationGradientAt, TakesTheSamplersCell)
{
    ResetSharedState();
    const struct {
        double lon, lat, east, north;
    } cases[] = {
        {0.0, 81.0, 0.5 / 297.496974821897, -2880.0 / 1895.2094015093426},
        {0.0, 81.0 + 1e-9, 0.5 / 295.45507471167275, -2880.0 / 1895.2094015093426},
        // Column 0's west neighbour is column 5759, 5758 cells on in the same row.
        {-180.0, 81.0, 0.5 * (1.0 - 5759.0) / 2.0 / 297.496974821897, -2880.0 / 1895.2094015093426},
        {180.0, 81.0, 0.5 * (1.0 - 5759.0) / 2.0 / 297.496974821897, -2880.0 / 1895.2094015093426},
        // Row 0, column 2880: the row beyond the pole is row 0's columns 1, 0 and 5759 (2881,
        // 2880 and 2879 half the globe on), so the north sum is 2880 m below row 0's own
        // and the corners' difference 2879 m more; a cell there is 1.0337 m wide.
        {0.0, 90.0, 2882.0 / (8.0 * 1.033676325972059), -14400.0 / (8.0 * 1895.2094015093426)},
    };
    for (const auto& c : cases) {
        const TerrainGradient g = ElevationGradientAt(Terrain.elevation, c.lon, c.lat);
        EXPECT_NEAR(g.east, c.east, 1e-12) << c.lon << ", " << c.lat;
        EXPECT_NEAR(g.north, c.north, 1e-12) << c.lon << ", " << c.lat;
    }
}
