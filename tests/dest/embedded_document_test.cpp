// The writer's documents with embedded related rows, seen as the preview
// shows them (relaxed extended JSON of the encoded bytes, no server): the
// two kinds, what an empty set becomes, nesting three deep, kinds decided
// per field path, documents reused from record to record, the rows that
// fail, and the type report's counts of embedded fields.
#include "dest/embedded_document.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dest/field_type_tally.h"
#include "dest/mongo_writer.h"
#include "mongo/json.h"
#include "support/embedded_rows_builder.h"

namespace quarlen {
namespace {

using test::ChildrenLayout;
using test::EmbeddedRow;
using test::EmbeddedSet;
using test::kNullValue;
using test::NullKeySet;
using test::ParentLayout;
using K = TSourceFieldKind;

// One record: the item's own values and one set per embed.
struct Record {
    std::vector<std::string> values;
    std::vector<TEmbeddedSet> sets;
};

// A writer previewing the documents of an item with embeds: each Write gives
// the document's text, or "failed: " and the row's message.
class EmbeddingPreview {
public:
    EmbeddingPreview(const std::vector<std::string>& fields,
                     const std::vector<TEmbedLayout>& layouts) {
        writer_.SetPreviewSink([this](const std::string& text) { shown_ = text; });
        writer_.SetFieldNames(fields);
        writer_.SetEmbedLayouts(layouts);
        writer_.BeforeWork();
    }

    std::string Write(const Record& record) {
        shown_.clear();
        writer_.BeginRecord();
        try {
            for (std::size_t i = 0; i < record.values.size(); ++i)
                writer_.SetValue(static_cast<int>(i), record.values[i]);
            writer_.SetEmbedded(record.sets);
            writer_.Write();
        } catch (const std::exception& e) {
            return std::string("failed: ") + e.what();
        }
        return shown_;
    }

    TMongoWriter& Writer() { return writer_; }

private:
    TMongoWriter writer_;
    std::string shown_;
};

const std::vector<test::TEmbedColumn> kEmpColumns = {
    {"EMPNO", K::Integer}, {"ENAME", K::Text}, {"SAL", K::Number}};
const std::vector<test::TEmbedColumn> kDeptColumns = {{"DNAME", K::Text}, {"LOC", K::Text}};

// ORDERS -> lines (with the part each refers to) -> notes.
std::vector<TEmbedLayout> OrderLayouts() {
    return {ChildrenLayout(
        "lines", {{"LINENO", K::Integer}, {"QTY", K::Number}},
        {ChildrenLayout("notes", {{"TEXT", K::Text}}), ParentLayout("part", {{"NAME", K::Text}})})};
}

struct ShapeCase {
    const char* name;
    std::vector<std::string> fields;
    std::vector<TEmbedLayout> layouts;
    std::vector<Record> records;
    std::vector<std::string> documents;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class EmbeddedShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(EmbeddedShapes, EachRecordsDocumentHoldsItsRelatedRows) {
    EmbeddingPreview preview(GetParam().fields, GetParam().layouts);
    std::vector<std::string> documents;
    for (const Record& record : GetParam().records) documents.push_back(preview.Write(record));
    EXPECT_EQ(documents, GetParam().documents);
}

const ShapeCase kShapeCases[] = {
    {"ChildrenAreAnArrayAfterTheRecordsOwnFieldsTypedByTheirColumns",
     {"DEPTNO", "DNAME"},
     {ChildrenLayout("emp", kEmpColumns)},
     {{{"10", "ACCOUNTING"},
       {EmbeddedSet({EmbeddedRow({"7782", "CLARK", "2450"}),
                     EmbeddedRow({"7934", "MILLER", "1300.5"})})}}},
     {R"({"DEPTNO":10,"DNAME":"ACCOUNTING","emp":[{"EMPNO":7782,"ENAME":"CLARK","SAL":2450},)"
      R"({"EMPNO":7934,"ENAME":"MILLER","SAL":1300.5}]})"}},
    {"NoChildrenGiveAnEmptyArrayOrWithOmitEmptyNoField",
     {"DEPTNO"},
     {ChildrenLayout("emp", kEmpColumns), ChildrenLayout("staff", kEmpColumns, {}, true)},
     {{{"40"}, {EmbeddedSet({}), EmbeddedSet({})}},
      {{"50"}, {EmbeddedSet({}), EmbeddedSet({EmbeddedRow({"1", "A", "2"})})}}},
     {R"({"DEPTNO":40,"emp":[]})",
      R"({"DEPTNO":50,"emp":[],"staff":[{"EMPNO":1,"ENAME":"A","SAL":2}]})"}},
    {"ANullValueOfARelatedRowIsLeftOutAsAtTheTopLevel",
     {"DEPTNO"},
     {ChildrenLayout("emp", kEmpColumns)},
     {{{"30"}, {EmbeddedSet({EmbeddedRow({"7900", "JAMES", kNullValue})})}},
      {{"30"}, {EmbeddedSet({EmbeddedRow({"7901", kNullValue, "950"})})}}},
     {R"({"DEPTNO":30,"emp":[{"EMPNO":7900,"ENAME":"JAMES"}]})",
      R"({"DEPTNO":30,"emp":[{"EMPNO":7901,"SAL":950}]})"}},
    {"AParentIsASubDocumentAndNullWhereTheKeyFindsNoRow",
     {"EMPNO", "ENAME"},
     {ParentLayout("dept", kDeptColumns), ParentLayout("boss", kDeptColumns, {}, true)},
     {{{"7369", "SMITH"},
       {EmbeddedSet({EmbeddedRow({"RESEARCH", "DALLAS"})}),
        EmbeddedSet({EmbeddedRow({"X", kNullValue})})}},
      {{"7370", "NOBODY"}, {NullKeySet(), NullKeySet()}},
      {{"7371", "LOST"}, {EmbeddedSet({}), EmbeddedSet({})}}},
     {R"({"EMPNO":7369,"ENAME":"SMITH","dept":{"DNAME":"RESEARCH","LOC":"DALLAS"},"boss":{"DNAME":"X"}})",
      R"({"EMPNO":7370,"ENAME":"NOBODY","dept":null})",
      R"({"EMPNO":7371,"ENAME":"LOST","dept":null})"}},
    {"ThreeLevelsDeepWithAParentInsideTheChildren",
     {"ORDERNO"},
     OrderLayouts(),
     {{{"1"},
       {EmbeddedSet(
           {EmbeddedRow({"1", "2.5"}, {EmbeddedSet({EmbeddedRow({"fragile"}),
                                                    EmbeddedRow({"gift"})}),
                                       EmbeddedSet({EmbeddedRow({"bolt"})})}),
            EmbeddedRow({"2", "1"}, {EmbeddedSet({}), NullKeySet()})})}},
      {{"2"}, {EmbeddedSet({})}}},
     {R"({"ORDERNO":1,"lines":[{"LINENO":1,"QTY":2.5,"notes":[{"TEXT":"fragile"},{"TEXT":"gift"}],)"
      R"("part":{"NAME":"bolt"}},{"LINENO":2,"QTY":1,"notes":[],"part":null}]})",
      R"({"ORDERNO":2,"lines":[]})"}},
    // Sub-documents are reused from record to record: a row's part moves to
    // another row, rows shrink and grow, and each document still holds only
    // its own values.
    {"ReusedSubDocumentsHoldOnlyTheirOwnRecordsValues",
     {"ORDERNO"},
     OrderLayouts(),
     {{{"1"},
       {EmbeddedSet({EmbeddedRow({"1", "1"}, {EmbeddedSet({}), NullKeySet()}),
                     EmbeddedRow({"2", "1"}, {EmbeddedSet({EmbeddedRow({"a"})}),
                                              EmbeddedSet({EmbeddedRow({"nut"})})})})}},
      {{"2"},
       {EmbeddedSet({EmbeddedRow({"1", "3"}, {EmbeddedSet({}), EmbeddedSet({EmbeddedRow({"pin"})})}),
                     EmbeddedRow({"2", "4"}, {EmbeddedSet({}), NullKeySet()})})}},
      {{"3"},
       {EmbeddedSet({EmbeddedRow({"1", kNullValue}, {EmbeddedSet({}), NullKeySet()})})}}},
     {R"({"ORDERNO":1,"lines":[{"LINENO":1,"QTY":1,"notes":[],"part":null},)"
      R"({"LINENO":2,"QTY":1,"notes":[{"TEXT":"a"}],"part":{"NAME":"nut"}}]})",
      R"({"ORDERNO":2,"lines":[{"LINENO":1,"QTY":3,"notes":[],"part":{"NAME":"pin"}},)"
      R"({"LINENO":2,"QTY":4,"notes":[],"part":null}]})",
      R"({"ORDERNO":3,"lines":[{"LINENO":1,"notes":[],"part":null}]})"}},
    // A character column decides its kind by its first value under its own
    // path: the children's CODE is a number although the item's CODE is text.
    {"KindsAreDecidedPerFieldPath",
     {"CODE"},
     {ChildrenLayout("emp", {{"CODE", K::Text}})},
     {{{"abc"}, {EmbeddedSet({EmbeddedRow({"12"}), EmbeddedRow({"x"})})}},
      {{"7"}, {EmbeddedSet({EmbeddedRow({"8"})})}}},
     {R"({"CODE":"abc","emp":[{"CODE":12},{"CODE":"x"}]})",
      R"({"CODE":"7","emp":[{"CODE":8}]})"}},
    {"ASlashInARelatedFieldNameBecomesAnUnderscore",
     {"ID"},
     {ParentLayout("a/b", {{"C/D", K::Text}})},
     {{{"1"}, {EmbeddedSet({EmbeddedRow({"x"})})}}},
     {R"({"ID":1,"a_b":{"C_D":"x"}})"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, EmbeddedShapes, testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::vector<TEmbedLayout> layouts;
    // Whether the record's rows are given at all.
    bool given;
    std::vector<TEmbeddedSet> sets;
    // nullptr: any message.
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class EmbeddedFailures : public testing::TestWithParam<FailureCase> {};

// Rows the writer cannot place fail their record with a message that says
// why; the next record is written as if nothing happened.
TEST_P(EmbeddedFailures, TheRecordFailsAndTheNextIsWritten) {
    EmbeddingPreview preview({"ID"}, GetParam().layouts);
    TMongoWriter& writer = preview.Writer();
    writer.BeginRecord();
    writer.SetValue(0, "1");
    try {
        if (GetParam().given) writer.SetEmbedded(GetParam().sets);
        writer.Write();
        ADD_FAILURE() << "the record was written";
    } catch (const std::exception& e) {
        // The JSON reader's own message is not ours to fix here.
        if (GetParam().message) {
            EXPECT_EQ(std::string(e.what()), GetParam().message);
        }
    }
    std::vector<TEmbeddedSet> good;
    for (const TEmbedLayout& layout : GetParam().layouts)
        good.push_back(layout.Array ? EmbeddedSet({}) : NullKeySet());
    EXPECT_EQ(preview.Write({{"2"}, good}).substr(0, 7), R"({"ID":2)");
}

const FailureCase kFailureCases[] = {
    {"RowsNotGiven",
     {ChildrenLayout("emp", kEmpColumns)},
     false,
     {},
     "The record's embedded rows were not given to the writer"},
    {"SetsShortOfTheEmbeds",
     {ChildrenLayout("emp", kEmpColumns), ParentLayout("dept", kDeptColumns)},
     true,
     {EmbeddedSet({})},
     "The record has 1 sets of embedded rows for 2 embeds"},
    {"AParentKeyFindingTwoRows",
     {ParentLayout("dept", kDeptColumns)},
     true,
     {EmbeddedSet({EmbeddedRow({"A", "B"}), EmbeddedRow({"C", "D"})})},
     "The key of field dept finds 2 rows of the related table, where it refers to one"},
    {"ARowWithTooFewValues",
     {ChildrenLayout("emp", kEmpColumns)},
     true,
     {EmbeddedSet({EmbeddedRow({"1", "A"})})},
     "A related row of field emp has 2 values and 0 nested sets for 3 fields and 0 nested "
     "embeds"},
    {"AJsonTextThatCannotBeRead",
     {ChildrenLayout("emp", {{"DOC", K::Text}})},
     true,
     {EmbeddedSet({EmbeddedRow({"{\"broken\": }"})})},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, EmbeddedFailures, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Past the documents kept for reuse a set takes new ones: every child is
// there, in order, and the next record reuses the kept ones.
TEST(EmbeddedDocument, ASetLargerThanTheReusedDocumentsKeepsEveryRowInOrder) {
    EmbeddingPreview preview({"ID"}, {ChildrenLayout("emp", {{"N", K::Integer}})});
    const std::size_t count = TEmbeddedDocument::kReusedDocuments + 44;
    std::vector<TEmbeddedRow> rows;
    std::string expected = R"({"ID":1,"emp":[)";
    for (std::size_t i = 0; i < count; ++i) {
        rows.push_back(EmbeddedRow({std::to_string(i)}));
        expected += (i ? "," : "") + std::string(R"({"N":)") + std::to_string(i) + "}";
    }
    EXPECT_EQ(preview.Write({{"1"}, {EmbeddedSet(rows)}}), expected + "]}");
    EXPECT_EQ(preview.Write({{"2"}, {EmbeddedSet({EmbeddedRow({"5"})})}}),
              R"({"ID":2,"emp":[{"N":5}]})");
}

// A document larger than the server stores fails its row, saying how many
// related rows it holds, children and grandchildren together; a flat
// document says nothing of embedded rows.
TEST(EmbeddedDocument, ADocumentTooLargeFailsItsRowWithTheCountOfItsEmbeddedRows) {
    EmbeddingPreview preview({"ID"},
                             {ChildrenLayout("lines", {{"N", K::Integer}},
                                             {ChildrenLayout("notes", {{"TEXT", K::Text}})})});
    const std::string mebibyte(1024 * 1024, 'x');
    std::vector<TEmbeddedRow> lines;
    for (int line = 0; line < 4; ++line)
        lines.push_back(EmbeddedRow(
            {std::to_string(line)}, {EmbeddedSet(std::vector<TEmbeddedRow>(5, EmbeddedRow({mebibyte})))}));
    std::string failure = preview.Write({{"1"}, {EmbeddedSet(lines)}});
    EXPECT_EQ(failure.substr(0, 27), "failed: The document takes ");
    EXPECT_NE(failure.find(" bytes with 24 embedded rows; MongoDB stores documents of at most "
                           "16777216 bytes"),
              std::string::npos)
        << failure.substr(0, 200);
    EXPECT_EQ(preview.Write({{"2"}, {EmbeddedSet({EmbeddedRow({"9"}, {EmbeddedSet({})})})}}),
              R"({"ID":2,"lines":[{"N":9,"notes":[]}]})");
    EXPECT_EQ(DocumentTooLargeText(20, 10, false, 0),
              "The document takes 20 bytes; MongoDB stores documents of at most 10 bytes");
}

// An item's next field list forgets the embeds of the last item.
TEST(EmbeddedDocument, NewFieldNamesForgetTheEmbeds) {
    EmbeddingPreview preview({"ID"}, {ChildrenLayout("emp", kEmpColumns)});
    TMongoWriter& writer = preview.Writer();
    writer.SetFieldNames({"ID"});
    writer.BeginRecord();
    writer.SetValue(0, "3");
    EXPECT_NO_THROW(writer.Write());
}

std::string Encoded(const std::string& json) { return SaveBSON(*JsonToBson(json), false); }

using Counts = std::vector<std::pair<std::string, std::int64_t>>;

// The fields of embedded documents are counted under dotted paths, each
// against the sub-documents that could have held it; a JSON column's
// document is one field; a field of embedded documents none of which came
// is left out.
TEST(EmbeddedTypeTally, FieldsOfEmbeddedDocumentsCountUnderTheirPaths) {
    TFieldTypeTally tally;
    tally.SetEmbeddedFields({"emp", "emp.notes", "dept"});
    tally.Add(Encoded(R"({"ID": 1, "doc": {"a": 1},
        "emp": [{"SAL": 1, "notes": [{"T": "x"}]}, {"SAL": "high", "notes": []}, {"notes": []}],
        "dept": null})"));
    tally.Add(Encoded(R"({"ID": 2, "doc": {"a": 2}, "emp": [], "dept": null})"));
    std::vector<TFieldTypeCounts> report =
        tally.Take({"ID", "doc", "emp", "emp.SAL", "emp.notes", "emp.notes.T", "dept", "dept.DNAME"});
    std::vector<std::pair<std::string, Counts>> seen;
    for (const TFieldTypeCounts& field : report) seen.emplace_back(field.Field, field.Types);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, Counts>>{
                        {"ID", {{"int", 2}}},
                        {"doc", {{"object", 2}}},
                        {"emp", {{"array", 2}}},
                        {"emp.SAL", {{"string", 1}, {"int", 1}, {"null", 1}}},
                        {"emp.notes", {{"array", 3}}},
                        {"emp.notes.T", {{"string", 1}}},
                        {"dept", {{"null", 2}}},
                    }));
}

}  // namespace
}  // namespace quarlen
