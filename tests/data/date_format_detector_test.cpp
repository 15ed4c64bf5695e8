/*
 * Tests cover the ordered date format table, the builder that turns a format name into an anchored
 * regex, and detection of a text's format. DetectFormat tries rows in table order, so when one
 * text fits several patterns the earlier row wins. Rows whose patterns do not follow the builder's
 * rule are looked up by name through FindRow. Detection trims blanks and strips quotes before
 * matching table rows, but tests the Excel serial forms on the text as given. It returns "Cannot
 * Detect" when nothing fits, including for text that is not UTF-8.
 */
#include "data/date_format_detector.h"

#include <gtest/gtest.h>

#include <set>

namespace quarlen {
namespace {

TEST(DateFormatTableTest, HoldsTheRowsInDetectionOrderWithDistinctPatterns) {
    const auto& rows = DateFormatTable();
    // The table holds 85 rows, and these indexes pin where key rows sit in the order.
    ASSERT_EQ(85u, rows.size());
    EXPECT_EQ("dd/mon/yyyy:hh24:mi:ss TZR", rows[0].name);
    EXPECT_EQ("mm/dd/yyyy", rows[2].name);
    EXPECT_EQ("dd/mm/yyyy", rows[4].name);
    EXPECT_EQ("yyyymmdd", rows[13].name);
    EXPECT_EQ("ISODate", rows[58].name);
    EXPECT_EQ("yyyy-mm-dd hh24:mi:ss UTC", rows[84].name);
    // All names and all pattern texts are distinct, so no two rows share a regex.
    std::set<std::string> names, patterns;
    for (const auto& row : rows) {
        names.insert(row.name);
        patterns.insert(row.pattern.Text());
    }
    EXPECT_EQ(85u, names.size());
    EXPECT_EQ(85u, patterns.size());
}

struct PatternCase {
    const char* format;
    const char* pattern;
};

// Patterns written out by hand from the token table, to check the builder.
TEST(DateFormatTableTest, BuildsPatternsFromFormatNamesByTheRule) {
    // Each token maps to one capture group: "mm" becomes a 1–12 group with an optional leading
    // zero, "yyyy" becomes (\d{4}), "mon" a word group, "fff" (\d{3}), and "UTC" a literal group.
    // "dy" becomes \w{3} with no group. A space becomes \s+ and "." is escaped, while T, Z, "/"
    // and "_" stay literal.
    const PatternCase cases[] = {
        {"mm/dd/yyyy", R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})$)"},
        {"dd mon yyyy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)"},
        {"dd.mm.yyyy.", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.$)"},
        {"hh24:mi:ss AM",
         R"(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},
        {"yyyy-mm-dd hh24:mi:ssTZR",
         R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):)"
         R"(([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
        {"dy, dd mon yyyy", R"(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)"},
        {"yyyy_mm_dd hh24_mi_ss",
         R"(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9])_)"
         R"(([0-5]?[0-9])_(0?[0-9]|[1-5][0-9])$)"},
        {"yyyy-mm-ddThh24:mi:ss.fffZ",
         R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):)"
         R"(([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})Z$)"},
        {"yyyy-mm-dd hh24:mi:ss UTC",
         R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):)"
         R"(([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(UTC)$)"},
    };
    for (const PatternCase& c : cases) EXPECT_EQ(c.pattern, BuildDatePattern(c.format)) << c.format;
    // "|" matches no token and is no allowed separator, so the builder throws logic_error.
    EXPECT_THROW(BuildDatePattern("yyyy|mm"), std::logic_error);
}

// These rows carry their own patterns. yyyymmdd demands century 19 or 20, and the compact forms
// need two-digit months and days. The dots of "yyyy.mm.dd" are unescaped, so they match any
// character. ISODate is only a prefix test.
TEST(DateFormatTableTest, RowsThatDifferFromTheRule) {
    TDateFormatDetector detector;
    const PatternCase cases[] = {
        {"yyyymmdd", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
        {"yyyymmddhh24miss",
         R"(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9]))"
         R"(([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)"},
        {"yyyymmdd hh24:mi:ss",
         R"(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):)"
         R"(([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
        {"yymmdd", R"(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
        {"yyyymm", R"(^(\d{4})(1[0-2]|0[0-9])$)"},
        {"yyyy-mm", R"(^(\d{4})-(1[0-2]|0[0-9])$)"},
        {"yyyy.mm.dd hh24:mi:ss.fff",
         R"(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):)"
         R"(([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},
        {"ISODate", "^ISODATE"},
    };
    for (const PatternCase& c : cases) {
        const TDateFormatRow* row = detector.FindRow(c.format);
        ASSERT_NE(nullptr, row) << c.format;
        EXPECT_EQ(c.pattern, row->pattern.Text()) << c.format;
    }
    // FindRow compares names exactly: capital "MM" finds no row.
    EXPECT_EQ(nullptr, detector.FindRow("yyyy-MM-dd"));
}

struct DetectCase {
    std::string text;
    const char* format;
};

// Gives gtest the text to print for a failing parameter.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.text; }

class DetectFormatTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectFormatTest, NamesTheFormat) {
    TDateFormatDetector detector;
    EXPECT_EQ(GetParam().format, detector.DetectFormat(GetParam().text)) << GetParam().text;
}

// "03/04/2021" fits both day orders, and the earlier mm/dd row wins; "23/04/2021" fits only dd/mm.
// Quotes are stripped in layers after trimming, so '…', "…" and "'…'" all reach the yyyy-mm-dd
// row. Matching ignores letter case, as the lower-case "t…z" case shows. "2021x04x23" matches only
// because the yyyy.mm.dd row's dots match any character.
INSTANTIATE_TEST_SUITE_P(
    Texts, DetectFormatTest,
    ::testing::Values(
        // Month-first rows come before day-first ones.
        DetectCase{"03/04/2021", "mm/dd/yyyy"}, DetectCase{"23/04/2021", "dd/mm/yyyy"},
        DetectCase{"2021-04-23T10:20:30Z", "yyyy-mm-ddThh24:mi:ssZ"},
        DetectCase{"2021-04-23t10:20:30z", "yyyy-mm-ddThh24:mi:ssZ"},
        DetectCase{"  2021-04-23 \t", "yyyy-mm-dd"}, DetectCase{"'2021-04-23'", "yyyy-mm-dd"},
        DetectCase{"\"2021-04-23\"", "yyyy-mm-dd"}, DetectCase{"\"'2021-04-23'\"", "yyyy-mm-dd"},
        // Blanks inside the quotes are not trimmed again.
        DetectCase{"' 2021-04-23'", "Cannot Detect"}, DetectCase{"45000", "Excel Date"},
        DetectCase{"45000.5", "Excel DateTime"}, DetectCase{"0.5", "Excel Time"},
        DetectCase{"abc", "Cannot Detect"},
        // The Excel forms are tested on the text as given, blanks included.
        DetectCase{" 45000", "Cannot Detect"}, DetectCase{"123456", "Cannot Detect"},
        DetectCase{"", "Cannot Detect"},
        DetectCase{"2021-04-23 10:20:30+05:30", "yyyy-mm-dd hh24:mi:ssTZR"},
        DetectCase{"Apr 23 2021 10:20PM", "mon dd yyyy hh:miAM"},
        DetectCase{"Apr 23 2021 10:20:30:123PM", "mon dd yyyy hh:mi:ss:fffAM"},
        DetectCase{"23/Apr/2021:10:20:30 +0200", "dd/mon/yyyy:hh24:mi:ss TZR"},
        DetectCase{"20210423", "yyyymmdd"}, DetectCase{"19991231", "yyyymmdd"},
        // A century other than 19 or 20 is no yyyymmdd, and eight digits no serial.
        DetectCase{"21000423", "Cannot Detect"}, DetectCase{"20210423102030", "yyyymmddhh24miss"},
        DetectCase{"210423", "yymmdd"}, DetectCase{"202104", "yyyymm"},
        DetectCase{"2021-04", "yyyy-mm"}, DetectCase{"10:20:30", "hh24:mi:ss"},
        DetectCase{"10:20:30 PM", "hh24:mi:ss AM"},
        DetectCase{"2021-04-23 10:20:30.1", "yyyy-mm-dd hh24:mi:ss.f"},
        DetectCase{"2021-04-23 10:20:30.12", "yyyy-mm-dd hh24:mi:ss.ff"},
        DetectCase{"2021-04-23 10:20:30.123", "yyyy-mm-dd hh24:mi:ss.fff"},
        DetectCase{"2021-04-23 10:20:30.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
        DetectCase{"2021-04-23 10:20:30.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
        DetectCase{"2021-04-23 10:20:30.1234567 +02:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
        DetectCase{"2021x04x23 10:20:30.123", "yyyy.mm.dd hh24:mi:ss.fff"},
        DetectCase{"Fri, 23 Apr 2021", "dy, dd mon yyyy"},
        DetectCase{"Fri, 23 Apr 2021 10:20:30 +0200", "dy, dd mon yyyy hh24:mi:ss TZR"},
        DetectCase{"Fri Apr 23 2021 10:20:30 GMT+0200", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
        DetectCase{"Fri Apr 23 10:20:30 +0200 2021", "dy mon dd hh24:mi:ss TZR yyyy"},
        DetectCase{"ISODate(\"2021-04-23T10:20:30Z\")", "ISODate"},
        DetectCase{"isodate(anything", "ISODate"},
        DetectCase{"2021-04-23 10:20:30Z", "yyyy-mm-dd hh24:mi:ssZ"},
        DetectCase{"2021-04-23T10:20:30.123+02:00", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
        DetectCase{"23.04.2021.", "dd.mm.yyyy."},
        DetectCase{"2021_04_23 10_20_30", "yyyy_mm_dd hh24_mi_ss"},
        DetectCase{"2021:04:23 10:20:30", "yyyy:mm:dd hh24:mi:ss"},
        DetectCase{"2021-04-23 10:20:30 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
        // Not UTF-8: never a date, and no failure.
        DetectCase{"2021-04-23\xff", "Cannot Detect"}));

TEST(DetectFormatTest, HasFormatChecksOneNamedFormat) {
    TDateFormatDetector detector;
    // HasFormat trims and unquotes like detection, tests only the named row, and so accepts
    // "03/04/2021" as dd/mm/yyyy. An unknown name gives false.
    EXPECT_TRUE(detector.HasFormat("03/04/2021", "dd/mm/yyyy"));
    EXPECT_TRUE(detector.HasFormat(" '03/04/2021' ", "mm/dd/yyyy"));
    EXPECT_FALSE(detector.HasFormat("23/04/2021", "mm/dd/yyyy"));
    EXPECT_TRUE(detector.HasFormat("45000", "Excel Date"));
    EXPECT_FALSE(detector.HasFormat(" 45000", "Excel Date"));
    EXPECT_FALSE(detector.HasFormat("2021-04-23", "no such format"));
}

}  // namespace
}  // namespace quarlen
