// Relaxed extended JSON written from BSON bytes: every element type in its
// relaxed form, dates inside and outside 1970-9999, doubles that must stay
// non-integers, texts that need escapes, nesting; a malformed document fails.
#include "mongo/relaxed_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "mongo/bson_errors.h"
#include "support/bson_bytes.h"

namespace quarlen {
namespace {

using test::Doc;
using test::Elem;
using test::F64;
using test::Le32;
using test::Le64;
using test::Str;

// Wraps one element named "v" in a document, so every case below expects the value's text inside
// {"v":...}.
std::string OneField(std::uint8_t type, const std::string& payload) {
    return RelaxedJsonOfBSON(Doc(Elem(type, "v", payload)));
}

// Types with no plain JSON form come out as a one-key object whose key starts with "$", and the
// value checked is only what follows "v":.
TEST(RelaxedJson, EachTypeInItsRelaxedForm) {
    // Twelve raw bytes; the ObjectId cases expect them back as 24 lowercase hex digits in the same
    // order.
    const std::string oid("\x5f\x00\x00\x01\xab\xcd\xef\x01\x23\x45\x67\x89", 12);
    // type is the BSON type byte, payload the element's bytes after its name, and value the JSON
    // expected for it.
    struct Case {
        std::uint8_t type;
        // Lengths inside payloads count as BSON counts them. For binary, 2 then 00 then 0a ff is
        // length, subtype, data. Subtype 02 carries its own inner length of 2, which the base64 of
        // "ab" leaves out. Code with scope counts 4 for its own length, 8 for the string "f()"
        // (length, three letters, terminator) and 12 for the scope document. The timestamp's high
        // 32 bits give t = 5 and the low bits give i = 9. The decimal's low word holds the
        // coefficient 1250 and its high word the exponent, and the text keeps the trailing zero of
        // 12.50.
        std::string payload;
        std::string value;
    };
    // Doubles keep a fraction or an exponent so they read back as doubles: 1 gives "1.0", -0.0
    // keeps its sign and 1e300 gives "1e+300". Non-finite values need $numberDouble. Dates from 0
    // up to 253402300799999 ms, the last millisecond of 9999, are ISO text. One millisecond more,
    // or any negative value such as -1, falls back to $numberLong.
    const Case cases[] = {
        {0x01, F64(1), "1.0"},
        {0x01, F64(-0.25), "-0.25"},
        {0x01, F64(0.1), "0.1"},
        {0x01, F64(1e300), "1e+300"},
        {0x01, F64(-0.0), "-0.0"},
        {0x01, F64(std::numeric_limits<double>::infinity()), R"({"$numberDouble":"Infinity"})"},
        {0x01, F64(-std::numeric_limits<double>::infinity()), R"({"$numberDouble":"-Infinity"})"},
        {0x01, F64(std::numeric_limits<double>::quiet_NaN()), R"({"$numberDouble":"NaN"})"},
        {0x02, Str("Grüße"), "\"Grüße\""},
        {0x02, Str("a\"b\\c\n\t\x01/"), R"("a\"b\\c\n\t\u0001/")"},
        {0x05, Le32(2) + std::string("\x00\x0a\xff", 3), R"({"$binary":{"base64":"Cv8=","subType":"00"}})"},
        {0x05, Le32(6) + std::string("\x02", 1) + Le32(2) + "ab",
         R"({"$binary":{"base64":"YWI=","subType":"02"}})"},
        {0x05, Le32(1) + std::string("\x80z", 2), R"({"$binary":{"base64":"eg==","subType":"80"}})"},
        {0x06, "", R"({"$undefined":true})"},
        {0x07, oid, R"({"$oid":"5f000001abcdef0123456789"})"},
        {0x08, std::string(1, '\1'), "true"},
        {0x08, std::string(1, '\0'), "false"},
        {0x09, Le64(0), R"({"$date":"1970-01-01T00:00:00.000Z"})"},
        {0x09, Le64(1619173230123), R"({"$date":"2021-04-23T10:20:30.123Z"})"},
        {0x09, Le64(253402300799999), R"({"$date":"9999-12-31T23:59:59.999Z"})"},
        {0x09, Le64(253402300800000), R"({"$date":{"$numberLong":"253402300800000"}})"},
        {0x09, Le64(-1), R"({"$date":{"$numberLong":"-1"}})"},
        {0x09, Le64(-601171200000), R"({"$date":{"$numberLong":"-601171200000"}})"},
        {0x0A, "", "null"},
        {0x0B, std::string("a.c\0im\0", 7), R"({"$regularExpression":{"pattern":"a.c","options":"im"}})"},
        {0x0C, Str("db.c") + oid,
         R"({"$dbPointer":{"$ref":"db.c","$id":{"$oid":"5f000001abcdef0123456789"}}})"},
        {0x0D, Str("x=1"), R"({"$code":"x=1"})"},
        {0x0E, Str("sym"), R"({"$symbol":"sym"})"},
        {0x0F, Le32(4 + 8 + 12) + Str("f()") + Doc(Elem(0x10, "a", Le32(1))),
         R"x({"$code":"f()","$scope":{"a":1}})x"},
        {0x10, Le32(-7), "-7"},
        {0x11, Le64((std::int64_t{5} << 32) | 9), R"({"$timestamp":{"t":5,"i":9}})"},
        {0x12, Le64(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {0x13, Le64(1250) + Le64(std::int64_t{0x303C} << 48), R"({"$numberDecimal":"12.50"})"},
        {0xFF, "", R"({"$minKey":1})"},
        {0x7F, "", R"({"$maxKey":1})"},
    };
    // The message names the type number and the expected value, since many cases share a type.
    for (const Case& c : cases)
        EXPECT_EQ(OneField(c.type, c.payload), "{\"v\":" + c.value + "}")
            << "type " << int(c.type) << " expecting " << c.value;
}

// Arrays are stored as documents keyed "0", "1", "2" and printed as JSON arrays. Keys come out in
// stored order ("z" before "list"), and an empty document prints {} as type 0x03 but [] as type
// 0x04.
TEST(RelaxedJson, DocumentsAndArraysNestInKeyOrder) {
    std::string array = Doc(Elem(0x10, "0", Le32(1)) + Elem(0x02, "1", Str("two")) +
                            Elem(0x03, "2", Doc(Elem(0x0A, "n"))));
    std::string bytes = Doc(Elem(0x02, "z", Str("first")) + Elem(0x04, "list", array) +
                            Elem(0x03, "sub", Doc("")) + Elem(0x04, "none", Doc("")));
    EXPECT_EQ(RelaxedJsonOfBSON(bytes),
              R"({"z":"first","list":[1,"two",{"n":null}],"sub":{},"none":[]})");
}

// The malformed inputs are a length of 5 with only four bytes present, a string whose length 50
// runs past its document, the unknown type 0x42, and an int32 element cut off under a declared
// length of 9.
TEST(RelaxedJson, AMalformedDocumentFails) {
    for (const std::string& bytes :
         {Le32(5), Doc(Elem(0x02, "s", Le32(50) + "ab")), Doc(Elem(0x42, "x", "")),
          Le32(9) + std::string("\x10v\0", 3)})
        EXPECT_THROW(RelaxedJsonOfBSON(bytes), EBSONException);
}

// A type with no alias shows as its number in hex, as 0x42 becomes "type 0x42".
TEST(RelaxedJson, TypeAliasesAreThoseOfTypeQueries) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x01, "double"}, {0x02, "string"}, {0x03, "object"},  {0x04, "array"},
        {0x05, "binData"}, {0x07, "objectId"}, {0x08, "bool"}, {0x09, "date"},
        {0x0A, "null"},   {0x10, "int"},     {0x12, "long"},  {0x13, "decimal"},
        {0x42, "type 0x42"}};
    for (const auto& [type, alias] : cases) EXPECT_EQ(BSONTypeAlias(type), alias);
}

}  // namespace
}  // namespace quarlen
