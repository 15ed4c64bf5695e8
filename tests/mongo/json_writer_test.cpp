// Writing documents as JSON text: value forms, number text, escaping, and
// refusals with the path of the value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mongo/json.h"
#include "platform/date_time.h"

namespace quarlen {
namespace {

// Wraps the value as {"v": value}, writes the document, and strips the five-character prefix and
// the final brace, e.g. {"v":2} leaves "2".
std::string JsonOf(const TVariant& value) {
    auto doc = NewBSONDocument();
    doc->SetItem("v", value);
    std::string text = BsonToJson(*doc);
    EXPECT_TRUE(text.starts_with("{\"v\":") && text.ends_with("}")) << text;
    return text.substr(5, text.size() - 6);
}

TEST(JsonWriterTest, WritesCompactTextInKeyOrder) {
    auto doc = BuildBSONDocument({"a", 2.0});
    EXPECT_EQ(BsonToJson(*doc), "{\"a\":2}");
    // The length of 7 checks that the text has no blanks or trailing newline.
    EXPECT_EQ(BsonToJson(*doc).size(), 7u);
    // Keys and values alternate; "[" as a value opens a sub-document under the preceding key and
    // "]" in key position closes it, as the expected {"a":{...}} shows, and keys keep their
    // insertion order rather than being sorted.
    auto nested =
        BuildBSONDocument({"z", 1, "a", "[", "y", true, "x", TVariant::Null(), "]", "m", "t"});
    EXPECT_EQ(BsonToJson(*nested), "{\"z\":1,\"a\":{\"y\":true,\"x\":null},\"m\":\"t\"}");
    EXPECT_EQ(BsonToJson(*NewBSONDocument()), "{}");
}

TEST(JsonWriterTest, WritesNumbersInTheGeneralForm) {
    struct Case {
        TVariant value;
        const char* text;
    };
    // Doubles use up to 15 significant digits (1234567890123456 rounds to 1.23456789012346E15),
    // exponent form from 1E15 up and below 0.0001, a capital E with no plus sign or padding, "0"
    // for -0, and null for NaN and the infinities; 0.1f shows its widened double value, while
    // integers of every width, including the maximum unsigned 64-bit value, are written exactly.
    const Case cases[] = {
        {TVariant(2.0), "2"},
        {TVariant(-2.5), "-2.5"},
        {TVariant(0.1), "0.1"},
        {TVariant(100.0), "100"},
        {TVariant(1.0 / 3), "0.333333333333333"},
        {TVariant(2.0 / 3), "0.666666666666667"},
        {TVariant(123456789012345.0), "123456789012345"},
        {TVariant(1234567890123456.0), "1.23456789012346E15"},
        {TVariant(1e15), "1E15"},
        {TVariant(1e20), "1E20"},
        {TVariant(-1e20), "-1E20"},
        {TVariant(0.0001), "0.0001"},
        {TVariant(0.00001), "1E-5"},
        {TVariant(1.5e-6), "1.5E-6"},
        {TVariant(1e-300), "1E-300"},
        {TVariant(0.0), "0"},
        {TVariant(-0.0), "0"},
        {TVariant(std::numeric_limits<double>::quiet_NaN()), "null"},
        {TVariant(std::numeric_limits<double>::infinity()), "null"},
        {TVariant(-std::numeric_limits<double>::infinity()), "null"},
        {TVariant::Single(0.1f), "0.100000001490116"},
        {TVariant::Currency(1.2345), "1.2345"},
        {TVariant(7), "7"},
        {TVariant(-9223372036854775807LL - 1), "-9223372036854775808"},
        {TVariant::Integer(VT_I1, -128), "-128"},
        {TVariant::Integer(VT_UI1, 255), "255"},
        {TVariant::Integer(VT_I2, -2), "-2"},
        {TVariant::Integer(VT_UI2, 65535), "65535"},
        {TVariant::Integer(VT_UI4, 4294967295LL), "4294967295"},
        {TVariant::UInt64(18446744073709551615ULL), "18446744073709551615"},
    };
    // VarTypeHex names the variant type on failure, since several cases print similar texts.
    for (const Case& c : cases)
        EXPECT_EQ(JsonOf(c.value), c.text) << VarTypeHex(c.value.Type()) << " " << c.text;
}

TEST(JsonWriterTest, WritesOtherValueForms) {
    struct Case {
        const char* name;
        TVariant value;
        std::string text;
    };
    // Dates become quoted text with milliseconds and no zone suffix; -1.25 gives 06:00 on
    // 1899-12-29, so the fraction counts forward from that day's midnight. Texts resembling
    // ObjectIds, GUIDs or the JavaScript prefix stay ordinary strings, and byte arrays become
    // number lists.
    const Case cases[] = {
        {"date", TVariant::Date(EncodeDateTime({2021, 4, 23, 10, 20, 30, 123})),
         "\"2021-04-23T10:20:30.123\""},
        {"midnight", TVariant::Date(EncodeDate(1999, 12, 31)), "\"1999-12-31T00:00:00.000\""},
        {"before 1899-12-30", TVariant::Date(-1.25), "\"1899-12-29T06:00:00.000\""},
        {"true", TVariant(true), "true"},
        {"false", TVariant(false), "false"},
        {"null", TVariant::Null(), "null"},
        {"no object", TVariant(IObjectPtr()), "null"},
        {"ObjectId text", TVariant("ObjectID(\"5f1a2b3c4d5e6f7081920a1b\")"),
         "\"ObjectID(\\\"5f1a2b3c4d5e6f7081920a1b\\\")\""},
        {"GUID text", TVariant("{00112233-4455-6677-8899-AABBCCDDEEFF}"),
         "\"{00112233-4455-6677-8899-AABBCCDDEEFF}\""},
        {"JavaScript text", TVariant(std::string(kBsonJavaScriptPrefix) + "f()"),
         "\"" + std::string(kBsonJavaScriptPrefix) + "f()\""},
        {"array",
         TVariant(TVariantArray(VT_VARIANT, {TVariant(1), TVariant("a"), TVariant::Null(),
                                             TVariant(BuildBSONDocument({"k", 1}))})),
         "[1,\"a\",null,{\"k\":1}]"},
        {"empty array", TVariant(TVariantArray(VT_VARIANT, {})), "[]"},
        {"bytes", TVariant(TVariantArray::Bytes(std::string("\0\x7F\xFF", 3))), "[0,127,255]"},
        {"nested arrays",
         TVariant(TVariantArray(VT_VARIANT, {TVariant(TVariantArray(VT_I4, {TVariant(1)}))})),
         "[[1]]"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonOf(c.value), c.text) << c.name;
}

TEST(JsonWriterTest, EscapesTextsAndKeys) {
    EXPECT_EQ(JsonOf(TVariant("q\" s/ b\\ \b\t\n\f\r \x01\x1F gr\xC3\xBC\xC3\x9F \x7F")),
              "\"q\\\" s\\/ b\\\\ \\b\\t\\n\\f\\r \\u0001\\u001F gr\xC3\xBC\xC3\x9F \x7F\"");
    // Keys are escaped the same way as values.
    auto doc = BuildBSONDocument({"a/b", 1, "c\"d", 2});
    EXPECT_EQ(BsonToJson(*doc), "{\"a\\/b\":1,\"c\\\"d\":2}");
}

TEST(JsonWriterTest, RefusesValuesWithoutAJsonFormNamingTheirPath) {
    // Other derives only from IObject, which gives the "No supported interface" case.
    class Other : public IObject {};
    struct Case {
        const char* name;
        TVariant value;
        const char* message;
    };
    // Each message gives the reason, then the quoted keys from the top level, then the array
    // index: the bad value is the second element and is reported as #1. ToKeyValueArray yields a
    // two-dimensional array.
    const Case cases[] = {
        {"empty", TVariant(), "Unsupported variant type 0000 \"top\" \"in\" #1"},
        {"error", TVariant::OfKind(VT_ERROR), "Unsupported variant type 000A \"top\" \"in\" #1"},
        {"by reference", TVariant::OfKind(VT_BYREF | VT_BSTR),
         "VarByRef: not implemented \"top\" \"in\" #1"},
        {"other object", TVariant(std::make_shared<Other>()),
         "No supported interface found on object \"top\" \"in\" #1"},
        {"two dimensions", NewBSONDocument()->ToKeyValueArray(),
         "VarArray: multi-dimensional arrays not supported \"top\" \"in\" #1"},
        {"date out of range", TVariant::Date(1e12), "Date value out of range \"top\" \"in\" #1"},
    };
    for (const Case& c : cases) {
        // The leading "ok" element is written without trouble and does not show up in the path.
        auto doc =
            BuildBSONDocument({"ok", 1, "top", "[", "in",
                               TVariant(TVariantArray(VT_VARIANT, {TVariant(0), c.value})), "]"});
        try {
            BsonToJson(*doc);
            ADD_FAILURE() << c.name;
        } catch (const EJsonEncodeException& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
    // The array is built with 3 as its last argument, and its second element is reported as #4, so
    // the index counts from that value.
    auto lowBound =
        BuildBSONDocument({"a", TVariant(TVariantArray(VT_VARIANT, {TVariant(1), TVariant()}, 3))});
    EXPECT_THROW(
        {
            try {
                BsonToJson(*lowBound);
            } catch (const EJsonEncodeException& e) {
                EXPECT_STREQ(e.what(), "Unsupported variant type 0000 \"a\" #4");
                // Rethrowing after the message check lets EXPECT_THROW still see the exception
                // type.
                throw;
            }
        },
        EJsonEncodeException);
}

TEST(JsonWriterTest, TextReadsBackToTheSameDocument) {
    // The input includes 9007199254740993, which lies above 2^53 and so needs an exact 64-bit
    // integer, plus 0.1, a control character, nested arrays and an empty array.
    auto doc = JsonToBson(
        R"({"s": "a\"b\\c/d\n\u0001é", "i": 5, "l": 9007199254740993, "d": 0.1, "t": true, )"
        R"("n": null, "sub": {"x": [1, "y", [2.5, null], {"z": false}]}, "e": []})");
    std::string text = BsonToJson(*doc);
    auto back = JsonToBson(text);
    // Written, read and written again, the text is unchanged.
    EXPECT_EQ(BsonToJson(*back), text);
    // Identical BSON bytes show that every value kept its kind through the round trip, not just
    // its text.
    EXPECT_EQ(SaveBSON(*back), SaveBSON(*doc));
}

}  // namespace
}  // namespace quarlen
