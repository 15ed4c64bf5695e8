/*
 * Tests the ISODate text parser and its helpers. Each accepted form must decode to the expected
 * UTC date and time parts. Each malformed text must raise std::runtime_error with an exact
 * message. Separate tests cover ParseDateParts for "year, month, day" text,
 * FractionDigitsToMilliseconds and ReadInteger.
 */
#include "base/date_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/date_time.h"

namespace quarlen {
namespace {

// One accepted text and the UTC parts its parse must give, listed as year, month, day, hour,
// minute, second and millisecond (see the cases below).
struct IsoCase {
    const char* text;
    DateTimeParts expected;
};

// gtest finds this printer by argument-dependent lookup, so failure output shows a case by its
// text rather than as raw struct bytes.
void PrintTo(const IsoCase& c, std::ostream* os) { *os << c.text; }

class IsoDateTextTest : public ::testing::TestWithParam<IsoCase> {};

TEST_P(IsoDateTextTest, ReadsTheUtcInstant) {
    const IsoCase& c = GetParam();
    // ParseISODateText returns an encoded date-time; DecodeDateTime splits it back into parts so
    // it can be compared with the expected parts.
    DateTimeParts got = DecodeDateTime(ParseISODateText(c.text));
    // Both sides are re-encoded and rendered with FormatLogTime, so the check compares rendered
    // instants rather than the raw part fields.
    EXPECT_EQ(FormatLogTime(EncodeDateTime(c.expected)), FormatLogTime(EncodeDateTime(got)))
        << c.text;
}

// Worked offsets: 10:20:30.250 at +0530 minus 5h30 gives 04:50:30.250, and 22:20:30 at -05 plus
// five hours gives 03:20:30 on the next day.
INSTANTIATE_TEST_SUITE_P(
    Forms, IsoDateTextTest,
    ::testing::Values(
        IsoCase{R"(ISODate("2021-04-23T10:20:30.123Z"))", {2021, 4, 23, 10, 20, 30, 123}},
        IsoCase{R"(ISODate("2021-04-23"))", {2021, 4, 23, 0, 0, 0, 0}},
        IsoCase{R"(ISODate("2021-04-23T10:20:30Z"))", {2021, 4, 23, 10, 20, 30, 0}},
        IsoCase{R"(ISODate("2021-04-23T10:20:30"))", {2021, 4, 23, 10, 20, 30, 0}},
        IsoCase{R"(ISODate("2021-04-23T10:20"))", {2021, 4, 23, 10, 20, 0, 0}},
        // A blank between date and time keeps the time.
        IsoCase{R"(ISODate("2021-04-23 10:20:30"))", {2021, 4, 23, 10, 20, 30, 0}},
        // Fractions of any length up to nine digits are parts of a second.
        IsoCase{R"(ISODate("2021-04-23T10:20:30.5Z"))", {2021, 4, 23, 10, 20, 30, 500}},
        IsoCase{R"(ISODate("2021-04-23T10:20:30.12Z"))", {2021, 4, 23, 10, 20, 30, 120}},
        IsoCase{R"(ISODate("2021-04-23T10:20:30.123999Z"))", {2021, 4, 23, 10, 20, 30, 123}},
        IsoCase{R"(ISODate("2021-04-23T10:20:30.999999999Z"))", {2021, 4, 23, 10, 20, 30, 999}},
        // Offsets are taken off: the result is the UTC instant.
        IsoCase{R"(ISODate("2021-04-23T10:20:30+02:00"))", {2021, 4, 23, 8, 20, 30, 0}},
        IsoCase{R"(ISODate("2021-04-23T10:20:30.250+0530"))", {2021, 4, 23, 4, 50, 30, 250}},
        IsoCase{R"(ISODate("2021-04-23T22:20:30-05"))", {2021, 4, 24, 3, 20, 30, 0}},
        IsoCase{R"(ISODate("2021-01-01T01:00:00+02:00"))", {2020, 12, 31, 23, 0, 0, 0}},
        // Before 1899-12-30 the day count is negative; the shift still crosses midnight.
        IsoCase{R"(ISODate("1850-01-01T01:00:00.500+02:00"))", {1849, 12, 31, 23, 0, 0, 500}},
        // Case and blanks around the parentheses do not matter.
        IsoCase{R"(  isodate( "2021-04-23t10:20:30z" ) )", {2021, 4, 23, 10, 20, 30, 0}}));

// A malformed text and the exact what() text that its exception must carry.
struct IsoFailure {
    const char* text;
    const char* message;
};

void PrintTo(const IsoFailure& c, std::ostream* os) { *os << c.text; }

class IsoDateTextFailureTest : public ::testing::TestWithParam<IsoFailure> {};

TEST_P(IsoDateTextFailureTest, FailsWithTheMessage) {
    const IsoFailure& c = GetParam();
    // FAIL() returns from the test body, so a parse that does not throw is reported once; an
    // exception of any other type escapes and gtest reports it as uncaught.
    try {
        ParseISODateText(c.text);
        FAIL() << "no error for " << c.text;
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(c.message, e.what()) << c.text;
    }
}

// The messages show which stage rejected the text: a non-numeric field quotes that field; a bad
// time or a missing closing quote quotes the whole input; and out-of-range values such as 30
// February or hour 24 come from the date or time encoder.
INSTANTIATE_TEST_SUITE_P(
    Malformed, IsoDateTextFailureTest,
    ::testing::Values(
        IsoFailure{R"(ISODate("20x1-04-23T10:20:30Z"))", "'20x1' is not a valid integer value"},
        IsoFailure{R"(ISODate("2021-a4-23"))", "'a4' is not a valid integer value"},
        IsoFailure{R"(ISODate(""))", "'' is not a valid integer value"},
        IsoFailure{R"(ISODate("2021-04-23T10:2x:30Z"))",
                   R"('ISODate("2021-04-23T10:2x:30Z")' is not a valid date and time)"},
        IsoFailure{R"(ISODate("2021-04-23T10:20:30Z)",
                   R"('ISODate("2021-04-23T10:20:30Z' is not a valid date and time)"},
        IsoFailure{R"(ISODate("2021-02-30"))", "Invalid argument to date encode"},
        IsoFailure{R"(ISODate("2021-04-23T24:00:00Z"))", "Invalid argument to time encode"}));

// Blanks around each field are trimmed and a leading zero ("01") is accepted; each result is
// compared with EncodeDate of the same parts.
TEST(DatePartsTest, ReadsYearMonthDay) {
    EXPECT_EQ(EncodeDate(2021, 4, 23), ParseDateParts("2021, 4, 23"));
    EXPECT_EQ(EncodeDate(2021, 12, 1), ParseDateParts(" 2021 ,12,  01 "));
    EXPECT_EQ(EncodeDate(1850, 1, 2), ParseDateParts("1850,1,2"));
}

TEST(DatePartsTest, FailsOnMissingOrNonNumericParts) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"2021, 4", "'' is not a valid integer value"},
        {"2021", "'' is not a valid integer value"},
        {"2021, April, 23", "' April' is not a valid integer value"},
        {"2021, 4, 23, 10", "' 23, 10' is not a valid integer value"},
        {"2021, 13, 1", "Invalid argument to date encode"},
        {"2021, 0, 1", "Invalid argument to date encode"},
    };
    // The text is split at its first two commas only, so the day field keeps everything after
    // them: "2021, 4, 23, 10" fails on ' 23, 10'. A missing field reads as ''. The quoted field
    // keeps its leading blank, as in ' April'.
    for (const Case& c : cases) {
        try {
            ParseDateParts(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(c.message, e.what()) << c.text;
        }
    }
}

// The digits after the decimal point are cut, not rounded, to milliseconds: "5" gives 500, "05"
// gives 50, "1239" gives 123 and "000001" gives 0. No digits give 0.
TEST(DateTextHelpersTest, FractionDigitsAreTruncatedToMilliseconds) {
    struct Case {
        const char* digits;
        int ms;
    } cases[] = {{"", 0},      {"5", 500},    {"05", 50},         {"12", 120},
                 {"123", 123}, {"1239", 123}, {"999999999", 999}, {"000001", 0}};
    for (const Case& c : cases) EXPECT_EQ(c.ms, FractionDigitsToMilliseconds(c.digits)) << c.digits;
}

TEST(DateTextHelpersTest, ReadIntegerAcceptsSignsAndBlanksOnly) {
    EXPECT_EQ(42, ReadInteger(" 42 "));
    EXPECT_EQ(-7, ReadInteger("-7"));
    EXPECT_EQ(7, ReadInteger("+7"));
    // One sign and surrounding blanks are allowed. Inner blanks, hex, fractions, empty or blank
    // text and a number too large for the result all throw.
    for (const char* bad : {"", " ", "4 2", "0x1F", "99999999999", "1.5"})
        EXPECT_THROW(ReadInteger(bad), std::runtime_error) << bad;
}

}  // namespace
}  // namespace quarlen
