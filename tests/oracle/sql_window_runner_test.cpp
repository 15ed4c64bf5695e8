// What the SQL window runs, over the test OCI library: which texts go to
// the query, when the record count is left out, the second open after
// "Invalid expression", and the affected totals reported every thousand rows.
#include "oracle/sql_window_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/oracle_source_fixture.h"

namespace quarlen {
namespace {

TEST(SqlWindowRunner, ChoosesTheQueryForOneSelectOrPragma) {
    struct Case {
        const char* text;
        bool query;
    };
    const Case cases[] = {
        {"select 1 from dual", true},
        {"  \n SELECT 1 from dual;  ", true},
        {"pragma table_info(EMP)", true},
        {"select 1 from dual; select 2 from dual", false},
        {"insert into T values (1)", false},
        {"with A as (select 1 X from dual) select X from A", false},
        {"-- select\nupdate T set X = 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.query, TSqlWindowRunner::IsQueryText(c.text)) << c.text;
}

class SqlWindowRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Error lines and info lines go to separate lists so each test can check that only the
        // expected error was reported.
        runner_.Events.AppendInfo = [this](const std::string& text, bool error) {
            (error ? errors_ : lines_).push_back(text);
        };
        runner_.Events.Progress = [this](int64_t total) { progress_.push_back(total); };
    }
    // Opens the query, first failing with the given messages one after the other.
    void FailOpens(std::vector<std::string> failures) {
        // The lambda owns a copy of failures and is mutable, so each open consumes the front
        // message. An empty message lets that open succeed, and once the list is used up every
        // open succeeds. counted_ records whether record counting was on at each attempt.
        runner_.OpenQuery = [this, failures](TDBQuery& query) mutable {
            ++opens_;
            counted_.push_back(query.QueryRecCount());
            if (!failures.empty()) {
                std::string message = failures.front();
                failures.erase(failures.begin());
                if (!message.empty()) throw std::runtime_error(message);
            }
            query.Open();
        };
    }

    test::OracleSourceFixture db_;
    TSqlWindowRunner runner_{db_.dbFactory.GetConnection()};
    std::vector<std::string> lines_, errors_;
    std::vector<int64_t> progress_;
    std::vector<bool> counted_;
    int opens_ = 0;
};

// A retry happens only once, and only when the message, after trimming spaces and line breaks, is
// exactly "Invalid expression". A second identical failure is reported and Execute returns false.
// Any other message fails on the first open and reaches the error event unchanged.
TEST_F(SqlWindowRunnerTest, AFailedOpenIsRetriedOnlyForInvalidExpression) {
    struct Case {
        std::vector<std::string> failures;
        int opens;
        bool rows;
        std::string error;
    };
    const Case cases[] = {
        {{}, 1, true, ""},
        {{"Invalid expression"}, 2, true, ""},
        {{" Invalid expression\r\n"}, 2, true, ""},
        {{"Invalid expression", "Invalid expression"}, 2, false, "Invalid expression"},
        {{"Invalid expression in line 1"}, 1, false, "Invalid expression in line 1"},
        {{"ORA-00904: invalid identifier"}, 1, false, "ORA-00904: invalid identifier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures.empty() ? "no failure" : c.failures.front());
        // The fixture is shared by all cases, so the open count and errors are reset before each
        // one.
        opens_ = 0;
        errors_.clear();
        FailOpens(c.failures);
        EXPECT_EQ(c.rows, runner_.Execute("select ENAME from EMP"));
        EXPECT_EQ(c.opens, opens_);
        EXPECT_EQ(c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error},
                  errors_);
    }
}

// A failure with code 23000, or one naming the count(*) field, turns record counting off and opens
// again: counted_ shows true then false, and RecordCounting stays off. Any other error ends after
// one counted open. The last part checks that with counting on the count is taken, giving 3 for
// the fixture's EMP.
TEST_F(SqlWindowRunnerTest, ACountFailureSwitchesRecordCountingOffAndRunsAgain) {
    struct Case {
        std::string failure;
        bool rows;
        std::vector<bool> counted;
    };
    const Case cases[] = {
        {"23000: the count failed", true, {true, false}},
        {"Cannot access field 'count(*)' as type Integer", true, {true, false}},
        {"ORA-01722: invalid number", false, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        counted_.clear();
        runner_.SetRecordCounting(true);
        FailOpens({c.failure});
        EXPECT_EQ(c.rows, runner_.Execute("select ENAME from EMP"));
        EXPECT_EQ(c.counted, counted_);
        EXPECT_EQ(c.counted.back(), runner_.RecordCounting());
    }
    runner_.SetRecordCounting(true);
    FailOpens({});
    ASSERT_TRUE(runner_.Execute("select ENAME from EMP"));
    EXPECT_EQ(3, runner_.Query().RecordCount());
}

TEST_F(SqlWindowRunnerTest, PragmaAndPivotQueriesAreNotCounted) {
    struct Case {
        const char* text;
        bool counted;
    };
    const Case cases[] = {
        {"select ENAME from EMP", true},
        {"pragma table_info(EMP)", false},
        {"select * from (select JOB, SAL from EMP) PIVOT (sum(SAL) for JOB in ('CLERK'))", false},
        {"select ASPIVOT from T", true},
    };
    for (const Case& c : cases) {
        counted_.clear();
        runner_.SetRecordCounting(true);
        FailOpens({});
        runner_.Execute(c.text);
        EXPECT_EQ(std::vector<bool>{c.counted}, counted_) << c.text;
    }
}

// A report is made each time the running total passes a further multiple of 1000, and it carries
// the total after that statement. Traced: 1200 passes 1000, so 1200 is reported; adding 1300 gives
// 2500, passing 2000, so 2500 is reported. In the second script, 999 plus 1 reaches exactly 1000
// and is reported. The third reaches only 501, so nothing is reported.
TEST_F(SqlWindowRunnerTest, ReportsTheAffectedTotalEveryThousandRows) {
    db_.AddNumberedTable("BIG", 2500);
    struct Case {
        const char* script;
        int64_t total;
        std::vector<int64_t> progress;
    };
    const Case cases[] = {
        {"update BIG set NAME = 'a' where ID <= 1200; update BIG set NAME = 'b' where ID > 1200",
         2500,
         {1200, 2500}},
        {"update BIG set NAME = 'a' where ID <= 999; update BIG set NAME = 'b' where ID = 1000",
         1000,
         {1000}},
        {"update BIG set NAME = 'a' where ID <= 500; update BIG set NAME = 'b' where ID = 2000;"
         "update BIG set NAME = 'c' where ID = 0",
         501,
         {}},
    };
    for (const Case& c : cases) {
        progress_.clear();
        EXPECT_FALSE(runner_.Execute(c.script));
        EXPECT_EQ(c.total, runner_.AffectedTotal()) << c.script;
        EXPECT_EQ(c.progress, progress_) << c.script;
    }
}

// DEFINE gives t its value without asking, and the DEFINE line is dropped from the text. &no and
// &&no share one answer, so "no" is asked once. The declined job becomes empty text inside its
// quotes.
TEST_F(SqlWindowRunnerTest, AsksForEachMacroOnce) {
    std::vector<std::string> asked;
    runner_.Events.AskValue = [&](const std::string& name) -> std::optional<std::string> {
        asked.push_back(name);
        if (name == "job") return std::nullopt;
        return "7499";
    };
    EXPECT_EQ("select ENAME from EMP where EMPNO = 7499 or EMPNO = 7499 or JOB = ''",
              runner_.PrepareText("DEFINE t=EMP\nselect ENAME from &&t where EMPNO = &no or "
                                  "EMPNO = &&no or JOB = '&job'"));
    EXPECT_EQ((std::vector<std::string>{"no", "job"}), asked);
}

}  // namespace
}  // namespace quarlen
