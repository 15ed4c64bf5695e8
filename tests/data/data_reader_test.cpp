/*
 * Tests cover the plain reader's cursor and description, the filter reader's forwarding, the
 * part-column view and its adapter, the part-row window, and the memory writer's flags, all on
 * in-memory fixtures. Each wrapper gets its inner reader by pointer, and each test keeps that
 * inner reader alive in the same scope. Every reading test calls Open or OpenFirst before Next,
 * GotoIndex or any value read. Record indexes count from 1, and 0 means not yet opened.
 */
#include "data/data_reader.h"

#include <gtest/gtest.h>

#include "data/data_writer.h"
#include "support/memory_reader_writer.h"

namespace quarlen {
namespace {

using test::NumberedRowsReader;
using test::TMemoryDataReader;
using test::TMemoryDataWriter;

// Two rows under columns A, B and C. The tests read "b2" after one Next, and the part-column tests
// read row one through a column list.
TMemoryDataReader ThreeColumnReader() {
    return TMemoryDataReader({"A", "B", "C"}, {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}});
}

TEST(DataReaderTest, BaseDescriptionsAndPosition) {
    TMemoryDataReader reader = ThreeColumnReader();
    // Before Open the index is 0. After Open and one Next the position text reads Row 2, so Open
    // itself lands on record 1.
    EXPECT_EQ(reader.GetRecordIndex(), 0);
    reader.Open();
    reader.Next();
    EXPECT_EQ(reader.GetPositionText(), " Row 2");
    EXPECT_EQ(reader.GetDescription(),
              "DataReader class TMemoryDataReader\r\n Desc: From Memory: rows");
    // On this reader FilteredValue hands back the stored text of column 1 of the current row
    // unchanged.
    EXPECT_EQ(reader.FilteredValue(1), "b2");
    EXPECT_FALSE(reader.FieldNamesInFirstRow());
}

TEST(DataReaderTest, GotoIndexMovesForwardOnlyAndStopsAtTheEnd) {
    TMemoryDataReader reader = NumberedRowsReader(5);
    reader.Open();
    // GotoIndex only moves forward: asking for 1 while at 3 leaves the index at 3.
    reader.GotoIndex(3);
    EXPECT_EQ(reader.GetRecordIndex(), 3);
    reader.GotoIndex(1);
    EXPECT_EQ(reader.GetRecordIndex(), 3);
    // Past the last record the cursor stops instead of looping forever.
    reader.GotoIndex(100);
    // With 5 records the cursor stops at 6, one past the last, and HasNext turns false there.
    EXPECT_EQ(reader.GetRecordIndex(), 6);
    EXPECT_FALSE(reader.HasNext());
}

TEST(DataReaderTest, FilterReaderForwardsButKeepsBaseOpenFirstAndCountKnowledge) {
    TMemoryDataReader inner = NumberedRowsReader(3);
    // The inner reader reports an unknown count and field names in the first row. The filter
    // forwards the second flag, but its own IsRecordCountUnknown stays false.
    inner.CountUnknown = true;
    inner.SetFieldNamesInFirstRow(true);
    TFilterDataReader filter(&inner);
    filter.OpenFirst(1);
    // OpenFirst(1) opens the inner reader exactly once.
    EXPECT_EQ(inner.OpenCount, 1);
    EXPECT_FALSE(filter.IsRecordCountUnknown());
    EXPECT_TRUE(filter.FieldNamesInFirstRow());
    filter.Next();
    // The filter reports the inner cursor: one Next after OpenFirst gives index 2 and the second
    // row's "name2".
    EXPECT_EQ(filter.GetRecordIndex(), 2);
    EXPECT_EQ(filter.GetValue(1), "name2");
    EXPECT_EQ(filter.GetPositionText(), " Row 2");
    // The filter's description line comes first, then the inner description, joined by "\r\n ".
    EXPECT_EQ(filter.GetDescription(),
              "FilterDataReader class TFilterDataReader\r\n DataReader class TMemoryDataReader\r\n "
              "Desc: From Memory: rows");
    // Reopen opens the inner reader a second time, and Close leaves it closed.
    filter.Reopen();
    EXPECT_EQ(inner.OpenCount, 2);
    filter.Close();
    EXPECT_FALSE(inner.IsOpen());
}

TEST(PartColumnDataReaderTest, ExposesListedColumnsInListOrder) {
    TMemoryDataReader inner = ThreeColumnReader();
    // Entries are column indexes as text, taken in list order. "-1" yields an empty name and an
    // empty value instead of an error.
    std::vector<std::string> columns = {"2", "0", "-1"};
    TPartColumnDataReader reader(&inner, &columns);
    reader.Open();
    ASSERT_EQ(reader.GetFieldCount(), 3);
    EXPECT_EQ(reader.GetFieldName(0), "C");
    EXPECT_EQ(reader.GetFieldName(1), "A");
    EXPECT_EQ(reader.GetFieldName(2), "");
    EXPECT_EQ(reader.GetValue(0), "c1");
    // FilteredValue goes through the same mapping: view column 1 is inner column 0, which holds
    // "a1".
    EXPECT_EQ(reader.FilteredValue(1), "a1");
    EXPECT_EQ(reader.GetValue(2), "");
    EXPECT_EQ(reader.ClassName(), "TPartColumnDataReader");
}

TEST(PartColumnDataReaderTest, FollowsChangesOfTheListAndRefusesBadEntries) {
    TMemoryDataReader inner = ThreeColumnReader();
    std::vector<std::string> columns = {"1"};
    TPartColumnDataReader reader(&inner, &columns);
    reader.Open();
    // The reader holds the list by pointer, so an entry appended after Open raises the field count
    // to 2. Reading the non-numeric entry "x" throws runtime_error.
    columns.push_back("x");
    EXPECT_EQ(reader.GetFieldCount(), 2);
    EXPECT_EQ(reader.GetValue(0), "b1");
    EXPECT_THROW(reader.GetValue(1), std::runtime_error);
}

TEST(PartColumnDataReaderTest, AdapterReplacesItsReader) {
    TMemoryDataReader first = ThreeColumnReader();
    TMemoryDataReader second = NumberedRowsReader(1);
    std::vector<std::string> columns = {"0"};
    TPartColumnDataReaderAdapter adapter;
    // Each Wrap builds a new reader around the given inner one, and Reader() then returns the most
    // recent.
    TPartColumnDataReader* a = adapter.Wrap(&first, &columns);
    EXPECT_EQ(a->Inner(), &first);
    TPartColumnDataReader* b = adapter.Wrap(&second, &columns);
    EXPECT_EQ(adapter.Reader(), b);
    EXPECT_EQ(b->Inner(), &second);
}

TEST(PartRowDataReaderTest, WindowCountsAndIndexes) {
    struct Case {
        std::int64_t innerCount, start, count, expected;
    };
    // Fields are inner count, 1-based start, window length and expected count. Rows 11 and 12 of
    // 12 give 2. A start past the end gives 0. An inner count of -1 gives 0. Start 10 of 10 gives
    // 1.
    const Case cases[] = {
        {12, 11, 5, 2}, {12, 1, 5, 5}, {12, 13, 5, 0},
        {12, 20, 5, 0}, {-1, 1, 5, 0}, {10, 10, 3, 1},
    };
    for (const Case& c : cases) {
        TMemoryDataReader inner = NumberedRowsReader(12);
        inner.ReportedCount = c.innerCount;
        TPartRowDataReader window(&inner, c.start, c.count);
        EXPECT_EQ(window.GetRecordCount(), c.expected)
            << "inner " << c.innerCount << " start " << c.start << " count " << c.count;
    }
}

// The window's limit is its own length, whatever the inner count says; a
// plain reader has none, and a window inside a window is cut by both.
TEST(PartRowDataReaderTest, RowLimitIsTheWindowsLengthNotTheCount) {
    // A plain reader has no limit and reports -1.
    TMemoryDataReader inner = NumberedRowsReader(12);
    EXPECT_EQ(inner.GetRowLimit(), -1);
    for (std::int64_t innerCount : {-1, 0, 3, 12, 40}) {
        inner.ReportedCount = innerCount;
        TPartRowDataReader window(&inner, 3, 5);
        EXPECT_EQ(window.GetRowLimit(), 5) << "inner count " << innerCount;
        // The nested window starts at row 4 of a 5-row window, so only rows 4 and 5 remain: 2, not
        // 10.
        TPartRowDataReader nested(&window, 4, 10);
        EXPECT_EQ(nested.GetRowLimit(), 2) << "inner count " << innerCount;
    }
}

TEST(PartRowDataReaderTest, FirstRecordOfTheWindowIsTheStartRow) {
    TMemoryDataReader inner = NumberedRowsReader(12);
    // Window row 1 is inner row 11, and each value is its row number as text.
    TPartRowDataReader window(&inner, 11, 5);
    window.Open();
    window.GotoIndex(1);
    EXPECT_EQ(window.GetRecordIndex(), 1);
    EXPECT_EQ(inner.GetRecordIndex(), 11);
    EXPECT_EQ(window.GetValue(0), "11");
    window.Next();
    EXPECT_EQ(window.GetRecordIndex(), 2);
    EXPECT_EQ(window.GetValue(0), "12");
    // The position text reports the inner row, 12, not the window index, 2.
    EXPECT_EQ(window.GetPositionText(), " Row 12");
}

TEST(DataWriterTest, DescriptionAndFieldCount) {
    // A writer over three field names reports that it wants the source table structure, needs no
    // source sample and is not in batch mode.
    TMemoryDataWriter writer({"a", "b", "c"});
    EXPECT_EQ(writer.GetDescription(),
              "DataWriter class TMemoryDataWriter\r\n Desc: To Memory: records");
    EXPECT_EQ(writer.GetFieldCount(), 3);
    EXPECT_TRUE(writer.NeedInitBySourceTableStruct());
    EXPECT_FALSE(writer.NeedReadSourceSample());
    EXPECT_FALSE(writer.IsBatchMode());
}

}  // namespace
}  // namespace quarlen
