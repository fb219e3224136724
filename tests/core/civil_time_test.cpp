#include <gtest/gtest.h>

#include <cstdint>

#include "terrain/civil_time.h"

namespace {

// Moments of an independent computation (a calendar library's UTC conversion): the epoch,
// the range's ends, leap days of a year divisible by 400 and by 4, the days around them.
struct CivilCase {
    CivilTime civil;
    UtcSeconds moment;
};

constexpr CivilCase CIVIL_CASES[] = {
    {{1970, 1, 1, 0, 0, 0}, 0},           {{1969, 12, 31, 23, 59, 59}, -1},
    {{1900, 1, 1, 0, 0, 0}, -2208988800}, {{2100, 12, 31, 23, 59, 59}, 4133980799},
    {{2000, 2, 29, 12, 0, 0}, 951825600}, {{2024, 3, 1, 0, 0, 0}, 1709251200},
    {{1992, 4, 12, 0, 0, 0}, 703036800},  {{2026, 12, 18, 12, 0, 0}, 1797595200},
};

TEST(CivilTime, MomentsOfCivilTimesAndBack)
{
    for (const CivilCase& c : CIVIL_CASES) {
        EXPECT_EQ(MomentFromCivil(c.civil, 0), c.moment) << c.moment;
        const CivilTime back = CivilFromMoment(c.moment);
        EXPECT_EQ(back.year, c.civil.year) << c.moment;
        EXPECT_EQ(back.month, c.civil.month) << c.moment;
        EXPECT_EQ(back.day, c.civil.day) << c.moment;
        EXPECT_EQ(back.hour, c.civil.hour) << c.moment;
        EXPECT_EQ(back.minute, c.civil.minute) << c.moment;
        EXPECT_EQ(back.second, c.civil.second) << c.moment;
    }
}

// Every day of the range, one after the other: the day count goes up by one, and each day's
// noon comes back as that date.
TEST(CivilTime, EveryDayOfTheRange)
{
    std::int64_t expected = DaysFromCivil(1900, 1, 1);
    EXPECT_EQ(expected, -25567);
    for (int year = 1900; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                const CivilTime noon = {year, month, day, 12, 0, 0};
                if (!CivilExists(noon))
                    continue;
                ASSERT_EQ(DaysFromCivil(year, month, day), expected) << year << "-" << month << "-" << day;
                const CivilTime back = CivilFromMoment(MomentFromCivil(noon, 0));
                ASSERT_TRUE(back.year == year && back.month == month && back.day == day && back.hour == 12)
                    << year << "-" << month << "-" << day;
                ++expected;
            }
        }
    }
    EXPECT_EQ(expected, DaysFromCivil(2101, 1, 1));
}

TEST(CivilTime, WhichDatesAndTimesExist)
{
    const struct {
        CivilTime c;
        bool exists;
    } cases[] = {
        {{2024, 2, 29, 0, 0, 0}, true},   {{2026, 2, 29, 0, 0, 0}, false},    {{2000, 2, 29, 0, 0, 0}, true},
        {{1900, 2, 29, 0, 0, 0}, false},  {{2100, 2, 29, 0, 0, 0}, false},    {{2026, 2, 30, 0, 0, 0}, false},
        {{2026, 4, 31, 0, 0, 0}, false},  {{2026, 12, 31, 23, 59, 59}, true}, {{2026, 13, 1, 0, 0, 0}, false},
        {{2026, 0, 1, 0, 0, 0}, false},   {{2026, 1, 0, 0, 0, 0}, false},     {{2026, 1, 1, 24, 0, 0}, false},
        {{2026, 1, 1, 10, 60, 0}, false}, {{2026, 1, 1, 10, 0, 60}, false},   {{2026, 1, 1, -1, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CivilExists(c.c), c.exists) << c.c.year << "-" << c.c.month << "-" << c.c.day << " " << c.c.hour
                                              << ":" << c.c.minute << ":" << c.c.second;
}

// An offset east of UTC is earlier in UTC; one that crosses a day, a month and a year.
TEST(CivilTime, OffsetsMoveTheMoment)
{
    const CivilTime c = {2027, 1, 1, 0, 30, 0};
    const UtcSeconds utc = MomentFromCivil(c, 0);
    EXPECT_EQ(MomentFromCivil(c, 60), utc - 3600);
    EXPECT_EQ(MomentFromCivil(c, -330), utc + 330 * 60);
    const CivilTime back = CivilFromMoment(MomentFromCivil(c, 60));
    EXPECT_TRUE(back.year == 2026 && back.month == 12 && back.day == 31 && back.hour == 23 && back.minute == 30);
}

}  // namespace
