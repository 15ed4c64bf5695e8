/*
 * Checks how a convert item prepares one conversion. SetUp registers the session fakes, gives
 * table EMP ten rows of five columns and builds a table-to-collection session. Tests then call
 * ConfigOne to aim the item at an item of the session before calling Prepare. Prepare runs the
 * source, destination and reader steps in a fixed order and logs each one. It wraps the reader in
 * a row window when the load type is "part" in any letter case, and checks the skip against the
 * counted rows. In a many-to-one run it keeps the first table's writer. DoAfterDataReaderOpen then
 * checks that the writer has a field for every column read.
 */
#include "session/convert_item.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/product_session_object_factory.h"
#include "data/data_reader.h"
#include "session/embed_options.h"
#include "support/scoped_config_home.h"
#include "support/session_fakes.h"

namespace quarlen {
namespace {

using test::FakeCollectionDestOptions;
using test::FakeTables;
using test::FakeTableSourceOptions;
using test::ScopedRecorder;

// Rows 1..n of columns C1..Cc; the first column holds the row number.
test::FakeTable NumberedTable(int rows, int columns) {
    // NumberedTable(2, 3) gives columns C1, C2, C3 and rows {"1","r1c2","r1c3"} and
    // {"2","r2c2","r2c3"}.
    test::FakeTable table;
    for (int c = 1; c <= columns; ++c) table.Columns.push_back("C" + std::to_string(c));
    for (int r = 1; r <= rows; ++r) {
        TSampleRow row{std::to_string(r)};
        for (int c = 2; c <= columns; ++c)
            row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        table.Rows.push_back(row);
    }
    return table;
}

class ConvertItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::RegisterSessionFakes();
        // Ten rows: the skip expectations below are measured against this count.
        FakeTables()["EMP"] = NumberedTable(10, 5);
        session_ = factory_.CreateSession(TConvertTypeOptions::FromKind("TableToMongoCollection"));
        Source().SourceTable = "EMP";
    }

    FakeTableSourceOptions& Source() {
        // dynamic_cast on a reference throws std::bad_cast if the session holds another options
        // type.
        return dynamic_cast<FakeTableSourceOptions&>(session_->SourceSetOptions().SourceOptions());
    }
    FakeCollectionDestOptions& Dest() {
        return dynamic_cast<FakeCollectionDestOptions&>(session_->DestSetOptions().DestOptions());
    }
    TConvertItem& Item() { return session_->ConvertItem(); }
    void SetWindow(const std::string& type, int skip, int load) {
        session_->RowsSelectOptions().LoadRowsType = type;
        session_->RowsSelectOptions().SkipRows = skip;
        session_->RowsSelectOptions().LoadRows = load;
    }
    // ConfigOne(0) must come first so that the item points at the first item's models before it
    // prepares.
    void Prepare() {
        session_->ConfigOne(0);
        Item().Prepare();
    }

    test::ScopedConfigHome home_;
    TRARiRezezSessionObjectFactory factory_;
    std::unique_ptr<TConvertSession> session_;
};

TEST_F(ConvertItemTest, PrepareLogsEveryStepInOrder) {
    Dest().FieldNames = {"a", "b", "c", "d", "e"};
    session_->ConfigOne(0);
    // global collects every logged line, while cmdline collects only the "cmdline" channel, where
    // only the source's prepare step is logged.
    ScopedRecorder global, cmdline("cmdline");
    Item().Prepare();
    // The steps, then the descriptions of source, destination, reader and writer.
    std::vector<std::string> expected{"SourceOptions.PrepareConvert",
                                      "SourceOptions.DataReader",
                                      "DestOptions.PrepareConvert",
                                      "DestOptions.DataWriter",
                                      "ConfigDataReaderWithConvertRowsSelectOptions",
                                      "FDataWriter.InitBySourceTableStruct",
                                      Source().GetDescription(),
                                      Dest().GetDescription(),
                                      Item().DataReader()->GetDescription(),
                                      Item().DataWriter()->GetDescription()};
    for (auto& line : expected) line = "[debug]\t" + line;
    EXPECT_EQ(expected, global.Lines());
    EXPECT_EQ((std::vector<std::string>{"[debug]\tSourceOptions.PrepareConvert"}), cmdline.Lines());

    // With nothing selected, the preparation selects every column.
    EXPECT_EQ(5, Source().SelectedColumnCount());
    EXPECT_EQ(&Source().Reader(), Item().DataReader());
    EXPECT_EQ(&Dest().Writer(), Item().DataWriter());
}

TEST_F(ConvertItemTest, ASkipPastTheLastRowFails) {
    // The load type is matched without letter case.
    for (const char* type : {"part", "PART", "Part"}) {
        SetWindow(type, 10, 5);
        try {
            Prepare();
            ADD_FAILURE() << "no failure for " << type;
        } catch (const std::runtime_error& e) {
            // A skip of 10 against 10 rows leaves nothing, and the check is >=, so it fails.
            EXPECT_STREQ("Error: Skip rows (10) >= Total rows (10)", e.what());
        }
    }
}

TEST_F(ConvertItemTest, TheRowWindowStartsAfterTheSkippedRows) {
    // Skipping 9 of 10 rows leaves 1 row, so a load of 5 still counts one record. Index 1 is the
    // first row after the skip, which holds "10".
    SetWindow("part", 9, 5);
    Prepare();
    TDataReader* reader = Item().DataReader();
    ASSERT_EQ("TPartRowDataReader", reader->ClassName());
    EXPECT_EQ(1, reader->GetRecordCount());  // only the tenth row is left
    reader->Open();
    reader->GotoIndex(1);
    ASSERT_TRUE(reader->HasNext());
    EXPECT_EQ("10", reader->GetValue(0));
    EXPECT_EQ(1, reader->GetRecordIndex());

    // Skip 2 and load 3 give three records starting at row 3.
    SetWindow("part", 2, 3);
    Prepare();
    reader = Item().DataReader();
    EXPECT_EQ(3, reader->GetRecordCount());
    reader->Open();
    reader->GotoIndex(1);
    EXPECT_EQ("3", reader->GetValue(0));
}

TEST_F(ConvertItemTest, OtherRowTypesLeaveTheReaderUnwrapped) {
    // Only "part" windows the reader. A skip of 100 would fail if these types were checked.
    for (const char* type : {"", "all", "parts"}) {
        SetWindow(type, 100, 1);
        Prepare();
        EXPECT_EQ(&Source().Reader(), Item().DataReader()) << type;
    }
}

TEST_F(ConvertItemTest, AnUncountedSourceIsNotCheckedAgainstTheSkip) {
    SetWindow("part", 20, 5);
    // With no rows the count is not compared, so the skip of 20 passes and the reader is still
    // windowed.
    FakeTables()["EMP"] = NumberedTable(0, 5);
    Prepare();
    EXPECT_EQ("TPartRowDataReader", Item().DataReader()->ClassName());
}

TEST_F(ConvertItemTest, TheWriterNeedsAFieldForEveryReaderColumn) {
    struct Row {
        size_t writerFields;
        const char* failure;
    };
    // Fewer writer fields than the five columns read fails with the counts named. Equal or more
    // passes, and an empty text means no failure.
    const Row rows[] = {
        {4,
         "ReadColumnCount: 5 > WriteColumnCount: 4, SourceOptions.SelectedColumnCount: 5, "
         "SourceOptions.OriginColumnCount: 5. "},
        {0,
         "ReadColumnCount: 5 > WriteColumnCount: 0, SourceOptions.SelectedColumnCount: 5, "
         "SourceOptions.OriginColumnCount: 5. "},
        {5, ""},
        {6, ""},
    };
    for (const Row& row : rows) {
        Prepare();
        // The writer's fields are set after Prepare, just before the check reads them.
        Dest().MemoryWriter().FieldNames.assign(row.writerFields, "f");
        Item().DataReader()->Open();
        std::string failure;
        try {
            Item().DoAfterDataReaderOpen();
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
        EXPECT_EQ(row.failure, failure) << row.writerFields;
        // Closes the reader opened for this row before the next row prepares again.
        Item().DataReader()->Close();
    }
}

TEST_F(ConvertItemTest, LaterTablesOfAManyToOneRunKeepTheFirstWriter) {
    FakeTables()["T1"] = NumberedTable(3, 2);
    FakeTables()["T2"] = NumberedTable(4, 3);
    // Replaces the fixture's session with a many-to-one run over T1 (2 columns) and T2 (3
    // columns).
    session_ = factory_.CreateSession(TConvertTypeOptions::FromKind("TableSetToMongoCollection"));
    auto& choice = dynamic_cast<test::FakeSchemaChoiceOptions&>(
        dynamic_cast<TNItemSourceSetOptions&>(session_->SourceSetOptions()).Choice());
    choice.SelectedItems = {"T1", "T2"};

    session_->ConfigOne(0);
    Item().Prepare();
    TDataWriter* first = Item().DataWriter();
    ASSERT_NE(nullptr, first);

    session_->ConfigOne(1);
    // This choice is replaced during the second Prepare, as the selected count of 3 shows.
    Source().SelectedColumnIndexes = {"0"};  // replaced: later tables convert every column
    ScopedRecorder global;
    Item().Prepare();
    EXPECT_EQ(first, Item().DataWriter());
    EXPECT_EQ((std::vector<std::string>{"C1", "C2", "C3"}), Dest().FieldNames);
    EXPECT_EQ(3, Source().SelectedColumnCount());
    const auto& lines = global.Lines();
    // Gives the position of a step's line, or lines.size() when the step was not logged.
    auto at = [&](const std::string& step) {
        return std::find(lines.begin(), lines.end(), "[debug]\t" + step) - lines.begin();
    };
    // Later tables skip the destination's prepare step altogether.
    EXPECT_EQ(lines.end() - lines.begin(), at("DestOptions.PrepareConvert"));
    // The reader, column selection, refresh and writer steps are logged in this order, and the
    // writer step is present.
    EXPECT_LT(at("SourceOptions.DataReader"), at("SourceOptions.SelectAllColumns"));
    EXPECT_LT(at("SourceOptions.SelectAllColumns"), at("DestOptions.RefreshAfterNTo1First"));
    EXPECT_LT(at("DestOptions.RefreshAfterNTo1First"), at("DestOptions.DataWriter"));
    EXPECT_LT(at("DestOptions.DataWriter"), static_cast<long>(lines.size()));
}

// The source reads the embeds of the item being prepared, and only those:
// an item prepared later without embeds reads none.
TEST_F(ConvertItemTest, TheSourceLearnsTheEmbedsOfTheItemItPrepares) {
    Dest().FieldNames = {"a", "b", "c", "d", "e"};
    TEmbedSpec lines;
    lines.Table = "LINES";
    lines.Keys = lines.RelatedKeys = {"C1"};
    session_->EmbedOptions().SetEmbedsOf("EMP", {lines});
    Prepare();
    // The embeds set for EMP reach the source while it prepares.
    EXPECT_EQ(Source().Embeds, std::vector<TEmbedSpec>{lines});
    session_->EmbedOptions().SetEmbedsOf("EMP", {});
    Prepare();
    EXPECT_TRUE(Source().Embeds.empty());
}

TEST_F(ConvertItemTest, ErrorsToAllowComeFromTheMiscOptions) {
    session_->MiscOptions().ErrorsToAllow = 3;
    session_->ConfigOne(0);
    // ConfigOne hands the item the misc options, so their ErrorsToAllow of 3 is what the item
    // reports.
    EXPECT_EQ(3, Item().GetErrorsToAllow());
    EXPECT_TRUE(Item().ShouldConvert());
}

}  // namespace
}  // namespace quarlen
