/*
 * Checks the day-count time value: a double whose whole part counts days from 1899-12-30 and whose
 * fraction is the time of day. Parts are encoded and decoded, formatted for the log, converted to
 * and from Unix milliseconds, and refused when they name no real date or time.
 */
#include "platform/date_time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace quarlen {
namespace {

struct DayCountCase {
    DateTimeParts parts;
    double days;
};

class DayCountTest : public ::testing::TestWithParam<DayCountCase> {};

TEST_P(DayCountTest, EncodesAndDecodes) {
    const DayCountCase& c = GetParam();
    // Equal to a billionth of a day, about 86 microseconds.
    EXPECT_NEAR(c.days, EncodeDateTime(c.parts), 1e-9);
    DateTimeParts p = DecodeDateTime(c.days);
    // Encoding the parts and taking the expected number must format alike, down to the
    // millisecond.
    EXPECT_EQ(FormatLogTime(EncodeDateTime(c.parts)), FormatLogTime(c.days));
    EXPECT_EQ(
        std::vector<int>({c.parts.year, c.parts.month, c.parts.day, c.parts.hour, c.parts.minute,
                          c.parts.second, c.parts.millisecond}),
        std::vector<int>({p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond}));
}

// For example 1900-01-01 is two days after 1899-12-30, so 2.0, and noon on 2000-02-29 is 36585.5.
INSTANTIATE_TEST_SUITE_P(
    Days, DayCountTest,
    ::testing::Values(DayCountCase{{1899, 12, 30, 0, 0, 0, 0}, 0.0},
                      DayCountCase{{1900, 1, 1, 0, 0, 0, 0}, 2.0},
                      DayCountCase{{1970, 1, 1, 0, 0, 0, 0}, 25569.0},
                      DayCountCase{{2000, 2, 29, 12, 0, 0, 0}, 36585.5},
                      DayCountCase{{2021, 4, 23, 6, 0, 0, 0}, 44309.25},
                      // Before the epoch the whole part counts back, the fraction forward.
                      DayCountCase{{1899, 12, 29, 6, 0, 0, 0}, -1.25},
                      DayCountCase{{1899, 12, 30, 18, 0, 0, 0}, 0.75},
                      DayCountCase{{1, 1, 1, 0, 0, 0, 0}, -693593.0},
                      DayCountCase{{9999, 12, 31, 0, 0, 0, 0}, 2958465.0}));

TEST(DateTimeTest, MillisecondsSurviveTheRoundTrip) {
    DateTimeParts parts{2021, 4, 3, 5, 6, 7, 8};
    EXPECT_EQ("2021-04-03 05:06:07:008", FormatLogTime(EncodeDateTime(parts)));
    DateTimeParts late{2021, 12, 31, 23, 59, 59, 999};
    EXPECT_EQ("2021-12-31 23:59:59:999", FormatLogTime(EncodeDateTime(late)));
}

TEST(DateTimeTest, InvalidPartsAreRefused) {
    // 2021 and 1900 are not leap years, 1900 because it is a century not divisible by 400; 2020
    // is.
    EXPECT_THROW(EncodeDate(2021, 2, 29), std::runtime_error);
    EXPECT_THROW(EncodeDate(0, 1, 1), std::runtime_error);
    EXPECT_THROW(EncodeDate(2021, 13, 1), std::runtime_error);
    EXPECT_NO_THROW(EncodeDate(2020, 2, 29));
    try {
        EncodeTime(24, 0, 0, 0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Invalid argument to time encode", e.what());
    }
    try {
        EncodeDate(1900, 2, 29);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Invalid argument to date encode", e.what());
    }
}

TEST(DateTimeTest, UnixMillisecondsConvertBothWays) {
    // 25569 is 1970-01-01, the Unix epoch, so 0 ms; 25570.5 is one day and twelve hours later.
    EXPECT_EQ(0, DateTimeToUnixMs(25569.0));
    EXPECT_EQ(86400000LL + 43200000LL, DateTimeToUnixMs(25570.5));
    EXPECT_DOUBLE_EQ(25569.0, UnixMsToDateTime(0));
    // 1899-12-29 06:00, before the day-count epoch.
    std::int64_t ms = DateTimeToUnixMs(-1.25);
    // 1899-12-29 is 25570 days before 1970-01-01, and the six hours are added forward.
    EXPECT_EQ(-25570LL * 86400000LL + 6 * 3600000LL, ms);
    EXPECT_DOUBLE_EQ(-1.25, UnixMsToDateTime(ms));
}

TEST(DateTimeTest, NowIsTheLocalWallClock) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    double expected = EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                      local.tm_hour, local.tm_min, local.tm_sec, 0});
    // A tolerance of three seconds, in days, allows the clock to move between the two reads; the
    // expected value has no milliseconds.
    EXPECT_NEAR(expected, Now(), 3.0 / 86400);
}

}  // namespace
}  // namespace quarlen
