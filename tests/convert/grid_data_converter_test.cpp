/*
 * Drives TGridDataConverter over an in-memory source table and an in-memory writer to fix how one
 * convert item runs. The tests cover the init, start and end steps in order; read, set-value,
 * write and batch failures and the bad-rows file they fill; the error allowance; stop requests;
 * row windows; stale or unknown row counts; and the reckoning of rows read against rows stored,
 * rejected or of unknown fate. Each test sets failure hooks on Table() or Writer(). Run then
 * configures item 0 and executes the converter, whose OnError callback collects the messages.
 */
#include "convert/grid_data_converter.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/log.h"
#include "convert/export_settings.h"
#include "convert/pending_events.h"
#include "data/bad_file_creator.h"
#include "session/convert_session.h"
#include "support/log_catcher.h"
#include "support/memory_session.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::LogCatcher;
using test::MemoryDest;
using test::MemorySource;
using test::NumberedRowsReader;
using test::ReadFileBytes;
using test::ScratchDir;
using test::TMemoryCatalogue;
using test::TMemoryDataReader;
using test::TMemoryDataWriter;

// The prefix that the bad-rows file starts with, before its first quoted CSV row.
const std::string kBom = "\xEF\xBB\xBF";

// One table "T" of ten numbered rows converted into a memory collection.
class GridDataConverterTest : public ::testing::Test {
protected:
    // The catalogue is static, so it is cleared first. The table's bad-file name points into the
    // scratch directory, so tests can check whether the file was created.
    void SetUp() override {
        TMemoryCatalogue::Clear();
        TMemoryDataReader& table = TMemoryCatalogue::AddTable("T", NumberedRowsReader(10));
        table.BadFileName = (scratch_ / "t_bad.csv").string();
        TDBExportSettings::SetNotCreateEmptyExportFile(false);
        // A TableToMongoCollection session over table T. The memory destination gets two fields to
        // match the two source columns; with fewer fields the column check fails.
        session_ = test::NewMemorySession(factory_, "TableToMongoCollection", "T");
        MemoryDest(*session_).FieldNames = {"id", "name"};
        converter_.SetConvertItem(&session_->ConvertItem());
        // Each error report is captured with the status's ErrorMessage at that moment, so tests
        // can check both the texts and how many were reported.
        converter_.Status().OnError = [this] {
            errors_.push_back(converter_.Status().ErrorMessage);
        };
    }
    // The pending-events handler and the export setting are process-wide. Resetting them stops a
    // stop handler or setting from one test from reaching the next.
    void TearDown() override {
        SetPendingEventsHandler(nullptr);
        TDBExportSettings::SetNotCreateEmptyExportFile(false);
        TMemoryCatalogue::Clear();
    }

    // Failure hooks are set on the catalogue's table before Run, while the open and close state of
    // the reader the session uses is read through Reader().
    TMemoryDataReader& Table() { return TMemoryCatalogue::Tables().at("T"); }
    TMemoryDataWriter& Writer() { return MemoryDest(*session_).MemoryWriter(); }
    TMemoryDataReader& Reader() { return MemorySource(*session_).MemoryReader(); }
    // The first column of every record written.
    std::vector<std::string> WrittenIds() {
        std::vector<std::string> ids;
        for (const auto& record : Writer().Written) ids.push_back(record.at(0));
        return ids;
    }
    // ConfigOne(0) must precede each Execute, and it is called again for every rerun within one
    // test.
    void Run() {
        session_->ConfigOne(0);
        converter_.Execute();
    }
    const TConvertStatus& Status() { return converter_.Status(); }

    ScratchDir scratch_;
    test::TMemorySessionObjectFactory factory_;
    std::unique_ptr<TConvertSession> session_;
    TGridDataConverter converter_;
    std::vector<std::string> errors_;
};

// With no failures, ProcessedCount, ConvertedRows and TotalRows all reach 10. The writer's before
// and after work each run once, the reader ends closed, and no bad file is created.
TEST_F(GridDataConverterTest, CleanRunWritesEveryRowAndLeavesNoBadFile) {
    Run();
    EXPECT_EQ(WrittenIds(),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(Writer().Written[2], (std::vector<std::string>{"3", "name3"}));
    EXPECT_EQ(Status().TotalRows, 10);
    EXPECT_EQ(Status().ConvertedRows, 10);
    EXPECT_EQ(Status().ErrorRows, 0);
    EXPECT_EQ(Status().SourceDesc, "From Memory: rows");
    EXPECT_EQ(Status().DestDesc, "To Memory: records");
    EXPECT_EQ(Writer().BeforeWorkCount, 1);
    EXPECT_EQ(Writer().AfterWorkCount, 1);
    EXPECT_FALSE(Reader().IsOpen());
    EXPECT_EQ(converter_.ProcessedCount(), 10);
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "t_bad.csv"));
}

TEST_F(GridDataConverterTest, ReadFailureSkipsTheRecordWithoutABadRow) {
    Table().FailValue = [](std::int64_t record, int column) { return record == 2 && column == 1; };
    Run();
    EXPECT_EQ(WrittenIds(),
              (std::vector<std::string>{"1", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(Status().ErrorRows, 1);
    EXPECT_EQ(Status().ConvertedRows, 9);
    ASSERT_EQ(errors_.size(), 1u);
    // A value that cannot be read makes an error row but writes no bad-file line. The message
    // names the row and appends the reader's error after CRLF.
    EXPECT_EQ(errors_[0], "Read Data Error, at:  Row 2\r\ncannot read column 1 of record 2");
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "t_bad.csv"));
}

// The report gives the row, the column index and its source name, and the value. The row itself
// goes to the bad file as quoted CSV ending in CRLF.
TEST_F(GridDataConverterTest, SetValueFailureGoesToTheBadFile) {
    Writer().FailSetValue = [](int column, const std::string& value) {
        return column == 1 && value == "name3";
    };
    Run();
    EXPECT_EQ(Writer().Written.size(), 9u);
    EXPECT_EQ(Status().ErrorRows, 1);
    ASSERT_EQ(errors_.size(), 2u);
    EXPECT_EQ(
        errors_[0],
        "Set Value Error, at  Row 3, Col: 1 [NAME], Value: name3\r\ncannot set column 1 to name3");
    // The closing notice points at the file.
    EXPECT_EQ(errors_[1], "On record index 11, Please see the Bad File: " +
                              (scratch_ / "t_bad.csv").string() + ".");
    EXPECT_EQ(ReadFileBytes(scratch_ / "t_bad.csv"), kBom + "\"3\",\"name3\"\r\n");
}

// A writer whose destination went away ends the item at that row: no row
// after it reaches the writer, the row goes to the bad-rows file, and the
// reason becomes the item's stop message (shown on the run page).
TEST_F(GridDataConverterTest, ALostDestinationEndsTheItemAtThatRow) {
    std::vector<std::string> offered;
    // Every offered record is noted, and the loss is reported at id 4, so the offered list shows
    // that no later row reached the writer.
    Writer().LoseDestination = [&](const std::vector<std::string>& record) {
        offered.push_back(record.at(0));
        return record.at(0) == "4";
    };
    std::vector<std::string> stopMessages;
    converter_.Status().OnStopMessage = [&] { stopMessages.push_back(Status().StopMessage); };
    Run();
    EXPECT_EQ(offered, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(converter_.Stopped());
    EXPECT_TRUE(converter_.DestinationLost());
    // The stop message is announced once, and the lost row is the single error row.
    EXPECT_EQ(stopMessages, (std::vector<std::string>{"destination lost at record 4"}));
    EXPECT_EQ(Status().StopMessage, "destination lost at record 4");
    EXPECT_EQ(Status().ErrorRows, 1);
    EXPECT_EQ(Status().ConvertedRows, 3);
    EXPECT_EQ(ReadFileBytes(scratch_ / "t_bad.csv"), kBom + "\"4\",\"name4\"\r\n");
}

// A stop request that made the destination fail (it ended the wait for
// the server) is a plain stop.
TEST_F(GridDataConverterTest, ALossCausedByAStopIsAStop) {
    bool stopRequested = false;
    // The loss is reported at id 2 while the pending-events handler requests a stop. The converter
    // treats this as a user stop, so no destination loss and no stop message are recorded.
    Writer().LoseDestination = [&](const std::vector<std::string>& record) {
        stopRequested = record.at(0) == "2";
        return stopRequested;
    };
    SetPendingEventsHandler([&] {
        if (stopRequested) converter_.Stop();
    });
    Run();
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(converter_.Stopped());
    EXPECT_FALSE(converter_.DestinationLost());
    EXPECT_EQ(Status().StopMessage, "");
}

TEST_F(GridDataConverterTest, WriteFailureListsTheTrimmedValues) {
    // Row 2 gets blanks around its values. The error lists the values trimmed, with their trimmed
    // lengths, while the bad file and the writer's own message keep the values as read.
    Table().Rows[1] = {" 2 ", "two words "};
    Writer().FailWrite = [](const std::vector<std::string>& record) { return record[0] == " 2 "; };
    Run();
    EXPECT_EQ(Status().ErrorRows, 1);
    EXPECT_EQ(Status().ConvertedRows, 9);
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_[0],
              "Write Data Error, at:  Row 2\r\n"
              "Col: 0  Value: 2  Length: 1\r\n"
              "Col: 1  Value: two words  Length: 9\r\n"
              "\r\ncannot write record  2 ");
    EXPECT_EQ(ReadFileBytes(scratch_ / "t_bad.csv"), kBom + "\" 2 \",\"two words \"\r\n");
}

// Every write fails against an allowance of 3, so the fourth failure exceeds it. Four rows are
// processed and the stop message is announced once. This is not a user stop, so Stopped() stays
// false.
TEST_F(GridDataConverterTest, ErrorAllowanceStopsAfterTheFailureThatExceedsIt) {
    session_->MiscOptions().ErrorsToAllow = 3;
    Writer().FailWrite = [](const std::vector<std::string>&) { return true; };
    int stopMessages = 0;
    converter_.Status().OnStopMessage = [&] { ++stopMessages; };
    Run();
    EXPECT_EQ(Status().ErrorRows, 4);
    EXPECT_EQ(converter_.ProcessedCount(), 4);
    EXPECT_EQ(Status().StopMessage, "Maxinum error count (3) exceeded. ");
    EXPECT_EQ(stopMessages, 1);
    EXPECT_EQ(Status().ConvertedRows, 0);
    EXPECT_FALSE(converter_.Stopped());
}

// An allowance of 0 means no limit: all ten rows fail, all are processed, and no stop message is
// set.
TEST_F(GridDataConverterTest, NoErrorAllowanceLetsEveryRowFail) {
    session_->MiscOptions().ErrorsToAllow = 0;
    Writer().FailWrite = [](const std::vector<std::string>&) { return true; };
    Run();
    EXPECT_EQ(Status().ErrorRows, 10);
    EXPECT_EQ(converter_.ProcessedCount(), 10);
    EXPECT_TRUE(Status().StopMessage.empty());
    // Every failed row is in the bad file.
    std::string text = ReadFileBytes(scratch_ / "t_bad.csv");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
}

TEST_F(GridDataConverterTest, OnlyTheFirstFiveRowErrorsReachTheErrorLog) {
    Writer().FailWrite = [](const std::vector<std::string>&) { return true; };
    LogCatcher errors(TLogLevel::Error);
    Run();
    // Five row errors, then the bad-file notice of the item.
    ASSERT_EQ(errors.Lines().size(), 6u);
    EXPECT_EQ(errors.Lines()[0], "[error]\tcannot write record 1");
    EXPECT_EQ(errors.Lines()[4], "[error]\tcannot write record 5");
    EXPECT_EQ(errors.Lines()[5].substr(0, 33), "[error]\tPlease see the Bad File: ");
}

TEST_F(GridDataConverterTest, WriteFailuresAreDetailedInTheDebugLogForTwentyRows) {
    TMemoryDataReader& table = Table();
    table = NumberedRowsReader(25);
    // Assigning a new reader replaced the bad-file name as well, so it is set again.
    table.BadFileName = (scratch_ / "t_bad.csv").string();
    Writer().FailWrite = [](const std::vector<std::string>&) { return true; };
    LogCatcher debug(TLogLevel::Debug);
    Run();
    size_t detailed = 0;
    for (const auto& line : debug.Lines())
        detailed +=
            line.rfind("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write  Row ", 0) ==
            0;
    // Debug detail for failed writes stops after 20 rows, and one "Error Count>20" line marks the
    // cut. With 25 failing rows, the last five get no detail.
    EXPECT_EQ(detailed, 20u);
    EXPECT_EQ(
        debug.Count("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"),
        1u);
    EXPECT_EQ(debug.Count("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write  Row 3: "
                          "cannot write record 3"),
              1u);
}

// Other debug lines may come between these steps, but each listed step must appear exactly once
// and in this order.
TEST_F(GridDataConverterTest, InitStepsAreLoggedInOrder) {
    LogCatcher debug(TLogLevel::Debug);
    Run();
    const std::vector<std::string> steps = {
        "[debug]\tTGridDataConverter.Init ConvertItem.Prepare",
        "[debug]\tTGridDataConverter.Init DataReader",
        "[debug]\tTGridDataConverter.Init DataWriter",
        "[debug]\tTGridDataConverter.Init BadFileCreator",
        "[debug]\tTGridDataConverter.SetupNeedDebugOnRecordLevel: -1",
        "[debug]\tTGridDataConverter.Init DataReader.Open",
        "[debug]\tTGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen",
        "[debug]\tTGridDataConverter.Init BadFileCreator.StartCreate",
        "[debug]\tCalcTotalRows: 10",
        "[debug]\tTGridDataConverter.StartConvert DataWriter.BeforeWork",
        "[debug]\tTGridDataConverter.StartConvert DataReader.GotoIndex",
        "[debug]\tTGridDataConverter.StartConvert Done",
        "[debug]\tTGridDataConverter.EndConvert DataWriter.AfterWork",
        "[debug]\tTGridDataConverter.EndConvert Done",
    };
    std::vector<std::string> seen;
    for (const auto& line : debug.Lines())
        if (std::find(steps.begin(), steps.end(), line) != steps.end()) seen.push_back(line);
    EXPECT_EQ(seen, steps);
    EXPECT_TRUE(converter_.NeedDebugOnRecordLevel);
}

TEST_F(GridDataConverterTest, UncountableSourceIsReadUntilItsRowsRunOut) {
    // A ReportedCount of -1 is an unknown count, so the loop runs until the reader has no more
    // rows.
    Table().ReportedCount = -1;
    Run();
    EXPECT_EQ(Writer().Written.size(), 10u);
    EXPECT_EQ(Status().ConvertedRows, 10);
    // A clean run puts the rows it counted in place of the unknown total.
    EXPECT_EQ(Status().TotalRows, 10);
}

TEST_F(GridDataConverterTest, UnknownCountIgnoresTheAnnouncedTotal) {
    // With CountUnknown set, the announced count of 3 is disregarded and all ten rows are read.
    Table().ReportedCount = 3;
    Table().CountUnknown = true;
    Run();
    EXPECT_EQ(Writer().Written.size(), 10u);
    EXPECT_EQ(Status().TotalRows, 10);
}

// The count is taken apart from the read and may be stale: lower, 0 or
// higher than the rows the cursor yields. Every row is read all the same,
// the account balances, and the total ends as the rows read.
TEST_F(GridDataConverterTest, StaleCountNeverEndsTheLoop) {
    // 0, 4 and 9 are below the ten real rows and 25 is above them; every case must read,
    // acknowledge and total exactly 10.
    for (std::int64_t count : {0, 4, 9, 25}) {
        SCOPED_TRACE("count " + std::to_string(count));
        Table().ReportedCount = count;
        // The writer lives across reruns within one test, so its written rows are cleared before
        // each run.
        Writer().Written.clear();
        Run();
        EXPECT_EQ(Writer().Written.size(), 10u);
        EXPECT_EQ(Status().TotalRows, 10);
        EXPECT_EQ(Status().Reckoning.Read, 10);
        EXPECT_EQ(Status().Reckoning.Acknowledged, 10);
        EXPECT_TRUE(Status().Reckoning.Balanced());
    }
}

// Once more rows came than the count said, progress shows an open total
// rather than a bar stuck at its end.
TEST_F(GridDataConverterTest, CountTooLowOpensTheTotalInTheProgress) {
    Table().ReportedCount = 4;
    std::vector<std::int64_t> totals;
    // Progress fires once per record. The total stays at the announced 4 through the fourth record
    // and becomes -1 from the fifth. The final total is the ten rows read.
    converter_.Status().OnProgress = [&] { totals.push_back(converter_.Status().TotalRows); };
    Run();
    ASSERT_EQ(totals.size(), 10u);
    EXPECT_EQ(totals[3], 4);
    EXPECT_EQ(totals[4], -1);
    EXPECT_EQ(Status().TotalRows, 10);
}

// Skipping 9 of 10 rows leaves only row 10, so the window of 5 is cut to one row and TotalRows is
// 1.
TEST_F(GridDataConverterTest, RowWindowConvertsFromTheStartRow) {
    session_->RowsSelectOptions().LoadRowsType = "Part";
    session_->RowsSelectOptions().SkipRows = 9;
    session_->RowsSelectOptions().LoadRows = 5;
    Run();
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"10"}));
    EXPECT_EQ(Status().TotalRows, 1);
    EXPECT_EQ(Status().ConvertedRows, 1);
}

TEST_F(GridDataConverterTest, RowWindowStopsAfterItsCount) {
    // LoadRowsType matches without regard to case ("part" here, "Part" above). Skipping 2 and
    // loading 3 gives ids 3, 4 and 5.
    session_->RowsSelectOptions().LoadRowsType = "part";
    session_->RowsSelectOptions().SkipRows = 2;
    session_->RowsSelectOptions().LoadRows = 3;
    Run();
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"3", "4", "5"}));
}

// A window asks for a fixed number of rows: that, and not the count, ends
// it, and its first rows are skipped even when the count says 0.
TEST_F(GridDataConverterTest, RowWindowIgnoresAStaleCount) {
    session_->RowsSelectOptions().LoadRowsType = "Part";
    session_->RowsSelectOptions().SkipRows = 2;
    session_->RowsSelectOptions().LoadRows = 5;
    for (std::int64_t count : {0, 3, 40}) {
        SCOPED_TRACE("count " + std::to_string(count));
        Table().ReportedCount = count;
        Writer().Written.clear();
        Run();
        EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"3", "4", "5", "6", "7"}));
        // Read equals the window size of 5, whatever count the table announced.
        EXPECT_EQ(Status().Reckoning.Read, 5);
        EXPECT_TRUE(Status().Reckoning.Balanced());
    }
}

// Skipping all ten rows is rejected before any row is written; the message compares the skip value
// with the total.
TEST_F(GridDataConverterTest, RowWindowPastTheLastRowFails) {
    session_->RowsSelectOptions().LoadRowsType = "part";
    session_->RowsSelectOptions().SkipRows = 10;
    session_->RowsSelectOptions().LoadRows = 5;
    session_->ConfigOne(0);
    try {
        converter_.Execute();
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error: Skip rows (10) >= Total rows (10)");
    }
    EXPECT_TRUE(Writer().Written.empty());
}

TEST_F(GridDataConverterTest, StopRequestEndsTheLoopBetweenRecords) {
    int records = 0;
    // The handler runs once per record and requests a stop on the third, so three records are
    // written. The writer's after-work step still runs once.
    SetPendingEventsHandler([&] {
        if (++records == 3) converter_.Stop();
    });
    Run();
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(converter_.Stopped());
    EXPECT_EQ(Status().ConvertedRows, 3);
    // A stopped run keeps the announced total.
    EXPECT_EQ(Status().TotalRows, 10);
    EXPECT_EQ(Writer().AfterWorkCount, 1);
}

// The writer learns how each run ended: complete, stopped, or failed (a
// cursor that cannot move, more row errors than allowed).
TEST_F(GridDataConverterTest, TheWriterIsToldHowTheRunEnded) {
    struct EndCase {
        const char* name;
        std::function<void()> arrange;
        TWorkEnd end;
    };
    const EndCase cases[] = {
        {"complete", [] {}, TWorkEnd::Complete},
        {"row errors within the allowance",
         [this] {
             // Three failed reads within an allowance of 3 still end Complete.
             session_->MiscOptions().ErrorsToAllow = 3;
             Table().FailValue = [](std::int64_t record, int) { return record <= 3; };
         },
         TWorkEnd::Complete},
        {"more row errors than allowed",
         [this] {
             // The second of three failures exceeds an allowance of 1, so the run ends Failed.
             session_->MiscOptions().ErrorsToAllow = 1;
             Table().FailValue = [](std::int64_t record, int) { return record <= 3; };
         },
         TWorkEnd::Failed},
        {"a cursor that fails",
         [this] {
             // The cursor cannot move past record 4, so the item raises an exception, which is
             // caught below.
             Table().FailNext = [](std::int64_t record) { return record == 4; };
             Table().NextAdvancesOnFailure = false;
         },
         TWorkEnd::Failed},
        {"stopped",
         [this] {
             // The counter is copied into a mutable lambda, so this handler counts from zero on
             // its own.
             int records = 0;
             SetPendingEventsHandler([this, records]() mutable {
                 if (++records == 3) converter_.Stop();
             });
         },
         TWorkEnd::Stopped},
    };
    for (const EndCase& c : cases) {
        // SetUp is run again so each case starts with a cleared catalogue, a new table and a new
        // session.
        SetUp();
        c.arrange();
        try {
            Run();
        } catch (const std::exception&) {
            // the failing cursor ends the item with its error
        }
        // The handler is cleared before the check, so the stop case's handler cannot reach the
        // next case.
        SetPendingEventsHandler(nullptr);
        // Ends holds one entry per run, so the writer must have been told exactly once how the run
        // ended.
        EXPECT_EQ(Writer().Ends, std::vector<TWorkEnd>{c.end}) << c.name;
    }
}

// The reader learns, through the column selection, how large a value the
// writer takes, before it opens.
TEST_F(GridDataConverterTest, TheReaderIsToldTheLargestValueTheWriterTakes) {
    Writer().MaxValue = 16777216;
    Run();
    // The writer's largest value reaches the reader as MaxValueBytes.
    EXPECT_EQ(Reader().MaxValueBytes, 16777216u);
}

// A writer that cannot make a complete load visible fails the item.
TEST_F(GridDataConverterTest, AWriterThatCannotEndCompleteFailsTheItem) {
    // The Complete end fails, so the converter then reports Failed to the writer. Ends therefore
    // lists both, and the error is reported as well as raised.
    Writer().FailEndWork = true;
    session_->ConfigOne(0);
    EXPECT_THROW(converter_.Execute(), std::runtime_error);
    EXPECT_EQ(Writer().Ends, (std::vector<TWorkEnd>{TWorkEnd::Complete, TWorkEnd::Failed}));
    ASSERT_FALSE(errors_.empty());
    EXPECT_NE(errors_.back().find("cannot make the load visible"), std::string::npos);
}

TEST_F(GridDataConverterTest, ProgressIsReportedAfterEveryRecord) {
    std::vector<std::int64_t> progress;
    converter_.Status().OnProgress = [&] { progress.push_back(converter_.Status().ConvertedRows); };
    Table().FailValue = [](std::int64_t record, int) { return record == 2; };
    Table().Rows.resize(4);
    Run();
    // Record 2 fails on read, so its progress repeats 1. Progress fires for each of the four
    // records but counts only converted rows.
    EXPECT_EQ(progress, (std::vector<std::int64_t>{1, 1, 2, 3}));
}

TEST_F(GridDataConverterTest, FailedFetchThatMovesOnCountsOneRow) {
    // The fetch fails but the cursor still moves on. That gives one error row reported at row 5,
    // and all ten rows are still written.
    Table().FailNext = [](std::int64_t record) { return record == 4; };
    Run();
    EXPECT_EQ(Status().ErrorRows, 1);
    EXPECT_EQ(errors_.at(0), "Read Data Error, at:  Row 5\r\ncannot fetch after record 5");
    EXPECT_EQ(Writer().Written.size(), 10u);
}

// The four rows read before the cursor got stuck are written, also by a
// writer that holds rows for a batch (the fourth is still in its buffer).
TEST_F(GridDataConverterTest, FetchThatCannotMoveEndsTheItem) {
    // With no batching, and with batches of 3 where the fourth row is still buffered when the
    // cursor sticks, the four rows read must all be written before the item ends.
    for (int batchSize : {0, 3}) {
        SCOPED_TRACE("batch size " + std::to_string(batchSize));
        Writer().Written.clear();
        Writer().BatchSize = batchSize;
        session_->MiscOptions().ErrorsToAllow = 0;
        Table().FailNext = [](std::int64_t record) { return record == 4; };
        Table().NextAdvancesOnFailure = false;
        session_->ConfigOne(0);
        EXPECT_THROW(converter_.Execute(), std::runtime_error);
        // Step() names the stage that failed, here the cursor's Next.
        EXPECT_EQ(converter_.Step(), "Next");
        EXPECT_EQ(Status().ErrorRows, 1);
        EXPECT_EQ(Writer().Written.size(), 4u);
        EXPECT_FALSE(Reader().IsOpen());
    }
}

TEST_F(GridDataConverterTest, EmptySourceIsSkippedWhenEmptyExportsAreNotWanted) {
    // The first run uses the writer once. With the setting on, the second run on an empty table
    // sends no start or end notice and does no writer work, so both counts stay at 1.
    Run();  // a first item with rows
    ASSERT_EQ(Status().ConvertedRows, 10);
    Table().Rows.clear();
    TDBExportSettings::SetNotCreateEmptyExportFile(true);
    int notifications = 0;
    converter_.Status().OnStart = [&] { ++notifications; };
    converter_.Status().OnEnd = [&] { ++notifications; };
    Run();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(Writer().BeforeWorkCount, 1);
    EXPECT_EQ(Writer().AfterWorkCount, 1);
    EXPECT_EQ(Status().ConvertedRows, 0);
    EXPECT_EQ(Status().ErrorRows, 0);
    EXPECT_FALSE(Reader().IsOpen());
}

TEST_F(GridDataConverterTest, EmptySourceStillRunsTheWriterByDefault) {
    // With the setting off (as SetUp leaves it), an empty table still runs the writer's before and
    // after work once each.
    Table().Rows.clear();
    Run();
    EXPECT_EQ(Writer().BeforeWorkCount, 1);
    EXPECT_EQ(Writer().AfterWorkCount, 1);
    EXPECT_EQ(Status().ConvertedRows, 0);
}

TEST_F(GridDataConverterTest, BeforeWorkFailureIsReportedAndEndsTheItem) {
    Writer().FailBeforeWork = true;
    session_->ConfigOne(0);
    try {
        converter_.Execute();
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot start writing");
    }
    // The failure comes before any row, so it is reported at record index 1 and the reader ends
    // closed.
    EXPECT_EQ(errors_, (std::vector<std::string>{"On record index 1, cannot start writing"}));
    EXPECT_FALSE(Reader().IsOpen());
}

TEST_F(GridDataConverterTest, AfterWorkFailureIsReportedWithoutTheEndNotification) {
    Writer().FailAfterWork = true;
    int ends = 0;
    converter_.Status().OnEnd = [&] { ++ends; };
    // A failure after all ten rows is reported at index 11, and OnEnd is not raised.
    Run();
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(errors_, (std::vector<std::string>{"On record index 11, cannot finish writing"}));
}

TEST_F(GridDataConverterTest, OpenFailureClosesWhatWasOpened) {
    Table().FailOpen = true;
    session_->ConfigOne(0);
    EXPECT_THROW(converter_.Execute(), std::runtime_error);
    EXPECT_TRUE(Writer().Written.empty());
    // The reader is closed once even though its open failed, and nothing is written.
    EXPECT_EQ(Reader().CloseCount, 1);
}

TEST_F(GridDataConverterTest, BatchFailuresCountTheBatchRowsAndReplaceTheBadFile) {
    // Five rows go in batches of 2 and the batch holding row 3 is refused. Only row 3 counts as
    // failed and only it is in the bad file; rows 4 and 5 are written after it.
    Table().Rows.resize(5);
    Writer().BatchSize = 2;
    Writer().FailWrite = [](const std::vector<std::string>& record) { return record[0] == "3"; };
    std::vector<std::int64_t> progress;
    converter_.Status().OnProgress = [&] { progress.push_back(converter_.Status().ConvertedRows); };
    Run();
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"1", "2", "4", "5"}));
    EXPECT_EQ(Status().ErrorRows, 1);
    // The last progress comes after the final flush, without the row past the end.
    EXPECT_EQ(progress.back(), 4);
    EXPECT_EQ(Status().ConvertedRows, 4);
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_[0], "Batch failed: 1 rows\r\nbatch refused");
    EXPECT_EQ(ReadFileBytes(scratch_ / "t_bad.csv"), kBom + "\"3\",\"name3\"\r\n");
}

// The account of an item: rows read against rows the writer says were
// stored, rows in the bad-rows file and rows of unknown fate.
struct ReckoningCase {
    const char* name;
    int batchSize;
    // Writer hooks per record: refuse the write, store it without acknowledging it, or leave its
    // fate unknown.
    std::function<bool(const std::vector<std::string>&)> failWrite;
    std::function<bool(const std::vector<std::string>&)> unacknowledged;
    std::function<bool(const std::vector<std::string>&)> fateUnknown;
    std::int64_t acknowledged, rejected, unknown;
    // Balanced is false when any read row is in no count or of unknown fate, as in the last two
    // cases.
    bool balanced;
    const char* line;
};

// True when the record's first column equals the given id.
bool Id(const std::vector<std::string>& record, const char* id) { return record.at(0) == id; }

// In the fourth case, 9 acknowledged, 0 rejected and 0 unknown leave 1 of 10 rows unaccounted for,
// which the line reports. In the last, rows 5 and 6 fail inside a batch of 4 and count as unknown
// rather than rejected: 8 + 2 = 10, yet the account is not balanced.
const ReckoningCase kReckoningCases[] = {
    {"Clean", 0, nullptr, nullptr, nullptr, 10, 0, 0, true,
     "Reckoning T: read 10, acknowledged 10, rejected 0, unknown 0"},
    {"RefusedRowIsRejected", 0, [](auto& r) { return Id(r, "3"); }, nullptr, nullptr, 9, 1, 0,
     true, "Reckoning T: read 10, acknowledged 9, rejected 1, unknown 0"},
    {"RefusedRowOfABatchIsRejected", 4, [](auto& r) { return Id(r, "3"); }, nullptr, nullptr, 9,
     1, 0, true, "Reckoning T: read 10, acknowledged 9, rejected 1, unknown 0"},
    {"RowNeverConfirmedIsUnaccounted", 0, nullptr, [](auto& r) { return Id(r, "4"); }, nullptr, 9,
     0, 0, false, "Reckoning T: read 10, acknowledged 9, rejected 0, unknown 0: 1 row unaccounted for"},
    {"RowsOfUnknownFateAreNotRejected", 4,
     [](auto& r) { return Id(r, "5") || Id(r, "6"); }, nullptr,
     [](auto& r) { return Id(r, "5") || Id(r, "6"); }, 8, 0, 2, false,
     "Reckoning T: read 10, acknowledged 8, rejected 0, unknown 2"},
};

class ReckoningTest : public GridDataConverterTest,
                      public ::testing::WithParamInterface<ReckoningCase> {};

TEST_P(ReckoningTest, EveryRowReadIsAccountedFor) {
    const ReckoningCase& c = GetParam();
    // KeepsReckoning makes the writer report its own counts. Taken shows that the converter
    // recorded an account for the item.
    Writer().KeepsReckoning = true;
    Writer().BatchSize = c.batchSize;
    Writer().FailWrite = c.failWrite;
    Writer().Unacknowledged = c.unacknowledged;
    Writer().FateUnknown = c.fateUnknown;
    Run();
    const TRowReckoning& reckoning = Status().Reckoning;
    EXPECT_TRUE(reckoning.Taken);
    EXPECT_EQ(reckoning.Read, 10);
    EXPECT_EQ(reckoning.Acknowledged, c.acknowledged);
    EXPECT_EQ(reckoning.Rejected, c.rejected);
    EXPECT_EQ(reckoning.UnknownFate, c.unknown);
    EXPECT_EQ(reckoning.Balanced(), c.balanced);
    EXPECT_EQ(reckoning.Line("T"), c.line);
}

// Each instance is named after its case, so a failure names the case in the test name.
INSTANTIATE_TEST_SUITE_P(Cases, ReckoningTest, ::testing::ValuesIn(kReckoningCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer that keeps no count is taken at its word; a row whose value could
// not be read is in no count at all.
TEST_F(GridDataConverterTest, UnreadRowIsUnaccountedFor) {
    // The writer keeps no counts, and row 2 could not be read, so it falls in no count: 9
    // acknowledged of 10 read.
    Table().FailValue = [](std::int64_t record, int column) { return record == 2 && column == 1; };
    Run();
    EXPECT_EQ(Status().Reckoning.Line("T"),
              "Reckoning T: read 10, acknowledged 9, rejected 0, unknown 0: 1 row unaccounted for");
}

// A failure that ends the loop still leaves the account of the rows read so far.
TEST_F(GridDataConverterTest, LoopEndedByAFailureStillHasItsReckoning) {
    // The cursor sticks after record 4 and the exception ends the item, yet an account of the 4
    // rows read remains.
    Table().FailNext = [](std::int64_t record) { return record == 4; };
    Table().NextAdvancesOnFailure = false;
    session_->ConfigOne(0);
    EXPECT_THROW(converter_.Execute(), std::runtime_error);
    EXPECT_TRUE(Status().Reckoning.Taken);
    EXPECT_EQ(Status().Reckoning.Read, 4);
}

// An item that failed before its loop has no account to give.
TEST_F(GridDataConverterTest, ItemFailedBeforeItsLoopHasNoReckoning) {
    // A first clean run leaves an account; the failing rerun must drop it, and an account that was
    // never taken counts as balanced.
    Run();
    Writer().FailBeforeWork = true;
    session_->ConfigOne(0);
    EXPECT_THROW(converter_.Execute(), std::runtime_error);
    EXPECT_FALSE(Status().Reckoning.Taken);
    EXPECT_TRUE(Status().Reckoning.Balanced());
}

TEST_F(GridDataConverterTest, TooFewWriterFieldsFailTheColumnCheck) {
    // One writer field for two read columns fails the column check before any row is read, with a
    // message listing every count involved.
    MemoryDest(*session_).FieldNames = {"id"};
    session_->ConfigOne(0);
    try {
        converter_.Execute();
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            e.what(),
            "ReadColumnCount: 2 > WriteColumnCount: 1, SourceOptions.SelectedColumnCount: 2, "
            "SourceOptions.OriginColumnCount: 2. ");
    }
}

}  // namespace
}  // namespace quarlen
