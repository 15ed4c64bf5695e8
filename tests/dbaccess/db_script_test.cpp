// Statement splitting of scripts, and scripts run through the test OCI library.
#include "dbaccess/db_script.h"

#include <gtest/gtest.h>

#include "dbaccess/db_connection.h"
#include "dbaccess/db_error.h"
#include "dbaccess/db_query.h"
#include "support/fake_oracle.h"

namespace quarlen {
namespace {

// One splitting case: Name labels the generated test, Script is the input, and Statements are the
// expected pieces in order, each trimmed and without its closing semicolon or slash line.
struct TSplitCase {
    const char* Name;
    const char* Script;
    std::vector<std::string> Statements;
};

// Lets gtest print a failing parameter by its Name instead of as raw struct bytes.
void PrintTo(const TSplitCase& c, std::ostream* out) { *out << c.Name; }

class SplitTest : public ::testing::TestWithParam<TSplitCase> {};

// Comparing whole vectors checks the number, order and exact trimmed text of the pieces at once.
TEST_P(SplitTest, StatementsEndWhereTheScriptSyntaxSays) {
    EXPECT_EQ(SplitSqlStatements(GetParam().Script), GetParam().Statements);
}

// These cases pin down the splitter's rules. Semicolons inside quotes, doubled quotes, quoted
// names, q-quoting and comments do not split. A line holding only "/", with spaces allowed, ends a
// statement. A block that starts with begin, declare or create procedure, even after a comment,
// keeps its inner semicolons until a slash line or the end of the script. A leading comment stays
// with its statement. Pieces that are empty or only comments are dropped. The name lambda turns
// each Name into the test's suffix, so every Name must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(
        TSplitCase{"Semicolons",
                   "select 1 from dual; select 2 from dual;",
                   {"select 1 from dual", "select 2 from dual"}},
        TSplitCase{"LastWithoutSemicolon",
                   "update T set A = 1;\n  select * from T  ",
                   {"update T set A = 1", "select * from T"}},
        TSplitCase{"SemicolonInString",
                   "insert into T values ('a;b', 'it''s;'); select 1 from dual",
                   {"insert into T values ('a;b', 'it''s;')", "select 1 from dual"}},
        TSplitCase{"SemicolonInQuotedName",
                   "select \"A;B\" from T; select 2 from dual",
                   {"select \"A;B\" from T", "select 2 from dual"}},
        TSplitCase{"SemicolonInLineComment",
                   "-- first; still a comment\nselect 1 from dual; -- trailing;\n",
                   {"-- first; still a comment\nselect 1 from dual"}},
        TSplitCase{"SemicolonInBlockComment",
                   "select /* a; b */ 1 from dual; /* ; */",
                   {"select /* a; b */ 1 from dual"}},
        TSplitCase{"AlternativeQuoting",
                   "select q'[it's; fine]' from dual; select nq'{x;}' from dual",
                   {"select q'[it's; fine]' from dual", "select nq'{x;}' from dual"}},
        TSplitCase{"SlashLines",
                   "select 1 from dual\n/\nselect 2 from dual\n  /  \n",
                   {"select 1 from dual", "select 2 from dual"}},
        TSplitCase{"SlashAfterSemicolon", "select 1 from dual;\n/\n", {"select 1 from dual"}},
        TSplitCase{"DivisionIsNoSlashLine", "select 6\n/ 2 from dual", {"select 6\n/ 2 from dual"}},
        TSplitCase{
            "SlashLineInsideString", "select 'a\n/\nb' from dual", {"select 'a\n/\nb' from dual"}},
        TSplitCase{"SlashLineInsideComment",
                   "select 1 /*\n/\n*/ from dual",
                   {"select 1 /*\n/\n*/ from dual"}},
        TSplitCase{"PlsqlBlockEndsAtSlash",
                   "begin\n  insert into T values (1);\n  insert into T values "
                   "(2);\nend;\n/\nselect * from T",
                   {"begin\n  insert into T values (1);\n  insert into T values (2);\nend;",
                    "select * from T"}},
        TSplitCase{"DeclareBlockWithoutSlashRunsToTheEnd",
                   "declare x number; begin x := 1; end;",
                   {"declare x number; begin x := 1; end;"}},
        TSplitCase{"StoredProcedure",
                   "create or replace procedure P as\nbegin\n  null;\nend;\n/\ndrop table T;",
                   {"create or replace procedure P as\nbegin\n  null;\nend;", "drop table T"}},
        TSplitCase{"CommentBeforeBlock",
                   "/* setup */ BEGIN null; END;\n/",
                   {"/* setup */ BEGIN null; END;"}},
        TSplitCase{"CreateTableIsNoBlock",
                   "create table T (A number); create table U (B number)",
                   {"create table T (A number)", "create table U (B number)"}},
        TSplitCase{"OnlyCommentsAndEmptyStatements", "  ;  ;\n-- nothing\n/* here */ ;", {}}),
    [](const ::testing::TestParamInfo<TSplitCase>& info) { return info.param.Name; });

// A query is recognised only after leading whitespace and comments are skipped. WITH and "(" count
// as query starts. The keyword must be a whole word, so "selected_rows_view" fails. A keyword
// inside a comment does not count.
TEST(QueryStatement, IsRecognisedAfterComments) {
    EXPECT_TRUE(IsQueryStatement("select 1 from dual"));
    EXPECT_TRUE(IsQueryStatement("-- note\n  WITH A AS (select 1 X from dual) select X from A"));
    EXPECT_TRUE(IsQueryStatement("/* x */ (select 1 from dual)"));
    EXPECT_FALSE(IsQueryStatement("alter session set NLS_DATE_FORMAT = 'YYYY'"));
    EXPECT_FALSE(IsQueryStatement("selected_rows_view"));
    EXPECT_FALSE(IsQueryStatement("-- select\nupdate T set A = 1"));
}

// Each test gets a fresh fake server whose SCOTT schema has EMP with two rows, and a connection
// logged on to it.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dates are given as ISO text, which the later format tests rely on: 2021-04-23 is
        // read back as "23.04.2021".
        oracle_.RunSql("SCOTT",
                       "CREATE TABLE EMP (ID NUMBER(10), NAME VARCHAR2(20), HIRED DATE);"
                       "INSERT INTO EMP VALUES (1, 'Smith', '2021-04-23 10:20:30'), (2, 'Jones', "
                       "'2020-01-02 00:00:00');");
        oracle_.Logon(connection_);
    }

    // Runs on the same connection as the script, so it sees rows the script inserted or deleted in
    // that session; it returns the first column as text, e.g. "1".
    std::string Count(const std::string& table) {
        TDBQuery query(connection_);
        query.SetSQL("select count(*) from " + table);
        query.Open();
        return query.AsString(0);
    }

    test::FakeOracle oracle_;
    TDBConnection connection_;
};

// With SetDataSet the script opens its last query into the caller's dataset. The alter session
// that runs first changes how HIRED is shown.
TEST_F(ScriptTest, RowsOfTheLastQueryAreTheResult) {
    TDBQuery rows(connection_);
    TDBScript script(connection_);
    script.SetDataSet(&rows);
    script.SetSQL(
        "alter session set NLS_DATE_FORMAT = 'DD.MM.YYYY';\nselect NAME, HIRED from EMP order by "
        "ID");
    script.Execute();
    ASSERT_TRUE(rows.Active());
    EXPECT_EQ(rows.AsString(0), "Smith");
    EXPECT_EQ(rows.AsString(1), "23.04.2021");
    rows.Next();
    EXPECT_EQ(rows.AsString(1), "02.01.2020");
}

TEST_F(ScriptTest, StatementsAfterTheQueryRunWithoutClosingItsRows) {
    TDBScript script(connection_);
    std::vector<std::pair<std::string, int64_t>> ran;
    // Called once per statement that succeeds, with its text and the rows it affected.
    script.AfterStatement = [&](const std::string& statement, int64_t rows) {
        ran.emplace_back(statement, rows);
    };
    script.SetSQL(
        "select NAME from EMP order by ID; update EMP set NAME = upper(NAME); delete from EMP "
        "where ID = 2");
    script.Execute();
    // The select reports 0 rows. The update touches both EMP rows, and the delete removes ID 2.
    EXPECT_EQ(
        ran, (std::vector<std::pair<std::string, int64_t>>{{"select NAME from EMP order by ID", 0},
                                                           {"update EMP set NAME = upper(NAME)", 2},
                                                           {"delete from EMP where ID = 2", 1}}));
    // The later update and delete left the query's rows open. Count is 2 - 1 = 1.
    EXPECT_TRUE(script.DataSet().Active());
    EXPECT_EQ(Count("EMP"), "1");
}

TEST_F(ScriptTest, FailingStatementIsReportedWithItsTextAndStopsTheRun) {
    TDBScript script(connection_);
    std::vector<std::string> reported;
    // Receives the failing statement's text and its error before Execute throws.
    script.OnError = [&](const std::string& statement, const EDatabaseError& error) {
        reported.push_back(statement + " => " + error.Message());
    };
    int ran = 0;
    script.AfterStatement = [&](const std::string&, int64_t) { ++ran; };
    script.SetSQL(
        "insert into EMP values (3, 'Brown', NULL);\nselect * from NOPE;\ninsert into EMP values "
        "(4, 'X', NULL)");
    // Execute rethrows the error with the failing statement's trimmed text, and the third
    // statement never runs.
    try {
        script.Execute();
        FAIL() << "the script ran through";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Statement(), "select * from NOPE");
        EXPECT_EQ(e.Message(), "ORA-00942: table or view does not exist");
    }
    EXPECT_EQ(reported, std::vector<std::string>{
                            "select * from NOPE => ORA-00942: table or view does not exist"});
    // Only the first insert reached AfterStatement. The failing select did not. Its row is still
    // counted, 2 + 1 = 3, so the failure does not undo it.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(Count("EMP"), "3");
}

TEST_F(ScriptTest, SessionSettingOfTheScriptAppliesToItsQuery) {
    // The JOBS table lives in HR, so the unqualified name in the script resolves only once the
    // session's CURRENT_SCHEMA points there.
    oracle_.RunSql("HR",
                   "CREATE TABLE JOBS (CODE VARCHAR2(10)); INSERT INTO JOBS VALUES ('CLERK');");
    TDBScript script(connection_);
    script.SetSQL(
        "alter session set CURRENT_SCHEMA = HR;\nselect CODE, "
        "SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from JOBS");
    script.Execute();
    EXPECT_EQ(script.DataSet().AsString(0), "CLERK");
    EXPECT_EQ(script.DataSet().AsString(1), "HR");
}

// The block's inner semicolons, including the one in 'a;b', do not split it. Two inserts give 2 +
// 2 = 4 rows.
TEST_F(ScriptTest, PlsqlBlockRunsAsOneStatement) {
    TDBScript script(connection_);
    script.SetSQL(
        "begin\n  insert into EMP values (5, 'a;b', NULL);\n  insert into EMP values (6, 'c', "
        "NULL);\nend;\n/\n"
        "select NAME from EMP where ID = 5");
    script.Execute();
    EXPECT_EQ(script.DataSet().AsString(0), "a;b");
    EXPECT_EQ(Count("EMP"), "4");
}

}  // namespace
}  // namespace quarlen
