/*
 * Tests the conversion outputers: elapsed-time formatting, progress step sizing, the log outputer,
 * the conversion status, the GUI progress monitor, reckoning lines and the batch outputers that
 * fill a progress view or a grid. Tests that hang on time derive from FakeClockTest, which swaps
 * the tick-count source for a field the test moves by hand, so elapsed, remaining and rate texts
 * come out exact. The view fakes below only record what they are given, so each assertion reads
 * back what the code under test wrote. An outputer is wired with SetStatus and then Attach before
 * the status fires Start, Error, Progress, StopMessage and Finish, and it reacts to those events
 * in that order.
 */
#include "convert/outputer.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "convert/batch_outputer.h"
#include "convert/convert_status.h"
#include "convert/progress_outputer.h"
#include "convert/tick_count.h"
#include "support/log_catcher.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::ScratchDir;

// A clock the test moves by hand.
class FakeClockTest : public ::testing::Test {
protected:
    // Every tick read during a test returns the current now_, which starts at 1000 rather than
    // zero, so a start tick of 0 would show up as a wrong elapsed time.
    void SetUp() override {
        SetTickCountSource([this] { return now_; });
    }
    // The installed lambda captures this, so it is handed back before the fixture is destroyed.
    void TearDown() override { SetTickCountSource(nullptr); }
    double now_ = 1000;
};

TEST(FormatElapsedTest, HoursMinutesSecondsAndMilliseconds) {
    struct Case {
        bool withMillis;
        double ms;
        const char* expected;
    };
    // 3723004 ms is 1 h 2 min 3 s 4 ms. With milliseconds, fractions are cut (1999.9 gives .999);
    // without them, seconds round to nearest (1499 gives 1, 1500 gives 2, 59600 carries into a
    // full minute). Negative input shows as zero, and hours are not capped at two digits
    // (360000000 ms is 100 h).
    const Case cases[] = {
        {true, 0, "00:00:00.000"},          {true, 3723004, "01:02:03.004"},
        {true, 1999.9, "00:00:01.999"},     {true, -5, "00:00:00.000"},
        {true, 360000000, "100:00:00.000"}, {false, 0, "00:00:00"},
        {false, 1499, "00:00:01"},          {false, 1500, "00:00:02"},
        {false, 59600, "00:01:00"},         {false, 3599500, "01:00:00"},
        {false, 3723004, "01:02:03"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatElapsed(c.withMillis, c.ms), c.expected) << c.ms;
}

TEST(ProgressStepTest, StepGrowsWithTheTotalUpToTheCeiling) {
    // Below 100 the step is 1, from 100 to 999 it is 10, and from 1000 to 10000 it is 100. Above
    // that it is the total over 100 rounded up (10001 gives 101, 25000 gives 250), capped at 1000.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {-1, 1},      {0, 1},        {99, 1},        {100, 10},    {150, 10},
        {999, 10},    {1000, 100},   {9999, 100},    {10000, 100}, {10001, 101},
        {25000, 250}, {99999, 1000}, {500000, 1000},
    };
    for (auto [total, step] : cases) EXPECT_EQ(ProgressStepFor(total), step) << total;
}

class LogConvertOutputerTest : public FakeClockTest {
protected:
    ScratchDir scratch_;
    TConvertStatus status_;
    // Members initialise in declaration order, so scratch_ exists before the log path is built
    // from it.
    TLogConvertOutputer outputer_{(scratch_ / "run.log").string()};
};

// The log gets the error text (read back with a bare newline), then the stop message, then both
// descriptions, then the summary. The 1500 ms moved on the clock show as 00:00:01.500, and
// ErrorRows of 2 adds the error note. FireProgress writes no entry.
TEST_F(LogConvertOutputerTest, ErrorsStopMessageDescriptionsAndSummaryInOrder) {
    outputer_.SetStatus(&status_);
    outputer_.Attach();
    status_.SourceDesc = "From Table: S.T";
    status_.DestDesc = "To Collection: c";
    status_.TotalRows = 10;
    status_.Start();
    status_.ErrorRows = 2;
    status_.ErrorMessage = "Read Data Error, at:  Row 3\r\nbroken";
    status_.FireError();
    status_.FireProgress();
    status_.StopMessage = "Maxinum error count (1) exceeded. ";
    status_.FireStopMessage();
    status_.ConvertedRows = 8;
    now_ += 1500;
    status_.Finish();
    EXPECT_EQ(test::RunLogEntries(scratch_ / "run.log"),
              (std::vector<std::string>{
                  "Read Data Error, at:  Row 3\nbroken", "Maxinum error count (1) exceeded. ",
                  "From Table: S.T", "To Collection: c",
                  "8 records    Elapsed: 00:00:01.500.  2 rows can not convert."}));
}

// With only a source description set, neither description is logged. 61001 ms gives 00:01:01.001,
// and zero error rows add no note.
TEST_F(LogConvertOutputerTest, SummaryAloneWithoutBothDescriptions) {
    outputer_.SetStatus(&status_);
    outputer_.Attach();
    status_.SourceDesc = "From Table: S.T";
    status_.Start();
    status_.ConvertedRows = 3;
    now_ += 61001;
    status_.Finish();
    EXPECT_EQ(test::RunLogEntries(scratch_ / "run.log"),
              (std::vector<std::string>{"3 records    Elapsed: 00:01:01.001"}));
}

TEST(OutputerTest, NoLogFileWritesNothing) {
    TLogConvertOutputer outputer;
    // A default-built outputer has no log path, so Output has nothing to write to.
    EXPECT_NO_THROW(outputer.Output("line"));
}

TEST(OutputerTest, UnwritableLogFileRaises) {
    TLogConvertOutputer outputer("/no-such-folder/run.log");
    // The folder does not exist, so the write fails and the failure surfaces as
    // std::runtime_error.
    EXPECT_THROW(outputer.Output("line"), std::runtime_error);
}

// Start calls OnStart once and zeroes both row counts and both messages. UpdateTotal replaces an
// open total (-1) with the rows read. CorrectTotal keeps the total while the rows read do not pass
// it, and once passed sets it to -1, where it stays.
TEST(ConvertStatusTest, StartResetsAndUpdateTotalFollowsCleanRuns) {
    TConvertStatus status;
    int starts = 0;
    status.OnStart = [&] { ++starts; };
    status.ConvertedRows = 5;
    status.ErrorRows = 2;
    status.ErrorMessage = "old";
    status.StopMessage = "old";
    status.Start();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(status.ConvertedRows, 0);
    EXPECT_EQ(status.ErrorRows, 0);
    EXPECT_TRUE(status.ErrorMessage.empty());
    EXPECT_TRUE(status.StopMessage.empty());
    // A loop that read to the end knows its total, whatever the count said.
    status.TotalRows = -1;
    status.UpdateTotal(7);
    EXPECT_EQ(status.TotalRows, 7);
    // A count lower than the rows read opens the total; a higher one stays
    // until the end.
    status.TotalRows = 10;
    status.CorrectTotal(10);
    EXPECT_EQ(status.TotalRows, 10);
    status.CorrectTotal(11);
    EXPECT_EQ(status.TotalRows, -1);
    status.CorrectTotal(12);
    EXPECT_EQ(status.TotalRows, -1);
    // With notifications cleared, the second Start no longer reaches OnStart, so the counter stays
    // at 1.
    status.ClearNotifications();
    status.Start();
    EXPECT_EQ(starts, 1);
}

// Views that remember what they show.
class TestBar : public IProgressBarView {
public:
    void SetMaximum(std::int64_t maximum) override { max = maximum; }
    std::int64_t Maximum() const override { return max; }
    void SetPosition(std::int64_t position) override { pos = position; }
    // Starting at 100 and -1 lets the tests see that Setup resets the position to 0.
    std::int64_t max = 100, pos = -1;
};

class TestLabel : public ILabelView {
public:
    void SetText(const std::string& value) override { text = value; }
    std::string Text() const override { return text; }
    void SetHint(const std::string& value) override { hint = value; }
    void SetShowHint(bool show) override { showHint = show; }
    void SetColor(TViewColor value) override { color = value; }
    // The text starts as "old" so that a clear to the empty string is visible.
    std::string text = "old", hint;
    bool showHint = false;
    TViewColor color = TViewColor::Default;
};

class TestMessages : public IMessageListView {
public:
    void AddLine(const std::string& line) override { lines.push_back(line); }
    void Clear() override { lines.clear(); }
    // The "old" line shows which calls clear the list: Start leaves it, Reset removes it.
    std::vector<std::string> lines{"old"};
};

class ProgressMonitorTest : public FakeClockTest {
protected:
    void SetUp() override {
        // The fake clock must be installed before SetStartTick, so elapsed time counts from 1000.
        FakeClockTest::SetUp();
        monitor_.Setup(&bar_, &status_, &percent_, &error_);
        monitor_.SetStartTick(now_);
    }
    TestBar bar_;
    TestLabel status_, percent_, error_;
    TGUIProgressMonitor monitor_;
};

TEST_F(ProgressMonitorTest, SetupResetsTheViews) {
    EXPECT_EQ(bar_.pos, 0);
    EXPECT_EQ(status_.text, "");
    EXPECT_EQ(percent_.text, "");
    EXPECT_EQ(error_.text, "");
    EXPECT_EQ(error_.color, TViewColor::Blue);
    EXPECT_TRUE(error_.showHint);
    EXPECT_TRUE(status_.showHint);
    EXPECT_EQ(monitor_.Unit(), "records");
}

// After 10 s, position 15 is not a multiple of step 10, so nothing is shown. At 50 of 200: 25 %, 5
// rows per second, and the 150 rows left at that rate take 30 s. SetFinalPosition keeps the bar at
// its maximum, but the percent is still worked from 300, giving 150 %.
TEST_F(ProgressMonitorTest, KnownTotalShowsPercentElapsedAndRemaining) {
    monitor_.SetTotal(200);
    monitor_.SetStep(10);
    EXPECT_EQ(bar_.max, 200);
    now_ += 10000;
    monitor_.UpdateProgress(15);  // not on a step
    EXPECT_EQ(status_.text, "");
    monitor_.UpdateProgress(50);
    EXPECT_EQ(bar_.pos, 50);
    EXPECT_EQ(percent_.text, "25 %");
    EXPECT_EQ(status_.text, "50 records / 200 records    Elapsed: 00:00:10    Remaining: 00:00:30    5 records/s");
    EXPECT_EQ(status_.hint, status_.text);
    monitor_.SetFinalPosition(300);  // past the maximum: the bar stops at it
    EXPECT_EQ(bar_.pos, 200);
    EXPECT_EQ(percent_.text, "150 %");
}

// With an open total, the bar maximum is kept one past the position (5 gives 6) and the percent
// stays blank. The text shows "> 5", and 5 rows in 2 s show as 3 records/s. SetFinalPosition sets
// both maximum and position to the final count.
TEST_F(ProgressMonitorTest, OpenTotalKeepsTheBarAheadOfThePosition) {
    monitor_.SetTotal(-1);
    EXPECT_TRUE(monitor_.IsOpenTotal());
    EXPECT_EQ(bar_.max, 0);
    now_ += 2000;
    monitor_.UpdateProgress(5);
    EXPECT_EQ(bar_.max, 6);
    EXPECT_EQ(bar_.pos, 5);
    EXPECT_EQ(percent_.text, "");
    EXPECT_EQ(status_.text, "5 records / > 5 records    Elapsed: 00:00:02    Remaining: 00:00:00    3 records/s");
    monitor_.SetFinalPosition(7);
    EXPECT_EQ(bar_.max, 7);
    EXPECT_EQ(bar_.pos, 7);
}

TEST_F(ProgressMonitorTest, StatusAndErrorTexts) {
    monitor_.SetStatusText("done");
    // Appended status text joins the current text after four spaces.
    monitor_.AppendStatus("Total Records: 5");
    EXPECT_EQ(status_.text, "done    Total Records: 5");
    monitor_.SetErrorText("bad");
    EXPECT_EQ(error_.text, "bad");
    EXPECT_EQ(error_.hint, "bad");
    // A step of 0 is raised to 1.
    monitor_.SetStep(0);
    EXPECT_EQ(monitor_.Step(), 1);
    monitor_.Reset();
    EXPECT_EQ(status_.text, "");
    EXPECT_EQ(error_.text, "");
}

class ProgressConvertOutputerTest : public FakeClockTest {
protected:
    void SetUp() override {
        FakeClockTest::SetUp();
        // The views are wired first, then the status, and Attach comes last so that Start reaches
        // the monitor.
        outputer_.Setup(&bar_, &status_, &messages_, &percent_, &error_);
        outputer_.SetStatus(&convertStatus_);
        outputer_.Attach();
    }
    TestBar bar_;
    TestLabel status_, percent_, error_;
    TestMessages messages_;
    TConvertStatus convertStatus_;
    TProgressConvertOutputer outputer_;
};

// Start picks step 250 for 25000 rows. At zero elapsed the line has no rate part. After 250 rows
// in 1 s, the bar is at 250, which is 1 % of 25000.
TEST_F(ProgressConvertOutputerTest, StartChoosesTheStepFromTheTotal) {
    convertStatus_.TotalRows = 25000;
    convertStatus_.Start();
    EXPECT_EQ(outputer_.Monitor().Step(), 250);
    EXPECT_EQ(bar_.max, 25000);
    EXPECT_EQ(status_.text,
              "0 records / 25000 records    Elapsed: 00:00:00    Remaining: 00:00:00");
    convertStatus_.ConvertedRows = 250;
    now_ += 1000;
    convertStatus_.FireProgress();
    EXPECT_EQ(bar_.pos, 250);
    EXPECT_EQ(percent_.text, "1 %");
}

// The error message enters the list as given, carriage return included, before the end line. The
// end line joins the summary, both descriptions and the error note. The error label prefixes the
// stop message, and the bar lands on the 8 converted rows, which is 80 % of 10.
TEST_F(ProgressConvertOutputerTest, EndLineGoesToStatusAndMessagesWithTheErrorNote) {
    convertStatus_.TotalRows = 10;
    convertStatus_.SourceDesc = "From Table: S.T";
    convertStatus_.DestDesc = "To Collection: c";
    convertStatus_.Start();
    convertStatus_.ErrorMessage = "Write Data Error, at:  Row 2\r\nduplicate";
    convertStatus_.FireError();
    convertStatus_.StopMessage = "Maxinum error count (1) exceeded. ";
    convertStatus_.FireStopMessage();
    convertStatus_.ConvertedRows = 8;
    convertStatus_.ErrorRows = 2;
    now_ += 1500;
    convertStatus_.Finish();
    const std::string line =
        "8 records,    Elapsed: 00:00:01.500.    From Table: S.T,    To Collection: c.    2 rows "
        "can not convert.";
    EXPECT_EQ(messages_.lines,
              (std::vector<std::string>{"old", "Write Data Error, at:  Row 2\r\nduplicate", line}));
    EXPECT_EQ(status_.text, line);
    EXPECT_EQ(error_.text, "Error, please see log.    Maxinum error count (1) exceeded. ");
    EXPECT_EQ(bar_.pos, 8);
    EXPECT_EQ(percent_.text, "80 %");
}

// Without descriptions the end line keeps its trailing separator, and the unmoved clock gives
// .000. With no errors the error label stays empty. Reset empties the message list, "old" line
// included.
TEST_F(ProgressConvertOutputerTest, CleanEndLeavesTheErrorLabelAlone) {
    convertStatus_.TotalRows = 3;
    convertStatus_.Start();
    convertStatus_.ConvertedRows = 3;
    convertStatus_.Finish();
    EXPECT_EQ(status_.text, "3 records,    Elapsed: 00:00:00.000.    ");
    EXPECT_EQ(error_.text, "");
    outputer_.Reset();
    EXPECT_TRUE(messages_.lines.empty());
    EXPECT_EQ(status_.text, "");
}

// The row loop opens a total that turned out too low: the bar follows.
TEST_F(ProgressConvertOutputerTest, TotalOpenedMidRunReachesTheBar) {
    convertStatus_.TotalRows = 4;
    convertStatus_.Start();
    EXPECT_FALSE(outputer_.Monitor().IsOpenTotal());
    convertStatus_.ConvertedRows = 5;
    // Five rows read against a total of 4 open the total, and the next FireProgress passes that on
    // to the monitor.
    convertStatus_.CorrectTotal(5);
    convertStatus_.FireProgress();
    EXPECT_TRUE(outputer_.Monitor().IsOpenTotal());
    EXPECT_EQ(bar_.pos, 5);
    EXPECT_GT(bar_.max, 5);
}

// Every reckoning goes to the message list; one that does not balance also
// to the error label.
TEST_F(ProgressConvertOutputerTest, ReckoningThatDoesNotBalanceIsShownAsAnError) {
    // The balanced reckoning goes only to the message list, so the error label stays empty.
    outputer_.OutputReckoning("Reckoning T: read 3, acknowledged 3, rejected 0, unknown 0", true);
    EXPECT_EQ(error_.text, "");
    const std::string unbalanced =
        "Reckoning T: read 3, acknowledged 2, rejected 0, unknown 0: 1 row unaccounted for";
    outputer_.OutputReckoning(unbalanced, false);
    EXPECT_EQ(error_.text, unbalanced);
    EXPECT_EQ(messages_.lines,
              (std::vector<std::string>{
                  "old", "Reckoning T: read 3, acknowledged 3, rejected 0, unknown 0", unbalanced}));
}

TEST(RowReckoningTest, LineSaysByHowMuchItDoesNotBalance) {
    struct Case {
        TRowReckoning reckoning;
        bool balanced;
        const char* line;
    };
    // The fields are a flag for whether the loop ran, then read, acknowledged, rejected and
    // unknown counts. Reading 14 with 11 + 1 accounted leaves 2 short. Any unknown rows make the
    // line unbalanced even when the sum matches, and add no suffix. Reading 2 with 3 accounted
    // gives "1 row more than read", with the singular noun.
    const Case cases[] = {
        {{true, 14, 13, 1, 0}, true, "Reckoning EMP: read 14, acknowledged 13, rejected 1, unknown 0"},
        {{true, 14, 11, 1, 0}, false,
         "Reckoning EMP: read 14, acknowledged 11, rejected 1, unknown 0: 2 rows unaccounted for"},
        {{true, 14, 10, 1, 3}, false, "Reckoning EMP: read 14, acknowledged 10, rejected 1, unknown 3"},
        {{true, 2, 2, 1, 0}, false,
         "Reckoning EMP: read 2, acknowledged 2, rejected 1, unknown 0: 1 row more than read"},
        // An item whose loop never ran has nothing to account for.
        {{false, 0, 0, 0, 0}, true, "Reckoning EMP: read 0, acknowledged 0, rejected 0, unknown 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reckoning.Line("EMP"), c.line);
        EXPECT_EQ(c.reckoning.Balanced(), c.balanced) << c.line;
    }
}

// Of three items, T2 failed, so two are done, which is 50 % of four. SetTotal appends the record
// total to the status. For 2500 items the batch step is 25, unlike ProgressStepFor(2500), which
// gives 100.
TEST_F(FakeClockTest, ProgressBatchOutputerCountsItemsThatDidNotFail) {
    TestBar bar;
    TestLabel status, percent, error;
    TProgressBatchOutputer outputer;
    outputer.Setup(&bar, &status, "tables", &percent, &error);
    outputer.Start();
    outputer.SetItemCount(4);
    EXPECT_EQ(bar.max, 4);
    const std::tuple<const char*, const char*, const char*> items[] = {
        {"T1", "Success", "c"}, {"T2", "Failed", "c"}, {"T3", "Partly", "c"}};
    for (auto [source, result, dest] : items) {
        outputer.SetSourceName(source);
        outputer.SetResult(result);
        if (std::string(result) != "Failed") outputer.SetConverted(5);
        outputer.SetDestName(dest);
    }
    EXPECT_EQ(outputer.DoneCount(), 2);
    EXPECT_EQ(bar.pos, 2);
    EXPECT_EQ(percent.text, "50 %");
    EXPECT_EQ(status.text.substr(0, 23), "2 tables / 4 tables    ");
    outputer.SetTotal(10);
    EXPECT_NE(status.text.find("    Total Records: 10"), std::string::npos);
    outputer.ShowMessage("look");
    EXPECT_EQ(error.text, "look");
    outputer.SetItemCount(2500);
    EXPECT_EQ(outputer.Monitor().Step(), 25);
}

// A grid of named rows with the four columns, the destination as a choice column.
class TestGrid : public IBatchGridView {
public:
    explicit TestGrid(std::vector<std::string> sources) {
        // Each row starts with placeholder cells so that Start clearing them is visible.
        for (auto& source : sources) cells.push_back({source, "r", "n", ""});
    }
    int RowCount() const override { return static_cast<int>(cells.size()); }
    // The column index is the enum value, so the grid columns follow enum order, and column 3 is
    // the destination choice column.
    int ColumnOf(TBatchGridColumn column) const override { return static_cast<int>(column); }
    std::string CellText(int row, int column) const override { return cells[row][column]; }
    void SetCellText(int row, int column, const std::string& text) override {
        cells[row][column] = text;
    }
    bool IsChoiceColumn(int column) const override { return column == 3; }
    std::vector<std::string> Choices(int) const override { return choices; }
    void AddChoice(int, const std::string& choice) override { choices.push_back(choice); }
    // The rules are kept per column so the test can call the rule that SetGrid installed.
    void SetColorRule(int column, TColorRule rule) override { rules[column] = std::move(rule); }

    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> choices{"existing"};
    std::map<int, TColorRule> rules;
};

// Start blanks the result, count and destination cells but keeps the source names. An exact name
// beats an earlier row that matches only without regard to case. A failed item with no
// SetConverted call leaves the count cell empty. An unseen destination is added to the choices
// once, and an existing one is not added again. An unknown source sets the row to -1, and later
// writes go nowhere.
TEST(GridBatchOutputerTest, ResultsGoToTheRowOfTheSource) {
    TestGrid grid({"abc", "ABC", "Other"});
    TGridBatchOutputer outputer;
    outputer.SetGrid(&grid);
    outputer.Start();
    EXPECT_EQ(grid.cells[0], (std::vector<std::string>{"abc", "", "", ""}));
    outputer.SetSourceName("ABC");  // the exact match wins over the first row
    EXPECT_EQ(outputer.CurrentRow(), 1);
    outputer.SetResult("Success");
    outputer.SetConverted(42);
    outputer.SetDestName("existing");
    outputer.SetSourceName("other");  // without an exact match, any letter case
    EXPECT_EQ(outputer.CurrentRow(), 2);
    outputer.SetResult("Failed");
    outputer.SetDestName("newone");
    EXPECT_EQ(grid.cells[1], (std::vector<std::string>{"ABC", "Success", "42", "existing"}));
    EXPECT_EQ(grid.cells[2], (std::vector<std::string>{"Other", "Failed", "", "newone"}));
    EXPECT_EQ(grid.choices, (std::vector<std::string>{"existing", "newone"}));
    outputer.SetSourceName("missing");
    EXPECT_EQ(outputer.CurrentRow(), -1);
    outputer.SetResult("Success");  // nowhere to write: nothing changes
    EXPECT_EQ(grid.cells[0][1], "");
}

TEST(GridBatchOutputerTest, ResultCellsAreColouredByResult) {
    TestGrid grid({"a"});
    TGridBatchOutputer outputer;
    outputer.SetGrid(&grid);
    // SetGrid installs the colour rule on the result column, index 1.
    ASSERT_EQ(grid.rules.count(1), 1u);
    const auto& rule = grid.rules[1];
    EXPECT_EQ(rule("Failed"), TViewColor::Red);
    EXPECT_EQ(rule("Partly"), TViewColor::Purple);
    EXPECT_EQ(rule("Success"), TViewColor::Green);
    EXPECT_EQ(rule("Converting"), TViewColor::Olive);
}

}  // namespace
}  // namespace quarlen
