// Oracle's seven DATE bytes into date-time parts: the documented example,
// the ends of the range, and bytes that are no date (before the year 1,
// parts out of range, a day the month does not have).
#include "dbaccess/oracle_date.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace quarlen {
namespace {

using Bytes = std::array<unsigned char, kOracleDateBytes>;

std::string Text(const DateTimeParts& p) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return text;
}

TEST(OracleDate, BytesBecomeTheDateTime) {
    const std::pair<Bytes, std::string> cases[] = {
        {{119, 192, 11, 30, 16, 18, 1}, "1992-11-30 15:17:00"},
        {{120, 100, 1, 1, 1, 1, 1}, "2000-01-01 00:00:00"},
        {{120, 124, 2, 29, 24, 60, 60}, "2024-02-29 23:59:59"},
        {{100, 101, 1, 1, 1, 1, 1}, "0001-01-01 00:00:00"},
        {{199, 199, 12, 31, 24, 60, 60}, "9999-12-31 23:59:59"},
    };
    for (const auto& [bytes, text] : cases) {
        DateTimeParts parts;
        ASSERT_TRUE(DecodeOracleDate(bytes.data(), parts)) << text;
        EXPECT_EQ(Text(parts), text);
        EXPECT_EQ(parts.millisecond, 0);
    }
}

TEST(OracleDate, BytesThatAreNoDateAreRefused) {
    const Bytes cases[] = {
        {100, 99, 1, 1, 1, 1, 1},     // 1 BC
        {99, 99, 1, 1, 1, 1, 1},      // 101 BC
        {100, 100, 1, 1, 1, 1, 1},    // no year 0
        {120, 121, 2, 29, 1, 1, 1},   // 2021 has no 29 February
        {120, 121, 13, 1, 1, 1, 1},   // month 13
        {120, 121, 1, 0, 1, 1, 1},    // day 0
        {120, 121, 1, 1, 0, 1, 1},    // an hour byte below 1
        {120, 121, 1, 1, 25, 1, 1},   // hour 24
        {120, 121, 1, 1, 1, 61, 1},   // minute 60
        {120, 200, 1, 1, 1, 1, 1},    // a year of the century past 99
    };
    for (const Bytes& bytes : cases) {
        DateTimeParts parts;
        EXPECT_FALSE(DecodeOracleDate(bytes.data(), parts))
            << int(bytes[0]) << " " << int(bytes[1]) << " " << int(bytes[2]) << " "
            << int(bytes[3]) << " " << int(bytes[4]);
    }
}

}  // namespace
}  // namespace quarlen
