/*
 * Tests how TTableStruct infers a type for each field from sample rows, and how it lists those
 * types as text. Also covers the errors raised when fields outnumber the sample's columns, the
 * replacement of "auto detect" date formats by the detected format, and Clear. The last test
 * installs a creator hook through SetDateFormatParserCreator to check that the database kind picks
 * the date parser. The hook is reset at the end so that later tests get the generic parser.
 */
#include "data/table_struct.h"

#include <gtest/gtest.h>

#include <string>

#include "data/date_format_parser.h"

namespace quarlen {
namespace {

// Column i of the sample is values[i] (one row per value).
TSampleRows Column(const std::vector<std::string>& values) {
    // Each value becomes a row of one cell, so the sample has exactly one column.
    TSampleRows rows;
    for (const std::string& value : values) rows.push_back({value});
    return rows;
}

// Names the single field "F" and returns the type read from the one-column sample.
TFieldType DetectedType(const std::vector<std::string>& values) {
    TTableStruct table;
    table.SetFieldNames({"F"});
    table.ReadSourceSampleForFieldTypes(Column(values));
    return table.FieldTypes.at("F");
}

TEST(TableStructTest, ColumnTypesFromSampleValues) {
    struct Case {
        std::vector<std::string> values;
        TFieldType expected;
    };
    const std::string longText(300, 'x');
    // The cases show the rules. Empty and "N/A" cells are skipped in any case, but a column
    // holding only those is String. A leading sign is allowed, but a space or two signs are not.
    // -2147483648 gives Integer, while one past the positive 32-bit limit gives Float. Exponents
    // give Float, while "nan" and "inf" are text. Text longer than the limit gives Memo.
    const Case cases[] = {
        {{"12", "N/A", "", "7"}, TFieldType::Integer},
        {{"12", "n/a", "-7", "+3"}, TFieldType::Integer},
        {{"12", "1.5"}, TFieldType::Float},
        {{"2147483648"}, TFieldType::Float},  // past 32 bits, still a 64-bit integer
        {{"-2147483648"}, TFieldType::Integer},
        {{"99999999999999999999"}, TFieldType::Float},  // past 64 bits: a floating-point number
        {{"1e3", "2.5E-2"}, TFieldType::Float},
        {{"", "", ""}, TFieldType::String},
        {{"N/A"}, TFieldType::String},
        {{"12", "abc"}, TFieldType::String},
        {{"nan"}, TFieldType::String},
        {{"inf", "1"}, TFieldType::String},
        {{" 12"}, TFieldType::String},
        {{"+-1"}, TFieldType::String},
        {{"12", longText}, TFieldType::Memo},
        {{std::string(255, '7')}, TFieldType::Float},
        {{"2021-04-23 10:20:30", "2020-01-01 00:00:00"}, TFieldType::DateTime},
        {{"2021-04-23"}, TFieldType::DateTime},
        {{"2021-04-23 10:20:30.123"}, TFieldType::TimeStamp},
        {{"202104"}, TFieldType::Integer},  // "yyyymm" is not taken for a date
        {{"210423"}, TFieldType::Integer},  // "yymmdd" neither
        {{"45000"}, TFieldType::Integer},   // a spreadsheet serial number is a number
        {{"0.5"}, TFieldType::Float},
    };
    // The failure message shows at most 30 characters of each value, so the 300-character case
    // stays readable.
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& v : c.values) shown += "[" + v.substr(0, 30) + "]";
        // Types are compared by name so that a failure prints readable names rather than enum
        // values.
        EXPECT_EQ(FieldTypeName(DetectedType(c.values)), FieldTypeName(c.expected)) << shown;
    }
}

TEST(TableStructTest, CharactersNotBytesDecideMemo) {
    // 200 two-byte characters: 400 bytes, fewer than 256 characters.
    std::string text;
    // Each pass appends one two-byte character, making 200 characters and 400 bytes.
    for (int i = 0; i < 200; ++i) text += "\xC3\xA9";
    EXPECT_EQ(DetectedType({text}), TFieldType::String);
    std::string longer;
    // 256 two-byte characters make 512 bytes and reach Memo, while the 200 characters above stay
    // String.
    for (int i = 0; i < 256; ++i) longer += "\xC3\xA9";
    EXPECT_EQ(DetectedType({longer}), TFieldType::Memo);
}

TEST(TableStructTest, FieldTypesTextListsEveryFieldInOrder) {
    TTableStruct table;
    table.SetFieldNames({"ID", "NAME", "PRICE", "NOTE"});
    // NOTE is empty in both rows and so stays String. PRICE mixes "1.5" and "2" and so becomes
    // Float.
    table.ReadSourceSampleForFieldTypes({{"1", "ann", "1.5", ""}, {"2", "bob", "2", ""}});
    TNameValueList text = table.GetFieldTypesText();
    // One entry per field, in the order given to SetFieldNames. Each value is the type name with
    // the "ft" prefix.
    ASSERT_EQ(text.Count(), 4u);
    EXPECT_EQ(text[0].Name + "=" + text[0].Value, "ID=ftInteger");
    EXPECT_EQ(text[1].Name + "=" + text[1].Value, "NAME=ftString");
    EXPECT_EQ(text[2].Name + "=" + text[2].Value, "PRICE=ftFloat");
    EXPECT_EQ(text[3].Name + "=" + text[3].Value, "NOTE=ftString");
}

TEST(TableStructTest, NoRowsLeaveEveryFieldAString) {
    TTableStruct table;
    table.SetFieldNames({"A", "B"});
    table.ReadSourceSampleForFieldTypes({});
    EXPECT_EQ(table.FieldTypes.at("A"), TFieldType::String);
    // The lookup uses "b" for the field "B": FieldTypes finds field names regardless of case.
    EXPECT_EQ(table.FieldTypes.at("b"), TFieldType::String);
}

TEST(TableStructTest, MoreFieldsThanSampleColumnsFail) {
    TTableStruct table;
    table.SetFieldNames({"A", "B", "C"});
    try {
        // Three fields against a two-column row: field C, at index 2, has no column, and the
        // message gives the index and the count.
        table.ReadSourceSampleForFieldTypes({{"1", "2"}});
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: C FieldIndex: 2 >  "
                     "Source Column Count: 2 - 1");
    }
}

// The format "Auto Detect" is recognised in any case. Formats of fields that are not in the source
// are left untouched.
TEST(TableStructTest, AutoDetectDateFormatsAreReplacedByTheDetectedFormat) {
    TTableStruct table;
    table.SetFieldNames({"ID", "BORN", "SEEN"});
    table.DateFormats.Add("BORN", "Auto Detect");
    table.DateFormats.Add("SEEN", "dd.mm.yyyy");
    table.DateFormats.Add("GONE", "auto detect");  // not a field of the source: left alone
    // True because at least one format asks for detection.
    EXPECT_TRUE(table.NeedDetectDateFormats());
    // "03/04/2021" could be read either way, but 23 cannot be a month. The detected format is
    // therefore day first, dd/mm/yyyy.
    table.ReadSourceSample({{"1", "03/04/2021", "x"}, {"2", "23/04/2021", "y"}});
    EXPECT_EQ(table.DateFormats.Value("born"), "dd/mm/yyyy");
    EXPECT_EQ(table.DateFormats.Value("SEEN"), "dd.mm.yyyy");
    EXPECT_EQ(table.DateFormats.Value("GONE"), "auto detect");
}

TEST(TableStructTest, AutoDetectOfAFieldPastTheSampleColumnsFails) {
    TTableStruct table;
    table.SetFieldNames({"ID", "BORN"});
    table.DateFormats.Add("BORN", "auto detect");
    try {
        // BORN is field index 1, but the row has only one column, so detection fails with the
        // field's name and index.
        table.ReadSourceSample({{"1"}});
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "TTableStruct.ReadSourceSample, FieldName: BORN FieldIndex: 1 >  Source "
                     "Column Count: 1 - 1");
    }
}

TEST(TableStructTest, ClearEmptiesNamesListsAndTypes) {
    TTableStruct table;
    table.SchemaName = "S";
    table.TableName = "T";
    table.SetFieldNames({"A"});
    table.DateFormats.Add("A", "yyyy");
    table.FieldDBTypes.Add("A", "DATE");
    table.ReadSourceSampleForFieldTypes({{"1"}});
    // Clear also empties DateFormats, so nothing is left to detect afterwards.
    table.Clear();
    EXPECT_TRUE(table.SchemaName.empty());
    EXPECT_TRUE(table.TableName.empty());
    EXPECT_TRUE(table.FieldNames.empty());
    EXPECT_TRUE(table.DateFormats.Empty());
    EXPECT_TRUE(table.FieldDBTypes.Empty());
    EXPECT_TRUE(table.FieldTypes.empty());
    EXPECT_FALSE(table.NeedDetectDateFormats());
}

// A parser of a database dialect that writes its formats in upper case.
class TUpperDialectParser : public TDateFormatParser {
public:
    // Upper-cases the whole format. This changes how the detected formats read in this dialect.
    std::string ToDbFormat(const std::string& format) const override {
        std::string upper = format;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }
};

TEST(TableStructTest, DatabaseKindChoosesTheDateParser) {
    std::vector<std::string> asked;
    // Records each kind asked for. Returning null for a kind means the generic parser is used.
    SetDateFormatParserCreator([&](const std::string& kind) -> std::unique_ptr<TDateFormatParser> {
        asked.push_back(kind);
        if (kind == "Oracle") return std::make_unique<TUpperDialectParser>();
        return nullptr;
    });
    TTableStruct table;
    // The parser's address is kept so the test can check that an unchanged kind does not rebuild
    // it.
    TDateFormatParser* generic = &table.DateParser();
    // The empty kind is the current kind, so the creator is not asked. The final check shows it
    // was asked only for "Oracle" and "Sqlite".
    table.SetDBType("");
    EXPECT_EQ(&table.DateParser(), generic);  // same kind: the parser stays
    table.SetDBType("Oracle");
    EXPECT_NE(dynamic_cast<TUpperDialectParser*>(&table.DateParser()), nullptr);
    EXPECT_EQ(table.DBType, "Oracle");
    // The dialect's form decides: "FF" in upper case is no timestamp mark.
    table.SetFieldNames({"T"});
    // With the generic parser, this value typed as TimeStamp in the table above; with the dialect
    // parser it becomes DateTime.
    table.ReadSourceSampleForFieldTypes({{"2021-04-23 10:20:30.123"}});
    EXPECT_EQ(table.FieldTypes.at("T"), TFieldType::DateTime);
    table.SetDBType("Sqlite");  // the creator has none: the generic parser
    EXPECT_EQ(dynamic_cast<TUpperDialectParser*>(&table.DateParser()), nullptr);
    SetDateFormatParserCreator(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"Oracle", "Sqlite"}));
}

}  // namespace
}  // namespace quarlen
