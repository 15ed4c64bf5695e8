// The typing of value texts on its own: what each text becomes for each kind
// of column, the edges of the number and date readers, the kinds a field's
// first value decides, the rule that nothing of a text is lost when it is
// stored as a number, and the messages a row fails with.
#include "dest/field_typing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/log_catcher.h"
#include "support/variant_text.h"

namespace quarlen {
namespace {

// What each text of one field becomes, in order, the field's kinds carried
// from text to text as the writer carries them from row to row.
std::vector<std::string> Typed(TSourceFieldKind kind, const std::vector<std::string>& texts) {
    TFieldTyping typing;
    TFieldKinds kinds;
    const TSourceFieldType type{kind, "TYPE"};
    std::vector<std::string> stored;
    for (const std::string& text : texts)
        stored.push_back(test::DescribeValue(typing.Value(text, type, kinds, "f")));
    return stored;
}

struct TypingCase {
    const char* name;
    TSourceFieldKind kind;  // Unknown: a source without column types
    std::vector<std::string> texts;
    std::vector<std::string> stored;
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

class FieldTypingValues : public testing::TestWithParam<TypingCase> {};

TEST_P(FieldTypingValues, EachTextBecomesItsValue) {
    EXPECT_EQ(Typed(GetParam().kind, GetParam().texts), GetParam().stored);
}

using K = TSourceFieldKind;

const TypingCase kTypingCases[] = {
    // Untyped fields: the 64-bit limits, and one past them.
    {"Int64Limits",
     K::Unknown,
     {"9223372036854775807", "-9223372036854775808", "-9223372036854775809"},
     {"int64:9223372036854775807", "int64:-9223372036854775808",
      "string:-9223372036854775809"}},
    // Signs alone, doubled or on a zero that would not come back as written.
    {"SignsThatAreNoNumbers",
     K::Unknown,
     {"0", "+", "-", "+-1", "--1", "-0", "+0"},
     {"int64:0", "string:+", "string:-", "string:+-1", "string:--1", "double:-0", "string:+0"}},
    // A double whose plain form is the text; past the double range, or only
    // in exponent form, it stays text.
    {"DoubleEdges",
     K::Unknown,
     {"0.5", "0.000001", "1.0", "1e309", "5e-324", "-1.25", "1.", ".5"},
     {"double:0.5", "double:1e-06", "string:1.0", "string:1e309", "string:5e-324", "double:-1.25",
      "string:1.", "string:.5"}},
    // Without types a boolean is read in any letter case; a character
    // column's only in lower case, so that "True" comes back as it was.
    {"UntypedBooleansInAnyCase",
     K::Unknown,
     {"True", "FALSE", "tRuE", "truee"},
     {"bool:true", "bool:false", "bool:true", "string:truee"}},
    {"CharacterBooleansOnlyInLowerCase",
     K::Text,
     {"false", "True", "TRUE", "true"},
     {"bool:false", "string:True", "string:TRUE", "bool:true"}},
    // A later value of a boolean field that is no boolean is what it is.
    {"BooleanFieldKeepsNumbersAndTexts",
     K::Unknown,
     {"false", "7", "2.5", "maybe"},
     {"bool:false", "int64:7", "double:2.5", "string:maybe"}},
    // Whole-number columns: a 64-bit integer while it fits, then a decimal,
    // then text past a decimal's 34 digits (38 nines is a legal NUMBER).
    {"WholeNumberColumnLimits",
     K::Integer,
     {"-9223372036854775808", "-9223372036854775809", "0", "-0",
      "1234567890123456789012345678901234", "12345678901234567890123456789012345",
      "99999999999999999999999999999999999999"},
     {"int64:-9223372036854775808", "decimal:-9223372036854775809", "int64:0", "int64:0",
      "decimal:1234567890123456789012345678901234", "string:12345678901234567890123456789012345",
      "string:99999999999999999999999999999999999999"}},
    // Number columns: a double where it keeps every digit, tiny and huge
    // exponents included; a decimal where it would not.
    {"NumberColumnFractions",
     K::Number,
     {"0.1", "-1.5", "1E-130", "9.99E+125", "3.14159265358979323846", "-0.000001"},
     {"double:0.1", "double:-1.5", "double:1e-130", "double:9.99e+125",
      "decimal:3.14159265358979323846", "double:-1e-06"}},
    // A typed column never reads the shell's forms or JSON: its text is the
    // column's number or, failing that, text.
    {"NumberColumnTakesNoShellForms",
     K::Number,
     {"NumberLong(5)", "{a: 1}", "[1]", "12abc"},
     {"string:NumberLong(5)", "string:{a: 1}", "string:[1]", "string:12abc"}},
    {"FloatColumnSpecialValues",
     K::Float,
     {"-Inf", "1.5", "-0.5", "12"},
     {"decimal:-Infinity", "double:1.5", "double:-0.5", "double:12"}},
    {"BinaryCaseAndOddTexts",
     K::Binary,
     {"abcdef", "AbCd", "0G", "ABC", "00"},
     {"binary:abcdef", "binary:abcd", "string:0G", "string:ABC", "binary:00"}},
    // A date column's format is its first value's: a column whose first
    // value is no date keeps every value as text.
    {"DateColumnFormatFromTheFirstValue",
     K::DateTime,
     {"soon", "2021-04-23T10:20:30"},
     {"string:soon", "string:2021-04-23T10:20:30"}},
    {"DateColumnValueOfAnotherFormat",
     K::DateTime,
     {"2021-04-23T10:20:30", "23/04/2021", "later"},
     {"date:2021-04-23 10:20:30.000", "date:2021-04-23 00:00:00.000", "string:later"}},
    // The empty text is null in every kind of column.
    {"EmptyIsNullInATypedColumn", K::Integer, {"", "5", ""}, {"null", "int64:5", "null"}},
    {"NumberIntLimits",
     K::Unknown,
     {"NumberInt(2147483647)", "NumberInt( 7 )"},
     {"int32:2147483647", "int32:7"}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, FieldTypingValues, testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The kinds a field's first value decides; shell forms and nulls decide nothing.
struct DecisionCase {
    const char* name;
    TSourceFieldKind kind;
    std::string first;
    bool dateDecided;
    bool isDate;
    TNumberKind number;
};

void PrintTo(const DecisionCase& c, std::ostream* out) { *out << c.name; }

class FieldTypingDecisions : public testing::TestWithParam<DecisionCase> {};

TEST_P(FieldTypingDecisions, FirstValueDecidesTheKinds) {
    const DecisionCase& c = GetParam();
    TFieldTyping typing;
    TFieldKinds kinds;
    typing.Value(c.first, {c.kind, "TYPE"}, kinds, "f");
    EXPECT_EQ(kinds.DateDecided, c.dateDecided);
    EXPECT_EQ(!kinds.DateFormat.empty(), c.isDate) << kinds.DateFormat;
    EXPECT_EQ(kinds.Number, c.number);
}

const DecisionCase kDecisionCases[] = {
    {"Integer", K::Unknown, "12", true, false, TNumberKind::Int64},
    {"Double", K::Unknown, "1.5", true, false, TNumberKind::Float},
    {"AnyCaseBoolean", K::Unknown, "TRUE", true, false, TNumberKind::Bool},
    {"CharacterUpperCaseIsText", K::Text, "TRUE", true, false, TNumberKind::NotNumber},
    {"CodeIsText", K::Text, "00123", true, false, TNumberKind::NotNumber},
    {"DateWithT", K::Unknown, "2021-04-23T10:20:30", true, true, TNumberKind::NotNumber},
    {"PlainDateTimeIsNoDateField", K::Unknown, "2021-04-23 10:20:30", true, false,
     TNumberKind::NotNumber},
    {"ShellFormDecidesNothing", K::Unknown, "NumberInt(1)", false, false, TNumberKind::Undecided},
    {"JsonDecidesNothing", K::Unknown, "{a: 1}", false, false, TNumberKind::Undecided},
    {"NullDecidesNothing", K::Unknown, "", false, false, TNumberKind::Undecided},
    {"NumberColumnDecidesNothing", K::Number, "12", false, false, TNumberKind::Undecided},
    {"DateColumnDecidesItsFormat", K::DateTime, "2021-04-23T10:20:30", true, true,
     TNumberKind::Undecided},
};

INSTANTIATE_TEST_SUITE_P(Kinds, FieldTypingDecisions, testing::ValuesIn(kDecisionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing is lost: whatever a character or untyped field stores as a number
// writes back as the very text it came from.
TEST(FieldTyping, NumbersOfTextsWriteBackAsTheirText) {
    const std::vector<std::string> texts = {
        "0",    "-0",      "7",      "007",    "+7",   "7.0",   "7.5",    "-7.50",
        "1e3",  "1E+3",    "0.1",    "0.10",   ".1",   "1.",    "1e-7",   "0.0000001",
        "123456789012345678", "1234567890123456789", "9007199254740993", "0.30000000000000004",
        "2.2250738585072014e-308", "179769313486231570000000000000000000000000000000000000000"};
    for (K kind : {K::Unknown, K::Text}) {
        for (const std::string& first : {std::string("1"), std::string("1.5"), std::string("x")}) {
            TFieldTyping typing;
            TFieldKinds kinds;
            typing.Value(first, {kind, "TYPE"}, kinds, "f");
            for (const std::string& text : texts) {
                TVariant value = typing.Value(text, {kind, "TYPE"}, kinds, "f");
                std::string back;
                if (value.Type() == VT_I8) {
                    back = std::to_string(value.AsInt64());
                } else if (value.Type() == VT_R8) {
                    char buffer[512];
                    auto end = std::to_chars(buffer, buffer + sizeof buffer, value.AsDouble(),
                                             std::chars_format::fixed)
                                   .ptr;
                    back.assign(buffer, end);
                } else {
                    continue;
                }
                EXPECT_EQ(back, text) << "first value " << first;
            }
        }
    }
}

// A plain number text as the exact number the database reader hands over.
TDecimalNumber DecimalOf(std::string_view text) {
    TDecimalNumber number;
    number.Negative = !text.empty() && text.front() == '-';
    if (number.Negative) text.remove_prefix(1);
    std::size_t point = text.find('.');
    if (point == std::string_view::npos) point = text.size();
    int exponent = static_cast<int>(point);
    // Trailing zeros of a whole number count in the exponent only.
    std::size_t end = text.find_last_not_of(point == text.size() ? "0" : "0.") + 1;
    bool leading = true;
    for (char c : text.substr(0, end)) {
        if (c == '.') continue;
        if (leading && c == '0') {
            --exponent;
            continue;
        }
        leading = false;
        number.Digits[number.Count++] = c;
    }
    number.Exponent = number.Count == 0 ? 0 : exponent;
    return number;
}

// The exact number gives what its plain text gives, in every kind of number
// column: reading numbers without text changes no document.
TEST(FieldTyping, ExactNumbersAsTheirPlainText) {
    const std::vector<std::string> texts = {
        "0", "7", "-5", "800", "1250.5", "-.25", ".05", "0.1", "3.14159265358979323846",
        "1234567890123456.78", "9007199254740993", "9223372036854775807", "-9223372036854775808",
        "9223372036854775808", "-9223372036854775809", "100000000000000000000",
        "12345678901234567890.1234567891", std::string(38, '9'), "-." + std::string(38, '7'),
        "1" + std::string(125, '0'), "." + std::string(129, '0') + "1"};
    for (K kind : {K::Integer, K::Number, K::Float}) {
        for (const std::string& text : texts) {
            TDecimalNumber number = DecimalOf(text);
            std::string viaText = Typed(kind, {text})[0];
            EXPECT_EQ(test::DescribeValue(NumberColumnValue(number, kind)), viaText)
                << text << " in a column of kind " << static_cast<int>(kind);
        }
        TDecimalNumber infinity;
        infinity.Infinite = true;
        EXPECT_EQ(test::DescribeValue(NumberColumnValue(infinity, kind)), Typed(kind, {"~"})[0]);
    }
}

// What a typed value becomes, against what its text becomes: the reader's
// typed path must store what the text path stored. A number the database
// writes in scientific notation, and a value in a column of another kind,
// are left to the text.
std::string ViaText(const TTypedValue& value, K kind) {
    return Typed(kind, {TypedValueText(value)})[0];
}

TEST(FieldTyping, TypedValuesAsTheirTexts) {
    const std::vector<std::string> numbers = {
        "0", "7", "-5", "800", "1250.5", "-.25", ".05", "3.14159265358979323846",
        "123456789012345", "1234567890123456", ".000001", "-99999999.99", "1" + std::string(22, '0'),
        "1" + std::string(23, '0'),
        "9007199254740993", "-9223372036854775808", "9223372036854775808",
        "12345678901234567890.1234567891", std::string(38, '9'), "1" + std::string(39, '0'),
        "." + std::string(39, '0') + "1"};
    for (K kind : {K::Integer, K::Number, K::Float}) {
        for (const std::string& text : numbers) {
            TTypedValue value;
            value.Number = DecimalOf(text);
            std::optional<TVariant> stored = TypedColumnValue(value, kind);
            ASSERT_TRUE(stored) << text;
            EXPECT_EQ(test::DescribeValue(*stored), ViaText(value, kind))
                << text << " in a column of kind " << static_cast<int>(kind);
        }
    }
    for (const std::string& text : {"1" + std::string(40, '0'), "-." + std::string(40, '0') + "5"}) {
        TTypedValue value;
        value.Number = DecimalOf(text);
        EXPECT_FALSE(TypedColumnValue(value, K::Number)) << text << " is written as "
                                                         << TypedValueText(value);
    }
    for (double number : {0.1, -2.0, 1.0 / 3, 1e300, -1e-300, 5e-324, 3.4e38, 1e39, 1e40,
                          123456.789}) {
        TTypedValue value;
        value.Kind = TTypedValue::TKind::Double;
        value.Double = number;
        std::optional<TVariant> stored = TypedColumnValue(value, K::Float);
        ASSERT_TRUE(stored) << number;
        EXPECT_EQ(test::DescribeValue(*stored), ViaText(value, K::Float)) << number;
        EXPECT_FALSE(TypedColumnValue(value, K::DateTime)) << number;
    }
    const DateTimeParts dates[] = {{2021, 4, 23, 10, 20, 30, 0}, {1, 1, 1, 0, 0, 0, 0},
                                   {1899, 12, 30, 0, 0, 0, 0},   {1899, 12, 29, 23, 59, 59, 0},
                                   {9999, 12, 31, 23, 59, 59, 0}, {2000, 2, 29, 12, 0, 1, 0}};
    for (const DateTimeParts& date : dates) {
        TTypedValue value;
        value.Kind = TTypedValue::TKind::DateTime;
        value.Date = date;
        std::optional<TVariant> stored = TypedColumnValue(value, K::DateTime);
        ASSERT_TRUE(stored) << TypedValueText(value);
        EXPECT_EQ(test::DescribeValue(*stored), ViaText(value, K::DateTime))
            << TypedValueText(value);
        // The very same day count, not only the same milliseconds.
        TFieldTyping typing;
        TFieldKinds kinds;
        EXPECT_EQ(stored->AsDouble(),
                  typing.Value(TypedValueText(value), {K::DateTime, "DATE"}, kinds, "f").AsDouble())
            << TypedValueText(value);
        EXPECT_FALSE(TypedColumnValue(value, K::Text)) << TypedValueText(value);
    }
}

// Texts that cannot be read fail their row with the message the run log shows.
struct FailureCase {
    std::string text;
    TSourceFieldKind kind;
    std::string message;
};

TEST(FieldTyping, UnreadableTextsFailWithTheirMessage) {
    const FailureCase cases[] = {
        {"NumberInt(-2147483649)", K::Unknown, "'-2147483649' is not a valid integer value"},
        {"NumberInt(1.5)", K::Text, "'1.5' is not a valid integer value"},
        {"NumberLong(\"x\")", K::Unknown, "'x' is not a valid integer value"},
        {"NumberLong(\"\")", K::Unknown, "'' is not a valid integer value"},
        {"NumberLong(99999999999999999999)", K::Unknown,
         "'99999999999999999999' is not a valid integer value"},
        {"NumberLong(\"-9223372036854775809\")", K::Unknown,
         "'-9223372036854775809' is not a valid integer value"},
        {"2021-02-29T00:00:00", K::Unknown, "Invalid argument to date encode"},
        {"2021-04-23T24:00:00", K::Text, "Invalid argument to time encode"},
    };
    for (const FailureCase& c : cases) {
        TFieldTyping typing;
        TFieldKinds kinds;
        try {
            TVariant value = typing.Value(c.text, {c.kind, "TYPE"}, kinds, "f");
            ADD_FAILURE() << c.text << " became " << test::DescribeValue(value);
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

TEST(FieldTyping, TypedKindNamesAreThoseOfTheRunLog) {
    EXPECT_STREQ(TypedKindName(K::Integer), "int64, or decimal128 past 64 bits");
    EXPECT_STREQ(TypedKindName(K::Binary), "binary data");
    EXPECT_STREQ(TypedKindName(K::DateTime), "date");
    EXPECT_EQ(TypedKindName(K::Text), nullptr);
    EXPECT_EQ(TypedKindName(K::Unknown), nullptr);
}

// The decision is logged once per field, under the name the caller gives.
TEST(FieldTyping, DecisionIsLoggedOnceUnderTheFieldName) {
    test::LogCatcher catcher(TLogLevel::Debug);
    TFieldTyping typing;
    TFieldKinds kinds;
    for (const char* text : {"NumberInt(1)", "2021-04-23T10:20:30", "2021-04-24T10:20:30"})
        typing.Value(text, {K::Unknown, ""}, kinds, "WHEN");
    std::vector<std::string> lines;
    for (const std::string& line : catcher.Lines())
        if (line.find("field WHEN") != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(": date \""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(no column type, decided by its first value)"), std::string::npos);
}

}  // namespace
}  // namespace quarlen
