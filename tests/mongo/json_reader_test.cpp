// Reading JSON text into documents: values and their kinds, the shell-like
// forms, array element kinds, and every failure with its context text.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "mongo/json.h"
#include "platform/date_time.h"
#include "support/error_text.h"

namespace quarlen {
namespace {

// Parses into a fresh document through test::MessageOf with EJsonDecodeException as the expected
// type and returns the resulting message text.
std::string DecodeError(std::string_view text) {
    auto doc = NewBSONDocument();
    return test::MessageOf<EJsonDecodeException>([&] { JsonIntoBson(text, *doc); });
}

TEST(JsonReaderTest, ReadsCommandTexts) {
    // An unquoted key with blanks inside the braces; an integer that fits in 32 bits is stored as
    // VT_I4 even though AsInt64 reads it.
    auto doc = JsonToBson("{ listDatabases: 1 }");
    EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"listDatabases"}));
    EXPECT_EQ(doc->GetItem("listDatabases").Type(), VT_I4);
    EXPECT_EQ(doc->GetItem("listDatabases").AsInt64(), 1);

    doc = JsonToBson("{drop:\"rows\"}");
    EXPECT_EQ(doc->GetItem("drop").AsString(), "rows");
}

TEST(JsonReaderTest, ReadsNestedValues) {
    // Because [1, 2.5] mixes an integer and a double, "b" becomes a variant array, matching the
    // "[1.5, 2]" case in the array-kind test.
    auto doc = JsonToBson("{a: 1, b: [1, 2.5], c: {d: null}}");
    EXPECT_EQ(doc->GetItem("a").Type(), VT_I4);
    TVariant b = doc->GetItem("b");
    ASSERT_EQ(b.Type(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(b.AsArray().Count(), 2u);
    EXPECT_EQ(b.AsArray().Items()[1].AsDouble(), 2.5);
    IBSONDocumentPtr c = doc->GetItem("c").AsDocument();
    ASSERT_NE(c, nullptr);
    // Find returns a null pointer for an absent key, so the pointer is asserted before it is
    // dereferenced.
    ASSERT_NE(c->Find("d"), nullptr);
    EXPECT_TRUE(c->Find("d")->IsNull());
}

TEST(JsonReaderTest, ReadsScalarKinds) {
    // The integer limits are probed: 2147483647 stays VT_I4 and 2147483648 becomes VT_I8, and
    // -2147483647 stays VT_I4 while -2147483648 becomes VT_I8 although it fits in 32 bits; "-0"
    // reads as an integer, and "007" reads as decimal 7.
    auto doc = JsonToBson(
        R"({"s": "x", i: 2147483647, big: 2147483648, neg: -2147483647, negBig: -2147483648, )"
        R"(huge: 9223372036854775807, d: 2.5, e: -1.5e3, E: 2E-2, t: true, f: false, n: null, )"
        R"(zero: -0, lead: 007})");
    struct Case {
        const char* key;
        VARTYPE kind;
    };
    const Case kinds[] = {{"s", VT_BSTR},    {"i", VT_I4},    {"big", VT_I8}, {"neg", VT_I4},
                          {"negBig", VT_I8}, {"huge", VT_I8}, {"d", VT_R8},   {"e", VT_R8},
                          {"E", VT_R8},      {"t", VT_BOOL},  {"f", VT_BOOL}, {"n", VT_NULL},
                          {"zero", VT_I4},   {"lead", VT_I4}};
    for (const Case& c : kinds) EXPECT_EQ(doc->Find(c.key)->Type(), c.kind) << c.key;
    EXPECT_EQ(doc->GetItem("big").AsInt64(), 2147483648LL);
    EXPECT_EQ(doc->GetItem("negBig").AsInt64(), -2147483648LL);
    EXPECT_EQ(doc->GetItem("huge").AsInt64(), 9223372036854775807LL);
    EXPECT_EQ(doc->GetItem("e").AsDouble(), -1500.0);
    EXPECT_EQ(doc->GetItem("E").AsDouble(), 0.02);
    EXPECT_TRUE(doc->GetItem("t").AsBool());
    EXPECT_FALSE(doc->GetItem("f").AsBool());
    EXPECT_EQ(doc->GetItem("lead").AsInt64(), 7);
}

TEST(JsonReaderTest, ReadsDateForms) {
    // The forms covered are ISODate with time and milliseconds, new Date with blanks, new Date
    // without its space, extra blanks inside the parentheses, and ISODate with a date only.
    auto doc = JsonToBson(
        R"({a: ISODate("2021-04-23T10:20:30.123Z"), b: new Date(2021, 4, 23), )"
        R"(c: newDate(2021,4,23), d: new  Date ( 1999, 12, 31 ), e: ISODate ( "2021-04-23" ) })");
    EXPECT_EQ(doc->GetItem("a").Type(), VT_DATE);
    // Dates are compared as doubles because the value equals what EncodeDateTime or EncodeDate
    // returns; new Date(2021, 4, 23) matches EncodeDate(2021, 4, 23), so the month is taken as
    // written and not zero-based as in JavaScript.
    EXPECT_DOUBLE_EQ(doc->GetItem("a").AsDouble(), EncodeDateTime({2021, 4, 23, 10, 20, 30, 123}));
    EXPECT_EQ(doc->GetItem("b").Type(), VT_DATE);
    EXPECT_DOUBLE_EQ(doc->GetItem("b").AsDouble(), EncodeDate(2021, 4, 23));
    EXPECT_DOUBLE_EQ(doc->GetItem("c").AsDouble(), EncodeDate(2021, 4, 23));
    EXPECT_DOUBLE_EQ(doc->GetItem("d").AsDouble(), EncodeDate(1999, 12, 31));
    EXPECT_DOUBLE_EQ(doc->GetItem("e").AsDouble(), EncodeDate(2021, 4, 23));
}

TEST(JsonReaderTest, ReadsEscapesIntoUtf8) {
    auto doc = JsonToBson(
        R"({s: "q\" b\\ s\/ \b\f\n\r\t \u00e9\u00E9 \u4e2d \ud83d\ude00", "k\u0041y": 1, raw: "grüß"})");
    EXPECT_EQ(doc->GetItem("s").AsString(),
              "q\" b\\ s/ \b\f\n\r\t \xC3\xA9\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80");
    EXPECT_EQ(doc->GetItem("kAy").AsInt64(), 1);
    EXPECT_EQ(doc->GetItem("raw").AsString(), "grüß");
}

TEST(JsonReaderTest, UnquotedKeysStopAtBlankColonOrQuote) {
    // Unquoted keys may contain '.' and '$', and blanks, tabs or newlines may separate a key from
    // its colon; keys keep their written order.
    auto doc = JsonToBson("{a.b:1, $set :2,\tx\n:3}");
    EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"a.b", "$set", "x"}));
}

TEST(JsonReaderTest, ToleratesBlanksInsideWordsAndACommaBeforeTheBrace) {
    // Letters of true, false and null may be separated by blanks, and a comma just before the
    // closing brace adds no element, so the count stays at 4.
    auto doc = JsonToBson("{a: t r u e, b: f a l s e, c: nu l l, d: 1,}");
    EXPECT_TRUE(doc->GetItem("a").AsBool());
    EXPECT_FALSE(doc->GetItem("b").AsBool());
    EXPECT_TRUE(doc->Find("c")->IsNull());
    EXPECT_EQ(doc->Count(), 4u);
}

TEST(JsonReaderTest, ArraysTakeTheSharedElementKind) {
    struct Case {
        const char* array;
        VARTYPE kind;
    };
    // An array gets a typed kind only when all elements share one; for integers the first element
    // fixes the width and a later element that does not fit falls back to VT_VARIANT ([1, 1000]
    // falls back while [1000, 1] stays VT_I4), and 64-bit values, nulls, nested arrays, empty
    // arrays and mixed kinds always give VT_VARIANT.
    const Case cases[] = {
        {"[\"a\", \"b\"]", VT_ARRAY | VT_BSTR},
        {"[1.5, 2.5]", VT_ARRAY | VT_R8},
        {"[true, false]", VT_ARRAY | VT_BOOL},
        {"[{x: 1}, {}]", VT_ARRAY | VT_UNKNOWN},
        {"[ISODate(\"2021-01-01\"), new Date(2020, 1, 1)]", VT_ARRAY | VT_DATE},
        {"[1, 2, 127]", VT_ARRAY | VT_I2},
        {"[1000, 1]", VT_ARRAY | VT_I4},
        {"[-1, 5]", VT_ARRAY | VT_I4},
        {"[1, 1000]", VT_ARRAY | VT_VARIANT},
        {"[5, -1]", VT_ARRAY | VT_VARIANT},
        {"[1.5, 2]", VT_ARRAY | VT_VARIANT},
        {"[]", VT_ARRAY | VT_VARIANT},
        {"[ ]", VT_ARRAY | VT_VARIANT},
        {"[null, null]", VT_ARRAY | VT_VARIANT},
        {"[2147483648, 2147483649]", VT_ARRAY | VT_VARIANT},
        {"[2147483648, 1]", VT_ARRAY | VT_VARIANT},
        {"[[1], [2]]", VT_ARRAY | VT_VARIANT},
    };
    for (const Case& c : cases) {
        auto doc = JsonToBson(std::string("{a: ") + c.array + "}");
        EXPECT_EQ(doc->GetItem("a").Type(), c.kind) << c.array;
    }
    // Elements of the VT_I4 array read back as VT_I4, a nested mixed array stays a variant array
    // holding its string, and documents inside an array remain reachable.
    auto doc = JsonToBson("{a: [1000, 1], b: [[1, \"x\"], []], c: [{k: 1}, {k: 2}]}");
    for (const TVariant& item : doc->GetItem("a").AsArray().Items()) EXPECT_EQ(item.Type(), VT_I4);
    const TVariantArray& b = doc->GetItem("b").AsArray();
    ASSERT_EQ(b.Count(), 2u);
    EXPECT_EQ(b.Items()[0].Type(), VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(b.Items()[0].AsArray().Items()[1].AsString(), "x");
    const TVariantArray& c = doc->GetItem("c").AsArray();
    EXPECT_EQ(c.Items()[1].AsDocument()->GetItem("k").AsInt64(), 2);
    // All of them are 32-bit integers in BSON.
    EXPECT_EQ(SaveBSON(*JsonToBson("{a: [1, 1000]}")),
              SaveBSON(*BuildBSONDocument({"a", TVariant(TVariantArray(VT_I4, {1, 1000}))})));
}

TEST(JsonReaderTest, FillsTheGivenDocumentFurther) {
    // JsonIntoBson merges into the document it is given: the existing sub-document x is kept as
    // the same object, "y" is appended after "z", and keys absent from the text, such as "keep",
    // are left alone.
    auto doc = JsonToBson("{x: {z: 2}, keep: 1}");
    IBSONDocumentPtr x = doc->GetItem("x").AsDocument();
    JsonIntoBson("{x: {y: 1}}", *doc);
    EXPECT_EQ(doc->GetItem("x").AsDocument(), x);
    EXPECT_EQ(x->Keys(), (std::vector<std::string>{"z", "y"}));
    EXPECT_EQ(doc->GetItem("keep").AsInt64(), 1);

    // Reading the same text twice gives the same bytes and keys, so existing keys are overwritten
    // in place, not duplicated, and the array "c" is replaced rather than extended.
    auto twice = NewBSONDocument();
    JsonIntoBson("{a: 1, b: {c: [1, 2]}}", *twice);
    std::string first = SaveBSON(*twice);
    JsonIntoBson("{a: 1, b: {c: [1, 2]}}", *twice);
    EXPECT_EQ(SaveBSON(*twice), first);
    EXPECT_EQ(twice->Keys(), (std::vector<std::string>{"a", "b"}));
}

TEST(JsonReaderTest, AllowsBlanksAndControlCharactersAfterTheObject) {
    // Blanks and control characters such as \x01 after the closing brace are accepted.
    EXPECT_NO_THROW(JsonToBson("  {a:1} \r\n\t\x01 "));
    // #7 is the 1-based position of 'x' in "{a:1} x".
    EXPECT_EQ(DecodeError("{a:1} x"), "JSON with unexpected data past end #7");
    // Each two-byte "é" counts as one character, which places the stray brace at #11 rather than
    // at byte 13.
    EXPECT_EQ(DecodeError("{\"\xC3\xA9\xC3\xA9\":1}  }"), "JSON with unexpected data past end #11");
}

TEST(JsonReaderTest, ReportsEachMistakeWithItsContext) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message is a reason, CRLF, the 1-based position in parentheses, and up to eight
    // characters on each side with the offending one between " >>> " and " <<< "; "..." appears in
    // front from position 9 on. Unclosed input points one past the end and counts open levels:
    // "{a: [1, {b: 2}" leaves the outer brace and the '[' open, giving 2. Other points: an array
    // rejects a trailing comma, lone surrogates are refused, "1.2.3" points at the start of the
    // number, and a 20-digit integer is refused rather than read as a double.
    const Case cases[] = {
        {"", "JSON doesn't define an object, \"{\" expected.\r\n(#1)\" >>>  <<< \""},
        {"[1]", "JSON doesn't define an object, \"{\" expected.\r\n(#1)\" >>> [ <<< 1]\""},
        {"{a b: 1}", "JSON key, value not separated by colon\r\n(#4)\"{a  >>> b <<< : 1}\""},
        {"{a: 1 b: 2}", "JSON element not delimited by comma\r\n(#7)\"{a: 1  >>> b <<< : 2}\""},
        {"{abcdefghij: 1 2}",
         "JSON element not delimited by comma\r\n(#16)\"...ghij: 1  >>> 2 <<< }\""},
        {"{a: [1 2]}", "JSON element not delimited by comma\r\n(#8)\"{a: [1  >>> 2 <<< ]}\""},
        {"{a: [1}", "JSON element not delimited by comma\r\n(#7)\"{a: [1 >>> } <<< \""},
        {"{a: tru}", "JSON true misspelled\r\n(#8)\"{a: tru >>> } <<< \""},
        {"{a: fals}", "JSON false misspelled\r\n(#9)\"...{a: fals >>> } <<< \""},
        {"{a: nul}", "JSON null misspelled\r\n(#8)\"{a: nul >>> } <<< \""},
        {"{a: new Dte(1,2,3)}", "JSON Date misspelled\r\n(#10)\"...a: new D >>> t <<< e(1,2,3)\""},
        {"{a: ISOdate(\"x\")}", "JSON ISODate misspelled\r\n(#8)\"{a: ISO >>> d <<< ate(\"x\")\""},
        {"{a: ISODate(\"2021-01-01\"}",
         "JSON ISODate misspelled\r\n(#25)\"...1-01-01\" >>> } <<< \""},
        {"{a: nx}", "JSON Unrecognized value type\r\n(#5)\"{a:  >>> n <<< x}\""},
        {"{a: x}", "JSON Unrecognized value type\r\n(#5)\"{a:  >>> x <<< }\""},
        {"{a: [1,]}", "JSON Unrecognized value type\r\n(#8)\"{a: [1, >>> ] <<< }\""},
        {"{a: \"\\q\"}", "JSON Unknown escape sequence\r\n(#7)\"{a: \"\\ >>> q <<< \"}\""},
        {"{a: \"\\u12G4\"}",
         "JSON Invalid espace sequence\r\n(#10)\"...a: \"\\u12 >>> G <<< 4\"}\""},
        {"{a: \"\\ud83d\"}", "JSON Invalid espace sequence\r\n(#12)\"... \"\\ud83d >>> \" <<< }\""},
        {"{a: \"\\ude00\"}", "JSON Invalid espace sequence\r\n(#12)\"... \"\\ude00 >>> \" <<< }\""},
        {"{a: -}", "JSON Invalid number\r\n(#5)\"{a:  >>> - <<< }\""},
        {"{a: 1.2.3}", "JSON Invalid number\r\n(#5)\"{a:  >>> 1 <<< .2.3}\""},
        {"{a: 99999999999999999999}", "JSON Invalid number\r\n(#5)\"{a:  >>> 9 <<< 99999999\""},
        {"{a: [1, {b: 2}",
         "JSON with 2 objects or arrays not closed\r\n(#15)\"..., {b: 2} >>>  <<< \""},
        {"{a: \"open",
         "JSON with 1 objects or arrays not closed\r\n(#10)\"...a: \"open >>>  <<< \""},
        {"{", "JSON with 1 objects or arrays not closed\r\n(#2)\"{ >>>  <<< \""},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeError(c.text), c.message) << c.text;
}

TEST(JsonReaderTest, PositionsCountCharactersNotBytes) {
    // "é" and "中" take two and three bytes; the comma is missing at character 12.
    EXPECT_EQ(DecodeError("{\"\xC3\xA9\xE4\xB8\xAD\": \"\xC3\xA9\" 1}"),
              "JSON element not delimited by comma\r\n(#12)\"...\xE4\xB8\xAD\": \"\xC3\xA9\"  >>> "
              "1 <<< }\"");
}

TEST(JsonReaderTest, DateTextErrorsCarryTheContext) {
    // Position 14 is the first character of the date text, just after ISODate(".
    std::string message = DecodeError("{a: ISODate(\"2021-13-01\")}");
    EXPECT_NE(message.find("\r\n(#14)"), std::string::npos) << message;
    EXPECT_EQ(message.rfind("wrong exception class", 0), std::string::npos) << message;
    // Here #14 again marks the first character inside the parentheses, the year, not the bad 'x'.
    message = DecodeError("{a: new Date(2021, x, 1)}");
    EXPECT_NE(message.find("is not a valid integer value\r\n(#14)"), std::string::npos) << message;
}

TEST(JsonReaderTest, AFailureKeepsWhatWasStoredBefore) {
    auto doc = NewBSONDocument();
    // Nothing is rolled back: "a" and b.c, stored before the bad value "x", remain after the
    // exception.
    EXPECT_THROW(JsonIntoBson("{a: 1, b: {c: 2, d: x}}", *doc), EJsonDecodeException);
    EXPECT_EQ(doc->GetItem("a").AsInt64(), 1);
    EXPECT_EQ(doc->GetItem("b").AsDocument()->GetItem("c").AsInt64(), 2);
}

TEST(JsonReaderTest, RefusesNestingPastTheLimit) {
    // Only the first 35 characters are compared, which skips the position and context that follow;
    // 250 nested arrays exceed the limit, while 198 inside the object are read.
    std::string deep = "{a:" + std::string(250, '[') + std::string(250, ']') + "}";
    EXPECT_EQ(DecodeError(deep).substr(0, 35), "JSON nesting deeper than 200 levels");
    std::string allowed = "{a:" + std::string(198, '[') + std::string(198, ']') + "}";
    EXPECT_NO_THROW(JsonToBson(allowed));
}

// A numeric punctuation that uses "," for the decimal point.
struct CommaDecimal : std::numpunct<char> {
    // Replacing only the decimal point makes the C++ number formatting of the global locale use
    // ',' instead of '.'.
    char do_decimal_point() const override { return ','; }
};

TEST(JsonReaderTest, ReadsAndWritesTheDotWhateverTheLocale) {
    // Both the global C++ locale and the C numeric locale are switched; if neither German nor
    // French is installed, setlocale returns null and only the C++ locale changes.
    std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const char* cLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (cLocale == nullptr) cLocale = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    auto doc = JsonToBson("{a: 2.5, b: 1e-7}");
    std::string text = BsonToJson(*doc);
    // Both locales are restored before the checks, so later tests run under the previous settings.
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(previous);
    EXPECT_EQ(doc->GetItem("a").AsDouble(), 2.5);
    // The written text still uses '.', and 1e-7 appears as "1E-7".
    EXPECT_EQ(text, "{\"a\":2.5,\"b\":1E-7}");
}

}  // namespace
}  // namespace quarlen
