// The 128-bit decimal: its texts, the numbers it refuses rather than round,
// its BSON element, and its JSON form {"$numberDecimal": "..."} both ways.
// (pymongo's bson judges the encoding in bson_peer_test.cpp.)
#include "mongo/decimal128.h"

#include <gtest/gtest.h>

#include "mongo/json.h"
#include "support/bson_bytes.h"

namespace quarlen {
namespace {

// Maps a parse failure to the word "refused", so a single table can hold accepted and rejected
// texts; accepted values are printed back through Decimal128Text.
std::string Printed(std::string_view text) {
    std::optional<TDecimal128> value = ParseDecimal128(text);
    return value ? Decimal128Text(*value) : "refused";
}

TEST(Decimal128Test, KeepsEveryDigitAndPrintsTheServersText) {
    // The table pins these rules: trailing zeros stay ("12.10"), leading zeros go, exponent form
    // begins at 1E-7, 38 significant digits are refused rather than rounded, "10E-6177" fits as
    // 1E-6176, "1E6144" is padded out to 34 digits, a zero's exponent is clamped to 0E+6111, and
    // surrounding blanks or hex text are refused.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},
        {"800", "800"},
        {"+7", "7"},
        {"-1250.5", "-1250.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"12.10", "12.10"},
        {"000123", "123"},
        {"0.000001", "0.000001"},
        {"0.0000001", "1E-7"},
        {"1E5", "1E+5"},
        {"1.5e-3", "0.0015"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"1234567890123456789012345678.9012345678", "refused"},  // 38 significant digits
        {"1234567890123456789012345678.901234", "1234567890123456789012345678.901234"},
        {"-Inf", "-Infinity"},
        {"infinity", "Infinity"},
        {"nan", "NaN"},
        {"1E-6176", "1E-6176"},
        {"1E-6177", "refused"},
        {"10E-6177", "1E-6176"},
        {"1E6144", "1.000000000000000000000000000000000E+6144"},
        {"1E6145", "refused"},
        {"0E9999", "0E+6111"},
        {"", "refused"},
        {"-", "refused"},
        {".", "refused"},
        {"1.2.3", "refused"},
        {"1e", "refused"},
        {"e5", "refused"},
        {" 1", "refused"},
        {"1 ", "refused"},
        {"0x10", "refused"},
        {"1E+1234567", "refused"},
    };
    for (const auto& [text, printed] : cases) EXPECT_EQ(Printed(text), printed) << text;
}

TEST(Decimal128Test, TravelsAsBsonElement13) {
    // The same byte string is produced by SaveBSON and then loaded by LoadBSON, so one expectation
    // covers both directions of element type 0x13.
    auto document = NewBSONDocument();
    document->SetItem("d", TVariant(*ParseDecimal128("1")));
    // Coefficient 1, exponent 0: biased exponent 6176 (0x1820) shifted by 49 bits.
    std::string expected =
        test::Doc(test::Elem(0x13, "d", test::Le64(1) + test::Le64(0x3040000000000000)));
    EXPECT_EQ(SaveBSON(*document), expected);
    auto loaded = NewBSONDocument();
    // A fresh document is used so the loaded value can only come from the bytes.
    LoadBSON(*loaded, expected);
    ASSERT_EQ(loaded->GetItem("d").Type(), VT_DECIMAL128);
    EXPECT_EQ(Decimal128Text(loaded->GetItem("d").AsDecimal128()), "1");
}

TEST(Decimal128Test, JsonFormReadsAndWritesBack) {
    // The input mixes quoted and unquoted keys, blanks around $numberDecimal, a decimal inside an
    // array, and "d" carrying a second key.
    auto document =
        JsonToBson(R"({"a": {"$numberDecimal": "12.10"}, b: { $numberDecimal : "-1E+40" },)"
                   R"( "c": [{"$numberDecimal": "NaN"}], "d": {"$numberDecimal": "1", "x": 1}})");
    ASSERT_EQ(document->GetItem("a").Type(), VT_DECIMAL128);
    EXPECT_EQ(Decimal128Text(document->GetItem("a").AsDecimal128()), "12.10");
    EXPECT_EQ(Decimal128Text(document->GetItem("b").AsDecimal128()), "-1E+40");
    // A second key makes an ordinary document, and an empty object stays one.
    ASSERT_NE(document->GetItem("d").AsDocument(), nullptr);
    // Writing back gives quoted keys with no blanks and each decimal text exactly as it was read,
    // so "12.10" keeps its trailing zero.
    EXPECT_EQ(BsonToJson(*document),
              R"({"a":{"$numberDecimal":"12.10"},"b":{"$numberDecimal":"-1E+40"},)"
              R"("c":[{"$numberDecimal":"NaN"}],"d":{"$numberDecimal":"1","x":1}})");
    // Without the $numberDecimal key an object such as {} is read as a plain sub-document.
    EXPECT_NE(JsonToBson("{e: {}}")->GetItem("e").AsDocument(), nullptr);
}

TEST(Decimal128Test, JsonFormRefusesWhatIsNoDecimal) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"a": {"$numberDecimal": 1}})", "JSON $numberDecimal needs a text"},
        {R"({"a": {"$numberDecimal": "1.2.3"}})", "JSON $numberDecimal is not a decimal number"},
    };
    // If parsing succeeds, ADD_FAILURE records the text; otherwise the message is checked.
    for (const auto& [text, message] : cases) {
        try {
            JsonToBson(text);
            ADD_FAILURE() << text << " was read";
        } catch (const EJsonDecodeException& e) {
            // Only the leading part of what() is compared, so any text the reader appends after
            // the message does not affect the test.
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(message).size()), message)
                << text;
        }
    }
}

}  // namespace
}  // namespace quarlen
