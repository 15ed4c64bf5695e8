/*
 * Checks two text helpers. AppendHexText appends bytes as upper-case hex after the existing text.
 * UtcTimestampText folds an ISO timestamp's offset into a UTC instant ending in Z and returns text
 * it cannot read unchanged.
 */
#include "dbaccess/value_text.h"

#include <gtest/gtest.h>

namespace quarlen {
namespace {

TEST(HexText, TwoUpperCaseDigitsPerByte) {
    std::string out = "x";
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x7b};
    AppendHexText(bytes, sizeof bytes, out);
    EXPECT_EQ(out, "x0AFF007B");
}

// -05:30 adds 5h30 to 10:20:30, giving 15:50:30. Offsets carry across day, year and leap-day
// boundaries. Text without an offset just gains Z, and a space before the offset is not read.
TEST(UtcTimestampText, OffsetsAreFoldedIntoTheUtcInstant) {
    const std::pair<const char*, const char*> cases[] = {
        {"2021-04-23T10:20:30.123+02:00", "2021-04-23T08:20:30.123Z"},
        {"2021-04-23T10:20:30.123-05:30", "2021-04-23T15:50:30.123Z"},
        {"2021-12-31T23:30:00.000-05:00", "2022-01-01T04:30:00.000Z"},
        {"2024-03-01T01:00:00.000+02:00", "2024-02-29T23:00:00.000Z"},
        {"2021-01-01T00:15:00+00:30", "2020-12-31T23:45:00Z"},
        {"2021-04-23T08:20:30.123", "2021-04-23T08:20:30.123Z"},
        {"not a timestamp", "not a timestamp"},
        {"2021-04-23T10:20:30.123 +02", "2021-04-23T10:20:30.123 +02"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(UtcTimestampText(text), expected) << text;
}

}  // namespace
}  // namespace quarlen
