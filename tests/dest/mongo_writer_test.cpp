// The writer's handling of values, seen in the document it builds (no
// server): the order of the tests, the kind decided by a field's first plain
// value, and how later values that do not fit that kind are kept.
#include "dest/mongo_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mongo/bson_errors.h"
#include "mongo/json.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_errors.h"
#include "support/log_catcher.h"
#include "support/variant_text.h"

namespace quarlen {
namespace {

// What the field of that name holds after each text, one row per text.
std::vector<std::string> StoredValues(TMongoWriter& writer, const std::string& field,
                                      const std::vector<std::string>& texts) {
    writer.SetFieldNames({field});
    std::vector<std::string> stored;
    for (const std::string& text : texts) {
        writer.BeginRecord();
        writer.SetValue(0, text);
        stored.push_back(test::DescribeValue(writer.CurrentDocument()->GetItem(writer.GetFieldNames()[0])));
    }
    return stored;
}

struct ValueCase {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::string> stored;
};

void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }

class WriterValues : public testing::TestWithParam<ValueCase> {};

TEST_P(WriterValues, FieldHoldsEachValueAsExpected) {
    TMongoWriter writer;
    EXPECT_EQ(StoredValues(writer, "f", GetParam().texts), GetParam().stored);
}

const ValueCase kValueCases[] = {
    // The first plain value decides the kind; a later value that does not
    // convert to it is stored as what it is, never dropped.
    {"IntegerFieldKeepsLaterNonIntegers",
     {"12", "12.5", "abc", "-7", "true"},
     {"int64:12", "double:12.5", "string:abc", "int64:-7", "bool:true"}},
    {"FloatFieldStoresIntegersAsDoubles",
     {"1.5", "2", "x", "0.30000000000000004"},
     {"double:1.5", "double:2", "string:x", "double:0.30000000000000004"}},
    // A text is a number only when the number written back is the text
    // itself: codes with leading zeros, signs, exponents and trailing zeros
    // stay text, in a number field as in a new one.
    {"NumberFieldKeepsCodesAsText",
     {"12", "00123", "+48123456789", "1E5", "12.10", " 7", "-.25", "1e3"},
     {"int64:12", "string:00123", "string:+48123456789", "string:1E5", "string:12.10", "string: 7",
      "string:-.25", "string:1e3"}},
    {"CodeWithLeadingZeroMakesATextField",
     {"00123", "01234", "12"},
     {"string:00123", "string:01234", "string:12"}},
    {"TrailingZeroMakesATextField", {"12.10", "12.5"}, {"string:12.10", "string:12.5"}},
    {"BooleanFieldReadsAnyLetterCase",
     {"true", "FALSE", "yes", "1"},
     {"bool:true", "bool:false", "string:yes", "int64:1"}},
    {"TextFieldKeepsNumbersAsText",
     {"abc", "12", "true"},
     {"string:abc", "string:12", "string:true"}},
    // A text field's value is set in place over the row before: a long text,
    // a shorter one, a null, a document and an array leave nothing behind.
    {"TextFieldValuesReplaceEachOtherInPlace",
     {"a text longer than any short-string buffer", "short", "", "{\"a\": 1}",
      "again a text of more than fifteen bytes", "[1]", "x"},
     {"string:a text longer than any short-string buffer", "string:short", "null",
      "document:{\"a\":1}", "string:again a text of more than fifteen bytes", "array:{\"a\":[1]}",
      "string:x"}},
    {"FloatFieldKeepsEveryDigitOf64BitIntegers",
     {"1.5", "9007199254740993", "9007199254740992"},
     {"double:1.5", "int64:9007199254740993", "double:9007199254740992"}},
    // Past 64 bits a text is a double only where the double gives it back.
    {"IntegerBeyond64BitsIsADoubleOnlyWhenExact",
     {"9223372036854775808", "123456789012345678901234567890"},
     {"double:9223372036854775808", "string:123456789012345678901234567890"}},
    {"HexadecimalAndInfinityAreText",
     {"0x1F", "inf", "nan"},
     {"string:0x1F", "string:inf", "string:nan"}},
    // Dates: a "-"-separated date-time with a capital T in its format name.
    {"DateWithTheTSeparator",
     {"2021-04-23T10:20:30", "2021-04-24T08:00:00"},
     {"date:2021-04-23 10:20:30.000", "date:2021-04-24 08:00:00.000"}},
    {"DateWithUtc", {"2021-04-23 10:20:30 UTC"}, {"date:2021-04-23 10:20:30.000"}},
    {"PlainDateTimeIsText",
     {"2021-04-23 10:20:30", "2021-04-24 08:00:00"},
     {"string:2021-04-23 10:20:30", "string:2021-04-24 08:00:00"}},
    // A value of a date field in another format is a date of its own format,
    // or its text; never 1 January 1900.
    {"DateFieldValueOfAnotherFormat",
     {"2021-04-23T10:20:30", "2021-04-25 01:02:03", "23/04/2021", "2021-04-26T07:08:09Z", "soon",
      "10:20:30"},
     {"date:2021-04-23 10:20:30.000", "date:2021-04-25 01:02:03.000",
      "date:2021-04-23 00:00:00.000", "date:2021-04-26 07:08:09.000", "string:soon",
      "string:10:20:30"}},
    // Prefixed forms, tested before any detection.
    {"NumberLongIs64BitInteger",
     {"NumberLong(5)", "NumberLong(9007199254740993)", "NumberLong(\"9007199254740993\")",
      "NumberLong( -2 )", "NumberLong(2.5)"},
     {"int64:5", "int64:9007199254740993", "int64:9007199254740993", "int64:-2", "double:2.5"}},
    {"NumberIntIs32BitInteger",
     {"NumberInt(5)", "NumberInt(-2147483648)"},
     {"int32:5", "int32:-2147483648"}},
    {"IsoDate",
     {"ISODate(\"2021-04-23T10:20:30.123Z\")", "ISODate(\"2021-04-23\")"},
     {"date:2021-04-23 10:20:30.123", "date:2021-04-23 00:00:00.000"}},
    {"PrefixesAreCaseSensitive",
     {"numberlong(5)", "isodate(\"2021-04-23\")"},
     {"string:numberlong(5)", "string:isodate(\"2021-04-23\")"}},
    {"JsonDocumentAndArray",
     {"{a: 1, b: [1, 2.5]}", "[1, 2, 3]", "{ \"c\": { \"d\": \"x\" } }"},
     {"document:{\"a\":1,\"b\":[1,2.5]}", "array:{\"a\":[1,2,3]}",
      "document:{\"c\":{\"d\":\"x\"}}"}},
    {"BraceOrBracketAtOneEndOnlyIsText",
     {"{abc", "abc}", "[1, 2"},
     {"string:{abc", "string:abc}", "string:[1, 2"}},
    {"EmptyTextIsNull", {"", "x", ""}, {"null", "string:x", "null"}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, WriterValues, testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the source gives column types, the column's type decides: numbers
// as the number column holds them (a decimal where a 64-bit integer or a
// double would lose digits), bytes as binary data, dates as dates; a
// character column is text unless nothing is lost.
struct TypedCase {
    const char* name;
    TSourceFieldKind kind;
    std::vector<std::string> texts;
    std::vector<std::string> stored;
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class TypedWriterValues : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedWriterValues, ColumnTypeDecidesTheKind) {
    TMongoWriter writer;
    writer.SetFieldNames({"f"});
    writer.SetSourceFieldTypes({{GetParam().kind, "TYPE"}});
    std::vector<std::string> stored;
    for (const std::string& text : GetParam().texts) {
        writer.BeginRecord();
        writer.SetValue(0, text);
        stored.push_back(test::DescribeValue(writer.CurrentDocument()->GetItem("f")));
    }
    EXPECT_EQ(stored, GetParam().stored);
}

const TypedCase kTypedCases[] = {
    {"WholeNumbers",
     TSourceFieldKind::Integer,
     {"800", "-5", "9223372036854775808", "123456789012345678901234567890"},
     {"int64:800", "int64:-5", "decimal:9223372036854775808",
      "decimal:123456789012345678901234567890"}},
    {"NumbersWithoutPrecision",
     TSourceFieldKind::Number,
     {"7", "1250.5", "-.25", "100000000000000000000", "12345678901234567890.1234567891", "1.5E+40"},
     {"int64:7", "double:1250.5", "double:-0.25", "decimal:100000000000000000000",
      "decimal:12345678901234567890.1234567891", "double:1.5e+40"}},
    {"Fractions",
     TSourceFieldKind::Float,
     {"800", "1600.5", "0.30000000000000004", "1234567890123456.78", "Inf"},
     {"double:800", "double:1600.5", "double:0.30000000000000004", "decimal:1234567890123456.78",
      "decimal:Infinity"}},
    // More digits than a decimal holds: kept as text rather than rounded.
    {"NumberPastDecimalDigits",
     TSourceFieldKind::Number,
     {"1234567890123456789012345678.9012345678"},
     {"string:1234567890123456789012345678.9012345678"}},
    {"BytesThatLookLikeNumbers",
     TSourceFieldKind::Binary,
     {"0001", "FF", "313233", "", "0A0"},
     {"binary:0001", "binary:ff", "binary:313233", "null", "string:0A0"}},
    {"Dates",
     TSourceFieldKind::DateTime,
     {"1980-12-17T00:00:00", "2021-04-23T10:20:30", "soon"},
     {"date:1980-12-17 00:00:00.000", "date:2021-04-23 10:20:30.000", "string:soon"}},
    {"TimestampsInUtc",
     TSourceFieldKind::DateTime,
     {"2021-04-23T08:20:30.123Z"},
     {"date:2021-04-23 08:20:30.123"}},
    {"CharacterCodesStayText",
     TSourceFieldKind::Text,
     {"00123", "12", "+48123456789", "1E5", "12.10", " 7"},
     {"string:00123", "string:12", "string:+48123456789", "string:1E5", "string:12.10",
      "string: 7"}},
    {"CharacterNumbersWhenNothingIsLost",
     TSourceFieldKind::Text,
     {"12", "00123", "1.5", "TRUE", "true"},
     {"int64:12", "string:00123", "double:1.5", "string:TRUE", "bool:true"}},
    {"CharacterBooleansKeepTheirCase",
     TSourceFieldKind::Text,
     {"TRUE", "true"},
     {"string:TRUE", "string:true"}},
    {"CharacterFormsKeepTheirMeaning",
     TSourceFieldKind::Text,
     {"2021-04-23T10:20:30", "{a: 1}", "[1]", "NumberLong(5)", "ISODate(\"2021-04-23\")"},
     {"date:2021-04-23 10:20:30.000", "document:{\"a\":1}", "array:{\"a\":[1]}", "int64:5",
      "date:2021-04-23 00:00:00.000"}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, TypedWriterValues, testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The run log says once per field which kind was chosen and why.
TEST(MongoWriter, LogSaysOncePerFieldWhichKindAndWhy) {
    test::LogCatcher catcher(TLogLevel::Debug);
    TMongoWriter writer;
    writer.SetFieldNames({"SAL", "ZIP", "FLAGS", "X"});
    writer.SetSourceFieldTypes({{TSourceFieldKind::Float, "NUMBER(8,2)"},
                                {TSourceFieldKind::Text, "VARCHAR2"},
                                {TSourceFieldKind::Binary, "RAW"}});
    for (int row = 0; row < 3; ++row) {
        writer.BeginRecord();
        for (int i = 0; i < 4; ++i) writer.SetValue(i, row == 0 ? "00123" : "12");
    }
    std::vector<std::string> lines;
    for (const std::string& line : catcher.Lines())
        if (line.find("TMongoWriter field") != std::string::npos) lines.push_back(line);
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "[debug]\tTMongoWriter field SAL: double, or decimal128 where a double would lose "
            "digits "
            "(column type NUMBER(8,2))",
            "[debug]\tTMongoWriter field FLAGS: binary data (column type RAW)",
            "[debug]\tTMongoWriter field ZIP: string (column type VARCHAR2, decided by its first "
            "value)",
            "[debug]\tTMongoWriter field X: string (no column type, decided by its first value)"}));
}

TEST(MongoWriter, PrefixedValuesDoNotDecideTheFieldsKind) {
    TMongoWriter writer;
    EXPECT_EQ(
        StoredValues(writer, "f", {"NumberInt(1)", "{a: 1}", "abc", "12"}),
        (std::vector<std::string>{"int32:1", "document:{\"a\":1}", "string:abc", "string:12"}));
}

// A field's kind holds for the writer's lifetime, for every later field list,
// and is found without regard to letter case.
TEST(MongoWriter, KindsOutliveFieldListsAndIgnoreLetterCase) {
    TMongoWriter writer;
    StoredValues(writer, "Code", {"abc"});
    EXPECT_EQ(StoredValues(writer, "CODE", {"12"}), std::vector<std::string>{"string:12"});
    ASSERT_NE(writer.KindsOf("code"), nullptr);
    EXPECT_EQ(writer.KindsOf("code")->Number, TNumberKind::NotNumber);
    EXPECT_EQ(StoredValues(writer, "Other", {"12"}), std::vector<std::string>{"int64:12"});
}

TEST(MongoWriter, SlashInAFieldNameBecomesUnderscoreAndDotStays) {
    TMongoWriter writer;
    writer.SetFieldNames({"a/b", "a.b", "_id"});
    EXPECT_EQ(writer.GetFieldNames(), (std::vector<std::string>{"a_b", "a.b", "_id"}));
    writer.BeginRecord();
    for (int i = 0; i < 3; ++i) writer.SetValue(i, "v");
    EXPECT_EQ(writer.CurrentDocument()->Keys(), (std::vector<std::string>{"a_b", "a.b", "_id"}));
}

// BeginRecord empties the document in place: the same object serves every
// row and the keys keep the field order; BeforeWork starts a new one.
TEST(MongoWriter, DocumentIsReusedAndKeepsFieldOrder) {
    TMongoWriter writer;
    writer.SetFieldNames({"x", "y", "z"});
    writer.BeforeWork();
    IBSONDocumentPtr first = writer.CurrentDocument();
    auto row = [&](const std::vector<std::string>& values) {
        writer.BeginRecord();
        for (int i = 0; i < 3; ++i) writer.SetValue(i, values[static_cast<std::size_t>(i)]);
        return BsonToJson(*writer.CurrentDocument());
    };
    EXPECT_EQ(row({"1", "a", "b"}), "{\"x\":1,\"y\":\"a\",\"z\":\"b\"}");
    EXPECT_EQ(row({"", "c", "d"}), "{\"x\":null,\"y\":\"c\",\"z\":\"d\"}");
    EXPECT_EQ(row({"2", "", "e"}), "{\"x\":2,\"y\":null,\"z\":\"e\"}");
    EXPECT_EQ(writer.CurrentDocument(), first);
    writer.BeforeWork();
    EXPECT_NE(writer.CurrentDocument(), first);
}

TEST(MongoWriter, UnreadableValuesFailTheirRow) {
    TMongoWriter writer;
    writer.SetFieldNames({"f"});
    writer.BeginRecord();
    EXPECT_THROW(writer.SetValue(0, "{a: }"), EJsonDecodeException);
    EXPECT_THROW(writer.SetValue(0, "[1, oops]"), EJsonDecodeException);
    auto message = [&](const std::string& text) {
        try {
            writer.SetValue(0, text);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message("NumberInt(abc)"), "'abc' is not a valid integer value");
    EXPECT_EQ(message("NumberInt(2147483648)"), "'2147483648' is not a valid integer value");
    EXPECT_EQ(message("NumberLong()"), "'' is not a valid integer value");
    EXPECT_EQ(message("NumberLong(twelve)"), "'twelve' is not a valid integer value");
    EXPECT_EQ(message("ISODate(\"abcd-04-23\")"), "'abcd' is not a valid integer value");
    // A detected date whose parts are out of range.
    EXPECT_EQ(message("2021-04-31T10:20:30"), "Invalid argument to date encode");
}

// An array is read under a key of its own: a field name that would break JSON
// text cannot change what is stored.
TEST(MongoWriter, ArrayUnderAFieldNameWithQuotes) {
    TMongoWriter writer;
    writer.SetFieldNames({"say \"hi\"", "back\\slash"});
    writer.BeginRecord();
    writer.SetValue(0, "[1, 2]");
    writer.SetValue(1, "[\"a\"]");
    EXPECT_EQ(BsonToJson(*writer.CurrentDocument()),
              "{\"say \\\"hi\\\"\":[1,2],\"back\\\\slash\":[\"a\"]}");
}

// A typed value gives the field what its text gives: in a column of its
// kind without the text, in any other field through the text.
TEST(MongoWriter, TypedValuesStoreWhatTheirTextsStore) {
    TTypedValue number, fraction, huge, floating, date;
    number.Number.Digits[0] = '8';
    number.Number.Count = 1;
    number.Number.Exponent = 3;  // 800
    fraction.Number = number.Number;
    fraction.Number.Exponent = 0;  // .8
    fraction.Number.Negative = true;
    huge.Number = number.Number;
    huge.Number.Exponent = 51;  // 8.0E+50
    floating.Kind = TTypedValue::TKind::Double;
    floating.Double = 0.1;
    date.Kind = TTypedValue::TKind::DateTime;
    date.Date = {2021, 4, 23, 10, 20, 30, 0};
    const TSourceFieldKind kinds[] = {TSourceFieldKind::Integer, TSourceFieldKind::Number,
                                      TSourceFieldKind::Float,   TSourceFieldKind::DateTime,
                                      TSourceFieldKind::Text,    TSourceFieldKind::Unknown};
    for (TSourceFieldKind kind : kinds) {
        for (const TTypedValue& value : {number, fraction, huge, floating, date}) {
            TMongoWriter typed, text;
            for (TMongoWriter* writer : {&typed, &text}) {
                writer->SetFieldNames({"f"});
                writer->SetSourceFieldTypes({{kind, "TYPE"}});
                writer->BeginRecord();
            }
            typed.SetTypedValue(0, value);
            text.SetValue(0, TypedValueText(value));
            EXPECT_EQ(test::DescribeValue(typed.CurrentDocument()->GetItem("f")),
                      test::DescribeValue(text.CurrentDocument()->GetItem("f")))
                << TypedValueText(value) << " in a column of kind " << static_cast<int>(kind);
        }
    }
    TMongoWriter writer;
    writer.SetFieldNames({"a"});
    writer.BeginRecord();
    EXPECT_THROW(writer.SetTypedValue(1, number), std::out_of_range);
}

TEST(MongoWriter, ColumnWithoutFieldNameFails) {
    TMongoWriter writer;
    writer.SetFieldNames({"a"});
    writer.BeginRecord();
    EXPECT_THROW(writer.SetValue(1, "x"), std::out_of_range);
}

TEST(MongoWriter, WriteWithoutConnectionFailsAsNotConnected) {
    TMongoWriter writer;
    writer.SetFieldNames({"a"});
    writer.BeforeWork();
    writer.BeginRecord();
    writer.SetValue(0, "1");
    try {
        writer.Write();
        FAIL() << "no failure";
    } catch (const EMongoNotConnected& e) {
        EXPECT_STREQ(e.what(), "MongoWire: not connected");
    }
    // With a connection that has no wire, in batch mode too: the row fails
    // (in batch mode as the batch's failed row), and the failure is the
    // lost destination that ends the row loop.
    TMongoConnection connection;
    writer.SetConnection(&connection);
    for (int batchSize : {1, 1000}) {
        connection.BatchSize = batchSize;
        writer.BeginRecord();
        writer.SetValue(0, "1");
        try {
            writer.Write();
            ADD_FAILURE() << "no failure " << batchSize;
        } catch (const EDestinationLost& e) {
            EXPECT_STREQ(e.what(), "The connection to MongoDB was lost (MongoWire: not connected).")
                << batchSize;
        }
    }
    EXPECT_EQ(writer.GetBatchErrorCount(), 1);
    EXPECT_EQ(writer.GetBatchBadRows(), "\"1\"");
}

TEST(MongoWriter, DescriptionNamesTheCollection) {
    TMongoWriter writer;
    writer.Collection = "emp";
    EXPECT_EQ(writer.GetDestDesc(), "To Collection: emp");
    EXPECT_EQ(writer.GetDescription(),
              "DataWriter class TMongoWriter\r\n Desc: To Collection: emp");
    EXPECT_FALSE(writer.IsBatchMode());
}

}  // namespace
}  // namespace quarlen
