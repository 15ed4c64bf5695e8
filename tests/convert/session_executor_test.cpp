/*
 * Tests TConvertSessionExecutor against in-memory tables, a memory destination and a real run-log
 * file. The fixture builds numbered tables with AddTable and a session with NewSession, which also
 * hands the session and the log outputer to the executor. Tests then adjust the memory writer's
 * hooks, call Execute and read the log back as lines. Some tests also check the batch outputer's
 * call sequence, bad files, the writer's BeforeWork/AfterWork calls, Stop, a lost destination and
 * the session dump.
 */
#include "convert/session_executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/log.h"
#include "base/run_settings.h"
#include "convert/batch_outputer.h"
#include "convert/export_settings.h"
#include "convert/outputer.h"
#include "convert/pending_events.h"
#include "platform/folders.h"
#include "session/convert_session.h"
#include "support/log_catcher.h"
#include "support/memory_session.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::LogCatcher;
using test::MemoryDest;
using test::ReadFileBytes;
using test::ScratchDir;
using test::TMemoryCatalogue;
using test::TMemoryDataReader;

// Remembers every call of the executor, in order.
class RecordingBatchOutputer : public TBatchOutputer {
public:
    // Each override appends a tagged string, so one vector comparison checks both which calls came
    // and their order, e.g. "Items 2" before "Source A".
    void SetSourceName(const std::string& name) override { calls.push_back("Source " + name); }
    void SetResult(const std::string& result) override { calls.push_back("Result " + result); }
    void SetConverted(std::int64_t n) override {
        calls.push_back("Converted " + std::to_string(n));
    }
    void SetDestName(const std::string& name) override { calls.push_back("Dest " + name); }
    void Start() override { calls.push_back("Start"); }
    void SetItemCount(int n) override { calls.push_back("Items " + std::to_string(n)); }
    void SetTotal(std::int64_t n) override { calls.push_back("Total " + std::to_string(n)); }
    void ShowMessage(const std::string& text) override { calls.push_back("Message " + text); }
    // Holds one entry per call in arrival order; repeated calls are kept, so counts such as
    // PartlyItems' "Result Partly" stay exact.
    std::vector<std::string> calls;
};

// Every test sets up tables, then a session, then writer hooks, and only then runs Execute.
class SessionExecutorTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before and destroyed after every other member of the
    // fixture.
    test::ScopedRunState runState_;

    TMemoryDataReader& AddTable(const std::string& name, int rows) {
        // The rows look like {"7", "name7"}: OneItemRunLog's write error for record 7 prints the
        // values 7 and name7.
        return TMemoryCatalogue::AddNumberedTable(name, rows, scratch_.Path());
    }
    // A session of the kind; many-table kinds walk the tables given.
    void NewSession(const std::string& kind, const std::vector<std::string>& tables) {
        // Kinds starting with "TableSet" read their table list from the catalogue and get an empty
        // source name; other kinds take tables.at(0), which throws on an empty list.
        if (kind.find("TableSet") == 0) TMemoryCatalogue::SetTables() = tables;
        session_ =
            test::NewMemorySession(factory_, kind, kind.find("TableSet") == 0 ? "" : tables.at(0));
        // Two destination fields, matching the two columns of every numbered table.
        MemoryDest(*session_).FieldNames = {"ID", "NAME"};
        // The executor receives raw pointers to the fixture's session and outputer, so both must
        // stay alive until Execute has returned.
        executor_.SetSession(session_.get());
        executor_.SetOutputer(&outputer_);
    }
    std::string BadFile(const std::string& table) {
        // This is the path the log's "Please see the Bad File" line must name.
        return (scratch_ / (table + "_bad.csv")).string();
    }
    std::vector<std::string> Log() { return test::RunLogEntries(logFile_); }
    bool LogHolds(const std::string& line) {
        std::vector<std::string> log = Log();
        bool holds = std::find(log.begin(), log.end(), line) != log.end();
        // The EXPECT prints the whole log on a miss, so a failing LogHolds shows what was written
        // instead.
        EXPECT_TRUE(holds) << testing::PrintToString(log);
        return holds;
    }
    // Runs the session; the number of items whose result is "Partly".
    int PartlyItems() {
        RecordingBatchOutputer batch;
        // The recorder lives only in this call, so it is detached before returning to keep the
        // executor from holding a dangling pointer.
        executor_.SetBatchOutputer(&batch);
        EXPECT_TRUE(executor_.Execute());
        executor_.SetBatchOutputer(nullptr);
        // Counts only exact "Result Partly" entries, one per item the executor judged Partly.
        return static_cast<int>(std::count(batch.calls.begin(), batch.calls.end(), "Result Partly"));
    }

    ScratchDir scratch_;
    // Built from scratch_, so scratch_ must stay declared above it; members initialise in
    // declaration order.
    std::string logFile_ = (scratch_ / "run.log").string();
    test::TMemorySessionObjectFactory factory_;
    std::unique_ptr<TConvertSession> session_;
    TConvertSessionExecutor executor_;
    // Declared after logFile_ for the same reason: it opens the path built there.
    TLogConvertOutputer outputer_{logFile_};
};

// The trace is 10 rows, with row 3 unreadable and row 7 rejected, so 8 are converted and 2 "can
// not convert". The reckoning gives 10 - 8 acknowledged - 1 rejected - 0 unknown = 1 unaccounted
// row, the unreadable one.
TEST_F(SessionExecutorTest, OneItemRunLog) {
    TMemoryDataReader& table = AddTable("T", 10);
    // The read fails only on column 0 of record 3, which is enough to fail that whole row.
    table.FailValue = [](std::int64_t record, int column) { return record == 3 && column == 0; };
    NewSession("TableToMongoCollection", {"T"});
    MemoryDest(*session_).MemoryWriter().FailWrite = [](const auto& record) {
        return record[0] == "7";
    };
    EXPECT_TRUE(executor_.Execute());
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Start Convert",
                         "Read Data Error, at:  Row 3\ncannot read column 0 of record 3",
                         "Write Data Error, at:  Row 7\nCol: 0  Value: 7  Length: 1\n"
                         "Col: 1  Value: name7  Length: 5\n\ncannot write record 7",
                         "On record index 11, Please see the Bad File: " + BadFile("T") + ".",
                         "From Memory: rows",
                         "To Memory: records",
                         "8 records    Elapsed: 00:00:00.000.  2 rows can not convert.",
                         "Reckoning T: read 10, acknowledged 8, rejected 1, unknown 0: "
                         "1 row unaccounted for",
                         "Total Convert Records: 8",
                         "End Convert",
                     }));
    // The total is 10 read minus the unreadable row and the rejected row.
    EXPECT_EQ(executor_.TotalConverted(), 8);
    // The notifications reach the outputer only during the run.
    EXPECT_FALSE(executor_.Converter().Status().OnEnd);
}

// A is clean with 3 rows, B's row 2 is rejected and C cannot open. The totals are 3 + 1 + 0 = 4
// records. B (partly) and C (failed) are both listed under "Failed (partly)", and all three count
// as converted tables.
TEST_F(SessionExecutorTest, ThreeItemRunLogWithAPartlyAndAFailedItem) {
    AddTable("A", 3);
    AddTable("B", 2).Rows[1] = {"2", "bad"};
    AddTable("C", 4).FailOpen = true;
    NewSession("TableSetToMongoCollection", {"A", "B", "C"});
    MemoryDest(*session_).MemoryWriter().FailWrite = [](const auto& record) {
        return record[1] == "bad";
    };
    EXPECT_TRUE(executor_.Execute());
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Start Convert",
                         "From Memory: rows",
                         "To Memory: records",
                         "3 records    Elapsed: 00:00:00.000",
                         "Reckoning A: read 3, acknowledged 3, rejected 0, unknown 0",
                         "Write Data Error, at:  Row 2\nCol: 0  Value: 2  Length: 1\n"
                         "Col: 1  Value: bad  Length: 3\n\ncannot write record 2",
                         "On record index 3, Please see the Bad File: " + BadFile("B") + ".",
                         "From Memory: rows",
                         "To Memory: records",
                         "1 records    Elapsed: 00:00:00.000.  1 rows can not convert.",
                         "Reckoning B: read 2, acknowledged 1, rejected 1, unknown 0",
                         "Convert Failed",
                         "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
                         "cannot open the rows",
                         "Total Convert Records: 4",
                         "End Convert",
                         "Total 3 tables",
                         "Converted 3 tables",
                         "Succeeded 1 tables",
                         "Failed (partly) 2 tables",
                         "Failed (partly) tables:",
                         "DB: memory, Table: MEM.B",
                         "DB: memory, Table: MEM.C",
                     }));
    // A bad file appears only for an item that had a failed row.
    EXPECT_FALSE(std::filesystem::exists(BadFile("A")));
    EXPECT_TRUE(std::filesystem::exists(BadFile("B")));
}

// Three tables of two rows give 6 records, and every item succeeds.
TEST_F(SessionExecutorTest, ThreeCleanItemsSummary) {
    for (const char* name : {"A", "B", "C"}) AddTable(name, 2);
    NewSession("TableSetToMongoCollection", {"A", "B", "C"});
    EXPECT_TRUE(executor_.Execute());
    std::vector<std::string> log = Log();
    // Guards the log.end() - 6 arithmetic below against a short log.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end()),
              (std::vector<std::string>{"Total Convert Records: 6", "End Convert", "Total 3 tables",
                                        "Converted 3 tables", "Succeeded 3 tables",
                                        "Failed (partly) 0 tables"}));
}

TEST_F(SessionExecutorTest, ManyToOneStartsTheWriterOnceAndEndsItOnce) {
    std::vector<std::string> calls;
    // Readers and writer share one vector, so their calls form a single interleaved timeline.
    for (const char* name : {"A", "B", "C"}) AddTable(name, 2).Calls = &calls;
    NewSession("TableSetToMongoCollection", {"A", "B", "C"});
    auto& writer = MemoryDest(*session_).MemoryWriter();
    writer.Calls = &calls;
    EXPECT_TRUE(executor_.Execute());
    EXPECT_EQ(writer.BeforeWorkCount, 1);
    EXPECT_EQ(writer.AfterWorkCount, 1);
    EXPECT_EQ(writer.Written.size(), 6u);
    // BeforeWork before the first table opens for the run, AfterWork after the last table's rows.
    std::vector<std::string> runCalls;
    for (const auto& call : calls)
        if (call == "Open" || call == "BeforeWork" || call == "AfterWork") runCalls.push_back(call);
    // In a many-to-one run the writer is set up once after A opens and finished once after C, not
    // once per table.
    EXPECT_EQ(runCalls,
              (std::vector<std::string>{"Open", "BeforeWork", "Open", "Open", "AfterWork"}));
}

TEST_F(SessionExecutorTest, StopEndsTheItemAndSkipsTheRest) {
    for (const char* name : {"A", "B", "C"}) AddTable(name, 5);
    NewSession("TableSetToMongoCollection", {"A", "B", "C"});
    int records = 0;
    // The handler counts its calls and asks for a stop on the second one; the executor keeps
    // running until it reaches that check.
    SetPendingEventsHandler([&] {
        if (++records == 2) executor_.Stop();
    });
    EXPECT_TRUE(executor_.Execute());
    // The stop flag no longer reads as set once Execute has returned.
    EXPECT_FALSE(executor_.Stopped());
    // Only two rows were written, so the stop took effect before A's third row was written.
    EXPECT_EQ(MemoryDest(*session_).MemoryWriter().Written.size(), 2u);
    // A stopped item counts as converted but "Failed (partly)" even though its own reckoning
    // balances; B and C are never started.
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Start Convert",
                         "Stopped",
                         "From Memory: rows",
                         "To Memory: records",
                         "2 records    Elapsed: 00:00:00.000",
                         "Reckoning A: read 2, acknowledged 2, rejected 0, unknown 0",
                         "Total Convert Records: 2",
                         "End Convert",
                         "Total 3 tables",
                         "Converted 1 tables",
                         "Succeeded 0 tables",
                         "Failed (partly) 1 tables",
                         "Failed (partly) tables:",
                         "DB: memory, Table: MEM.A",
                     }));
}

// Without a destination the items left would fail row by row: the run ends
// with the lost item, and its reason is in the run log.
TEST_F(SessionExecutorTest, ALostDestinationEndsTheRun) {
    // With 5 rows per table, A writes 5 and B writes 1; the 7th write, B's record 2, loses the
    // destination. That leaves 6 rows, 2 converted tables, and C never runs.
    for (const char* name : {"A", "B", "C"}) AddTable(name, 5);
    NewSession("TableSetToMongoCollection", {"A", "B", "C"});
    int writes = 0;
    MemoryDest(*session_).MemoryWriter().LoseDestination = [&](const auto&) {
        return ++writes == 7;
    };
    EXPECT_TRUE(executor_.Execute());
    EXPECT_EQ(MemoryDest(*session_).MemoryWriter().Written.size(), 6u);
    std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "destination lost at record 2"), log.end())
        << ::testing::PrintToString(log);
    EXPECT_NE(std::find(log.begin(), log.end(), "Converted 2 tables"), log.end())
        << ::testing::PrintToString(log);
    EXPECT_NE(std::find(log.begin(), log.end(), "Failed (partly) 1 tables"), log.end())
        << ::testing::PrintToString(log);
}

// MISSING fails in ConfigOne(0). The run goes on to A, which converts its one row, and the log
// ends by naming the failed item's index.
TEST_F(SessionExecutorTest, ItemThatCannotBeConfiguredFailsAndTheNextOneRuns) {
    AddTable("A", 1);
    NewSession("TableSetToMongoCollection", {"MISSING", "A"});
    LogCatcher errors(TLogLevel::Error);
    EXPECT_TRUE(executor_.Execute());
    std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 4u);
    // log.begin() + 1 skips "Start Convert"; the failure block must come right after it.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 4),
              (std::vector<std::string>{
                  "Convert Failed",
                  "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(0) Exception",
                  "ORA-00942: table or view does not exist"}));
    EXPECT_EQ(log.back(), "Item on index: 0");
    EXPECT_EQ(executor_.TotalConverted(), 1);
    // Besides the run log, exactly one error-level line goes to the program log.
    EXPECT_EQ(
        errors.Lines(),
        (std::vector<std::string>{
            "[error]\tIn ConvertSession.ConfigOne(0), ORA-00942: table or view does not exist"}));
}

// With this open-failure message text, the log gets an extra hint line to close the data file.
TEST_F(SessionExecutorTest, SharingViolationAddsTheCloseFileHint) {
    TMemoryDataReader& table = AddTable("T", 1);
    table.FailOpen = true;
    table.FailOpenMessage = "I/O error 32 ";
    NewSession("TableToMongoCollection", {"T"});
    EXPECT_TRUE(executor_.Execute());
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Start Convert",
                         "Convert Failed",
                         "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
                         "I/O error 32 ",
                         "Please close data file if it is opened in other application.",
                         "Total Convert Records: 0",
                         "End Convert",
                     }));
}

// Each item reports Source, Result, and Dest last. "Converted" appears only for A, which opened; B
// failed to open. "Total" is the run's converted rows, here A's 2.
TEST_F(SessionExecutorTest, BatchOutputerFollowsTheItems) {
    AddTable("A", 2);
    AddTable("B", 3).FailOpen = true;
    NewSession("TableSetToMongoCollection", {"A", "B"});
    RecordingBatchOutputer batch;
    executor_.SetBatchOutputer(&batch);
    EXPECT_TRUE(executor_.Execute());
    EXPECT_EQ(batch.calls,
              (std::vector<std::string>{"Start", "Items 2", "Source A", "Result Success",
                                        "Converted 2", "Dest target", "Source B", "Result Failed",
                                        "Dest target", "Total 2"}));
}

// A writer that confirms fewer rows than it took, without any failed row:
// the reckoning says by how much, and the item is "Partly", not "Success".
// The writer of a many-to-one run counts from its first table on; each
// table's account holds its own rows only.
TEST_F(SessionExecutorTest, ReckoningThatDoesNotBalanceMakesTheItemPartly) {
    // With A's 4 rows, "2" is unacknowledged and row 3 is of unknown fate, giving 4 - 2 - 0 - 1 =
    // 1 unaccounted. B's 3 rows give 3 - 1 - 0 - 1 = 1 the same way. Both items are therefore
    // Partly.
    AddTable("A", 4);
    AddTable("B", 3);
    NewSession("TableSetToMongoCollection", {"A", "B"});
    auto& writer = MemoryDest(*session_).MemoryWriter();
    writer.KeepsReckoning = true;
    writer.Unacknowledged = [](const auto& record) { return record[0] == "2"; };
    writer.FailWrite = [](const auto& record) { return record[1] == "name3"; };
    // The same predicate marks row 3 both as failed and as of unknown fate, so it counts as
    // unknown, not rejected.
    writer.FateUnknown = writer.FailWrite;
    EXPECT_EQ(PartlyItems(), 2);
    EXPECT_TRUE(LogHolds(
        "Reckoning A: read 4, acknowledged 2, rejected 0, unknown 1: 1 row unaccounted for"));
    EXPECT_TRUE(LogHolds(
        "Reckoning B: read 3, acknowledged 1, rejected 0, unknown 1: 1 row unaccounted for"));
}

// Rows of unknown fate make an item "Partly" though its counts add up.
TEST_F(SessionExecutorTest, UnknownFateAloneMakesTheItemPartly) {
    // 3 rows in batches of 2, with row 3 of unknown fate, give 2 + 0 + 1 = 3. The counts balance,
    // yet the item is still Partly.
    AddTable("T", 3);
    NewSession("TableToMongoCollection", {"T"});
    auto& writer = MemoryDest(*session_).MemoryWriter();
    writer.KeepsReckoning = true;
    writer.BatchSize = 2;
    writer.FailWrite = [](const auto& record) { return record[0] == "3"; };
    writer.FateUnknown = writer.FailWrite;
    EXPECT_EQ(PartlyItems(), 1);
    EXPECT_TRUE(LogHolds("Reckoning T: read 3, acknowledged 2, rejected 0, unknown 1"));
}

TEST_F(SessionExecutorTest, RunLogThatCannotBeWrittenFailsTheRun) {
    AddTable("T", 1);
    NewSession("TableToMongoCollection", {"T"});
    // The folder does not exist, so the first write to the run log cannot succeed.
    TLogConvertOutputer broken((scratch_ / "no-such-folder" / "run.log").string());
    executor_.SetOutputer(&broken);
    LogCatcher errors(TLogLevel::Error);
    EXPECT_FALSE(executor_.Execute());
    ASSERT_EQ(errors.Lines().size(), 1u);
    // rfind with position 0 checks only for the prefix, since the rest of the message carries the
    // path.
    EXPECT_EQ(errors.Lines()[0].rfind(
                  "[error]\tIn TConvertSessionExecutor.Execute, Cannot write file", 0),
              0u);
}

TEST_F(SessionExecutorTest, GuiRunDumpsTheSessionAsATemplate) {
    // The old value is saved so it can be restored, and the dump goes under the scratch folder.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string oldConfig = old ? old : "";
    setenv("XDG_CONFIG_HOME", (scratch_ / "config").c_str(), 1);
    AddTable("T", 1);
    NewSession("TableToMongoCollection", {"T"});
    session_->MiscOptions().ErrorsToAllow = 7;
    // In GUI mode the finished run writes the session as a template under the config folder.
    SetGUIMode(true);
    EXPECT_TRUE(executor_.Execute());
    std::filesystem::path dump = scratch_ / "config" / "Quarlen" / "recent.uld";
    std::string text = ReadFileBytes(dump);
    EXPECT_NE(text.find("[Convert]"), std::string::npos);
    EXPECT_NE(text.find("ConvertType=TableToMongoCollection"), std::string::npos);
    if (old)
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// The same setup without SetGUIMode(true) must leave no recent.uld behind.
TEST_F(SessionExecutorTest, CommandLineRunDumpsNothing) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string oldConfig = old ? old : "";
    setenv("XDG_CONFIG_HOME", (scratch_ / "config").c_str(), 1);
    AddTable("T", 1);
    NewSession("TableToMongoCollection", {"T"});
    EXPECT_TRUE(executor_.Execute());
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "config" / "Quarlen" / "recent.uld"));
    if (old)
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SessionExecutorTest, EmptySourceSkippedAsSuccess) {
    AddTable("A", 3);
    AddTable("B", 0);
    // With this setting an empty source is skipped, not exported; it is switched back off right
    // after Execute.
    TDBExportSettings::SetNotCreateEmptyExportFile(true);
    NewSession("TableSetToMongoCollection", {"A", "B"});
    RecordingBatchOutputer batch;
    executor_.SetBatchOutputer(&batch);
    EXPECT_TRUE(executor_.Execute());
    TDBExportSettings::SetNotCreateEmptyExportFile(false);
    // begin() + 6 skips Start, Items and A's four calls. Empty B still reports Success with 0
    // converted, and the total stays at A's 3 rows.
    EXPECT_EQ(std::vector<std::string>(batch.calls.begin() + 6, batch.calls.end()),
              (std::vector<std::string>{"Source B", "Result Success", "Converted 0", "Dest target",
                                        "Total 3"}));
    std::vector<std::string> log = Log();
    EXPECT_EQ(log.back(), "Failed (partly) 0 tables");
}

}  // namespace
}  // namespace quarlen
