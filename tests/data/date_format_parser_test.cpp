/*
 * Tests cover parsing a text under a named format into a TDateTime, with results compared as
 * log-time stamps. A text that does not fit its format parses to 1900-01-01 00:00:00.000, and
 * TryParseDateTime gives an empty optional for it. Parts that fit the pattern but name no real
 * date or time raise the encoding error instead. The parser keeps a token map from group regex to
 * token name and a format map giving each row the date part of each capture group. A subclass can
 * override ToDbFormat to recase names for a database. DetectColumnFormat and the matcher classes
 * build on the same detection.
 */
#include "data/date_format_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "base/date_text.h"

namespace quarlen {
namespace {

// Comparing stamps turns a failing EXPECT into two readable date strings; the failure value stamps
// as "1900-01-01 00:00:00:000".
std::string Stamp(TDateTime value) { return FormatLogTime(value); }

std::string Stamp(const DateTimeParts& parts) { return FormatLogTime(EncodeDateTime(parts)); }

// A parser with English regional texts, whatever the machine's locale.
TDateFormatParser EnglishParser() {
    // English month and AM/PM texts keep "Apr" and "PM" readable whatever the machine's locale.
    return TDateFormatParser(TDateLocaleTranslator(EnglishDateLocaleTexts()));
}

struct ParseCase {
    const char* text;
    const char* format;
    DateTimeParts expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.text << " as " << c.format; }

class ParseDateTimeTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDateTimeTest, GivesTheDateTime) {
    // Expected parts run year, month, day, hour, minute, second, millisecond.
    const ParseCase& c = GetParam();
    EXPECT_EQ(Stamp(c.expected), Stamp(EnglishParser().ParseDateTime(c.text, c.format)))
        << c.text << " as " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ParseDateTimeTest,
    ::testing::Values(
        ParseCase{"2021-04-23T10:20:30Z", "yyyy-mm-ddThh24:mi:ssZ", {2021, 4, 23, 10, 20, 30, 0}},
        ParseCase{"03/04/2021", "mm/dd/yyyy", {2021, 3, 4, 0, 0, 0, 0}},
        ParseCase{"23/04/2021", "dd/mm/yyyy", {2021, 4, 23, 0, 0, 0, 0}},
        ParseCase{"3/4/2021", "dd/mm/yyyy", {2021, 4, 3, 0, 0, 0, 0}},
        ParseCase{"23 Apr 2021", "dd mon yyyy", {2021, 4, 23, 0, 0, 0, 0}},
        ParseCase{"2021-04", "yyyy-mm", {2021, 4, 1, 0, 0, 0, 0}},
        // Missing parts default to 1900-01-01 00:00:00.000.
        ParseCase{"10:20:30", "hh24:mi:ss", {1900, 1, 1, 10, 20, 30, 0}},
        ParseCase{"23/04/21", "dd/mm/yy", {2021, 4, 23, 0, 0, 0, 0}},
        ParseCase{"20210423102030", "yyyymmddhh24miss", {2021, 4, 23, 10, 20, 30, 0}},
        ParseCase{
            "2021x04x23 10:20:30.123", "yyyy.mm.dd hh24:mi:ss.fff", {2021, 4, 23, 10, 20, 30, 123}},
        ParseCase{
            "2021-04-23 10:20:30 UTC", "yyyy-mm-dd hh24:mi:ss UTC", {2021, 4, 23, 10, 20, 30, 0}},
        ParseCase{
            "ISODate(\"2021-04-23T10:20:30.123Z\")", "ISODate", {2021, 4, 23, 10, 20, 30, 123}},
        ParseCase{"45000.5", "Excel DateTime", {2023, 3, 15, 12, 0, 0, 0}},
        ParseCase{"45000", "Excel Date", {2023, 3, 15, 0, 0, 0, 0}},
        ParseCase{"0.25", "Excel Time", {1899, 12, 30, 6, 0, 0, 0}}));

// Faults of the straightforward reading, each mended.
INSTANTIATE_TEST_SUITE_P(
    Mended, ParseDateTimeTest,
    ::testing::Values(
        // 12 PM is noon and 12 AM midnight; other PM hours gain 12.
        ParseCase{"Apr 23 2021 10:20PM", "mon dd yyyy hh:miAM", {2021, 4, 23, 22, 20, 0, 0}},
        ParseCase{"Apr 23 2021 12:05PM", "mon dd yyyy hh:miAM", {2021, 4, 23, 12, 5, 0, 0}},
        ParseCase{"Apr 23 2021 12:05AM", "mon dd yyyy hh:miAM", {2021, 4, 23, 0, 5, 0, 0}},
        ParseCase{"Apr 23 2021 10:05am", "mon dd yyyy hh:miAM", {2021, 4, 23, 10, 5, 0, 0}},
        ParseCase{"12:00:00 AM", "hh24:mi:ss AM", {1900, 1, 1, 0, 0, 0, 0}},
        ParseCase{"04/23/21 12:30:15 PM", "mm/dd/yy hh:mi:ss AM", {2021, 4, 23, 12, 30, 15, 0}},
        ParseCase{"2021-04-23 PM 01:02:03", "yyyy-mm-dd AM hh:mi:ss", {2021, 4, 23, 13, 2, 3, 0}},
        // A PM hour written on the 24-hour clock stays as it is.
        ParseCase{"Apr 23 2021 22:20PM", "mon dd yyyy hh:miAM", {2021, 4, 23, 22, 20, 0, 0}},
        // Fractions of 1 to 9 digits are parts of a second, truncated to milliseconds.
        ParseCase{
            "2021-04-23 10:20:30.5", "yyyy-mm-dd hh24:mi:ss.f", {2021, 4, 23, 10, 20, 30, 500}},
        ParseCase{
            "2021-04-23 10:20:30.12", "yyyy-mm-dd hh24:mi:ss.ff", {2021, 4, 23, 10, 20, 30, 120}},
        ParseCase{
            "2021-04-23 10:20:30.123", "yyyy-mm-dd hh24:mi:ss.fff", {2021, 4, 23, 10, 20, 30, 123}},
        ParseCase{"2021-04-23T10:20:30.123456",
                  "yyyy-mm-ddThh24:mi:ss.ffffff",
                  {2021, 4, 23, 10, 20, 30, 123}},
        ParseCase{"2021-04-23 10:20:30.1234567",
                  "yyyy-mm-dd hh24:mi:ss.fffffff",
                  {2021, 4, 23, 10, 20, 30, 123}},
        ParseCase{"2021-04-23 10:20:30.999999999",
                  "yyyy-mm-dd hh24:mi:ss.fffffffff",
                  {2021, 4, 23, 10, 20, 30, 999}},
        ParseCase{"2021-04-23-10.20.30.000500",
                  "yyyy-mm-dd-hh24.mi.ss.ffffff",
                  {2021, 4, 23, 10, 20, 30, 0}},
        ParseCase{"Apr 23 2021 01:02:03:045PM",
                  "mon dd yyyy hh:mi:ss:fffAM",
                  {2021, 4, 23, 13, 2, 3, 45}},
        // The century of yyyymmdd is part of the year.
        ParseCase{"19991231", "yyyymmdd", {1999, 12, 31, 0, 0, 0, 0}},
        ParseCase{"20210423", "yyyymmdd", {2021, 4, 23, 0, 0, 0, 0}},
        // Full month names are read, not taken for January.
        ParseCase{"23 March 2021", "dd mon yyyy", {2021, 3, 23, 0, 0, 0, 0}},
        ParseCase{"Sept 23, 2021", "mon dd, yyyy", {2021, 9, 23, 0, 0, 0, 0}},
        ParseCase{"23-DEC-21", "dd-mon-yy", {2021, 12, 23, 0, 0, 0, 0}},
        // Parsing sees the text as detection does: trimmed, unquoted, any letter case.
        ParseCase{"2021-04-23t10:20:30z", "yyyy-mm-ddThh24:mi:ssZ", {2021, 4, 23, 10, 20, 30, 0}},
        ParseCase{" '2021-04-23' ", "yyyy-mm-dd", {2021, 4, 23, 0, 0, 0, 0}},
        ParseCase{
            "\"2021-04-23T10:20:30\"", "yyyy-mm-ddThh24:mi:ss", {2021, 4, 23, 10, 20, 30, 0}}));

// A text with a zone denotes an instant: the result is its UTC time.
INSTANTIATE_TEST_SUITE_P(Zones, ParseDateTimeTest,
                         ::testing::Values(ParseCase{"2021-04-23 10:20:30+05:30",
                                                     "yyyy-mm-dd hh24:mi:ssTZR",
                                                     {2021, 4, 23, 4, 50, 30, 0}},
                                           ParseCase{"2021-04-23 10:20:30-0800",
                                                     "yyyy-mm-dd hh24:mi:ssTZR",
                                                     {2021, 4, 23, 18, 20, 30, 0}},
                                           ParseCase{"2021-04-23 23:20:30-02",
                                                     "yyyy-mm-dd hh24:mi:ssTZR",
                                                     {2021, 4, 24, 1, 20, 30, 0}},
                                           ParseCase{"2021-04-23T10:20:30.250+02:00",
                                                     "yyyy-mm-ddThh24:mi:ss.fffTZR",
                                                     {2021, 4, 23, 8, 20, 30, 250}},
                                           ParseCase{"23/Apr/2021:10:20:30 -0700",
                                                     "dd/mon/yyyy:hh24:mi:ss TZR",
                                                     {2021, 4, 23, 17, 20, 30, 0}},
                                           ParseCase{"Fri, 23 Apr 2021 10:20:30 +0200",
                                                     "dy, dd mon yyyy hh24:mi:ss TZR",
                                                     {2021, 4, 23, 8, 20, 30, 0}},
                                           ParseCase{"Fri Apr 23 2021 10:20:30 GMT+0200",
                                                     "dy mon dd yyyy hh24:mi:ss GMTTZR",
                                                     {2021, 4, 23, 8, 20, 30, 0}},
                                           ParseCase{"Fri Apr 23 00:20:30 +0200 2021",
                                                     "dy mon dd hh24:mi:ss TZR yyyy",
                                                     {2021, 4, 22, 22, 20, 30, 0}},
                                           ParseCase{"2021-04-23 10:20:30.1234567 +02:00",
                                                     "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
                                                     {2021, 4, 23, 8, 20, 30, 123}},
                                           ParseCase{"2021:04:23 10:20:30+00:00",
                                                     "yyyy:mm:dd hh24:mi:ssTZR",
                                                     {2021, 4, 23, 10, 20, 30, 0}}));

// A non-matching text, an unknown format name and non-UTF-8 input all give the 1900 value. That
// value is also the result for a failed match, so callers who must tell the two apart use
// TryParseDateTime.
TEST(ParseDateTimeFailureTest, TextsOfAnotherFormatGiveJanuaryFirst1900) {
    TDateFormatParser parser = EnglishParser();
    const DateTimeParts kNotADate{1900, 1, 1, 0, 0, 0, 0};
    struct Case {
        const char* text;
        const char* format;
    } cases[] = {{"hello", "yyyy-mm-dd"},
                 {"23/04/2021", "mm/dd/yyyy"},
                 {"2021-04-23", "no such format"},
                 {"2021-04-23", "Excel Date"},
                 {"2021-04-23\xff", "yyyy-mm-dd"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Stamp(kNotADate), Stamp(parser.ParseDateTime(c.text, c.format))) << c.text;
        EXPECT_FALSE(parser.TryParseDateTime(c.text, c.format).has_value()) << c.text;
    }
    EXPECT_TRUE(parser.TryParseDateTime("2021-04-23", "yyyy-mm-dd").has_value());
}

// These texts fit their patterns, so the error comes from encoding the parts. April 31, February
// 29 of 2021 and hour 24 are out of range. An unknown month word fails as a bad date, not as
// January. ISODate parses its inner text and reports the bad integer "0x".
TEST(ParseDateTimeFailureTest, PartsOutOfRangeRaiseTheEncodingError) {
    TDateFormatParser parser = EnglishParser();
    struct Case {
        const char* text;
        const char* format;
        const char* message;
    } cases[] = {
        {"2021-04-31", "yyyy-mm-dd", "Invalid argument to date encode"},
        {"2021-02-29 10:00:00", "yyyy-mm-dd hh24:mi:ss", "Invalid argument to date encode"},
        {"24:00:00", "hh24:mi:ss", "Invalid argument to time encode"},
        // A word that names no month is no January.
        {"23 Foo 2021", "dd mon yyyy", "Invalid argument to date encode"},
        {"ISODate(\"2021-0x-23\")", "ISODate", "'0x' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        try {
            parser.ParseDateTime(c.text, c.format);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(c.message, e.what()) << c.text;
        }
    }
}

// Each detected format must parse its own sample to something other than the failure stamp.
TEST(DateFormatParserTest, DetectedFormatsParseTheirOwnTexts) {
    TDateFormatParser parser = EnglishParser();
    for (const char* text : {"2021-04-23T10:20:30Z", "Apr 23 2021 10:20PM", "23.04.2021 10:20:30",
                             "2021/04/23 10:20", "04/23/2021 10:20:30 PM", "23-Apr-21"}) {
        std::string format = parser.DetectFormat(text);
        EXPECT_NE("1900-01-01 00:00:00:000", Stamp(parser.ParseDateTime(text, format)))
            << text << " as " << format;
    }
}

TEST(DateFormatParserTest, FormatNamesStartWithAutoDetect) {
    TDateFormatParser parser = EnglishParser();
    const auto& names = parser.GetFormatNames();
    // 86 names: "Auto Detect" first, then all 85 table rows in table order.
    ASSERT_EQ(86u, names.size());
    EXPECT_EQ("Auto Detect", names[0]);
    for (std::size_t i = 0; i < DateFormatTable().size(); ++i)
        EXPECT_EQ(DateFormatTable()[i].name, names[i + 1]);
}

TEST(DateFormatParserTest, TokenMapNamesEveryGroupOfEveryFormat) {
    TDateFormatParser parser = EnglishParser();
    // Keys are group regex texts, and values are token names.
    const auto& tokens = parser.GetTokenMap();
    EXPECT_EQ("YEAR_4_REG", tokens.at(R"((\d{4}))"));
    EXPECT_EQ("YEAR_2_REG", tokens.at(R"((\d{2}))"));
    EXPECT_EQ("MONTH_W_REG", tokens.at(R"(([^\d\s\-\\]*))"));
    EXPECT_EQ("DAY_2_REG", tokens.at(R"(([1|2][0-9]|3[0-1]|0[0-9]))"));
    EXPECT_EQ("F9_REG", tokens.at(R"((\d{9}))"));

    const auto& formats = parser.GetFormatMap();
    ASSERT_EQ(85u, formats.size());
    // Every format has one part per capture group. Only the literal UTC and GMT groups map to
    // None, exactly once.
    for (const auto& [name, layout] : formats) {
        EXPECT_EQ(layout.row->pattern.CaptureCount(), layout.parts.size()) << name;
        // Only the literal groups (UTC) and (GMT) hold nothing.
        bool literal =
            name.find("UTC") != std::string::npos || name.find("GMT") != std::string::npos;
        auto unnamed = std::count(layout.parts.begin(), layout.parts.end(), TDatePart::None);
        EXPECT_EQ(literal ? 1 : 0, unnamed) << name;
    }
    using P = TDatePart;
    EXPECT_EQ(
        (std::vector<P>{P::Year4, P::Month, P::Day, P::Hour, P::Minute, P::Second, P::Fraction}),
        formats.find("yyyy-mm-dd hh24:mi:ss.ff")->second.parts);
    // yyyymmdd splits the year into Century and Year2, so "19991231" gives 19 and 99, read as
    // 1999.
    EXPECT_EQ((std::vector<P>{P::Century, P::Year2, P::Month, P::Day}),
              formats.find("yyyymmdd")->second.parts);
    EXPECT_EQ((std::vector<P>{P::Day, P::MonthName, P::Year4, P::Hour, P::Minute, P::Second,
                              P::ZoneHour, P::ZoneMinute}),
              formats.find("dd/mon/yyyy:hh24:mi:ss TZR")->second.parts);
}

// A parser of a database dialect that writes format names in capitals.
class TUpperCaseParser : public TDateFormatParser {
public:
    TUpperCaseParser() : TDateFormatParser(TDateLocaleTranslator(EnglishDateLocaleTexts())) {}
    // Recases every format name this parser hands to the database.
    std::string ToDbFormat(const std::string& format) const override {
        return ToUpperAscii(format);
    }
};

// DetectDbFormat passes the detected name through ToDbFormat. When nothing is detected it falls
// back to "yyyy-mm-dd hh24:mi:ss", recased the same way. The generic parser returns ToSqlValue's
// text unchanged here.
TEST(DateFormatParserTest, DetectDbFormatFallsBackToTheDefaultFormat) {
    TDateFormatParser generic = EnglishParser();
    EXPECT_EQ("yyyy-mm-dd", generic.DetectDbFormat("2021-04-23"));
    EXPECT_EQ("yyyy-mm-dd hh24:mi:ss", generic.DetectDbFormat("abc"));
    EXPECT_EQ("2021-04-23", generic.ToSqlValue("2021-04-23"));
    TUpperCaseParser dialect;
    EXPECT_EQ("YYYY-MM-DD", dialect.DetectDbFormat("2021-04-23"));
    EXPECT_EQ("YYYY-MM-DD HH24:MI:SS", dialect.DetectDbFormat("abc"));
}

struct ColumnCase {
    const char* name;
    TSampleRows rows;
    std::size_t column;
    const char* format;
};

class DetectColumnFormatTest : public ::testing::TestWithParam<ColumnCase> {};

// The result is one format that every non-blank value of the column fits; mixed formats, no values
// or a column past every row give "Cannot Detect".
TEST_P(DetectColumnFormatTest, FindsTheOneFormatOfTheColumn) {
    EXPECT_EQ(GetParam().format,
              EnglishParser().DetectColumnFormat(GetParam().rows, GetParam().column));
}

// "03/04/2021" alone fits mm/dd, but with "23/04/2021" in the same column only dd/mm fits both
// values. Empty or blank cells and rows too short for the column are skipped.
INSTANTIATE_TEST_SUITE_P(
    Samples, DetectColumnFormatTest,
    ::testing::Values(
        ColumnCase{
            "MonthFirstWhenAllFit", {{"1", "03/04/2021"}, {"2", "05/06/2021"}}, 1, "mm/dd/yyyy"},
        ColumnCase{
            "DayFirstWhenOneDayExceedsTwelve", {{"03/04/2021"}, {"23/04/2021"}}, 0, "dd/mm/yyyy"},
        ColumnCase{"BlanksAndShortRowsSkipped",
                   {{"x", ""}, {"y"}, {"z", "2021-04-23T10:20:30"}, {"w", "  "}},
                   1,
                   "yyyy-mm-ddThh24:mi:ss"},
        ColumnCase{"OneValueNoDate", {{"2021-04-23"}, {"abc"}}, 0, "Cannot Detect"},
        ColumnCase{"MixedFormats", {{"2021-04-23"}, {"2021-04-23 10:20:30"}}, 0, "Cannot Detect"},
        ColumnCase{"OnlyBlanks", {{""}, {" "}}, 0, "Cannot Detect"},
        ColumnCase{"NoRows", {}, 0, "Cannot Detect"},
        ColumnCase{"ColumnPastEveryRow", {{"2021-04-23"}}, 3, "Cannot Detect"},
        ColumnCase{"ExcelSerials", {{"45000.5"}, {"45001.25"}}, 0, "Excel DateTime"}),
    [](const auto& info) { return std::string(info.param.name); });

// A matcher that is switched on for fields whose name ends in "_date".
class TSuffixMatcher : public TDateFormatMatcher {
public:
    // The parser lives in the matcher, so the pointer stays valid as long as the matcher does.
    const TDateFormatParser* GetParser() const override { return &parser_; }
    bool IsEnabled() const override { return true; }
    bool AppliesTo(const std::string& fieldName) const override {
        return fieldName.ends_with("_date");
    }

private:
    TDateFormatParser parser_ = EnglishParser();
};

TEST(DateFormatMatcherTest, BaseMatcherProposesNothing) {
    // The base matcher is disabled, applies to no field, detects "" and offers no format names.
    TDateFormatMatcher matcher;
    TSampleRows rows = {{"2021-04-23"}};
    EXPECT_FALSE(matcher.IsEnabled());
    EXPECT_FALSE(matcher.AppliesTo("hire_date"));
    EXPECT_EQ("", matcher.DetectForField("hire_date", 0, rows));
    EXPECT_EQ("", matcher.DetectFromSample(0, rows));
    EXPECT_TRUE(matcher.GetFormatNames().empty());
}

TEST(DateFormatMatcherTest, EnabledMatcherDetectsOnlyForItsFields) {
    TSuffixMatcher matcher;
    TSampleRows rows = {{"7", "23/04/2021"}, {"8", "01/05/2021"}};
    // An enabled matcher detects only for fields it applies to, returning "" for others. Its
    // format names come from its parser, "Auto Detect" included.
    EXPECT_EQ("dd/mm/yyyy", matcher.DetectForField("hire_date", 1, rows));
    EXPECT_EQ("", matcher.DetectForField("salary", 1, rows));
    EXPECT_EQ(86u, matcher.GetFormatNames().size());
}

}  // namespace
}  // namespace quarlen
