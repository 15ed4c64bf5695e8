// The database reader against the test OCI library: tables and queries read
// in blocks of the fetch size, every value type, counting and its fallbacks,
// samples with a row limit, GotoIndex and the bad-rows file.
#include "oracle/db_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/log.h"
#include "dbaccess/db_connection.h"
#include "dbaccess/db_error.h"
#include "oracle/db_object_factory.h"
#include "platform/folders.h"
#include "support/fake_oracle.h"
#include "support/log_catcher.h"

namespace quarlen {
namespace {

// Equals the upper bound of the recursive insert in SetUp, which fills BIG with IDs 1 to 3000 and
// names "row <ID>".
constexpr int kManyRows = 3000;

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOracleClasses();
        oracle_.RunSql(
            "SCOTT",
            "CREATE TABLE BIG (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(30));"
            "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 3000) "
            "INSERT INTO BIG SELECT X, 'row ' || X FROM N;"
            "CREATE TABLE ONE (ID NUMBER(10));"
            "INSERT INTO ONE VALUES (1);");
        // Logs the connection on directly through the test library, without a TDBLogon.
        oracle_.Logon(connection_);
        reader_.SetConnection(&connection_);
    }

    // Sets kind and text together; tests call it again to reuse the reader for another source.
    void Configure(const std::string& kind, const std::string& sql) {
        reader_.SetSourceKind(kind);
        reader_.SetSql(sql);
    }

    // Reads every column of the current row as text, in column order.
    std::vector<std::string> Row() {
        std::vector<std::string> values;
        for (int i = 0; i < reader_.GetFieldCount(); ++i) values.push_back(reader_.GetValue(i));
        return values;
    }

    // Keeps trace lines that begin with the prefix.
    std::vector<std::string> TraceStartingWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : oracle_.TraceLines())
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    // The "prefetch" and "fetch" lines of the reader's own statement, without
    // those of the count queries that run beside it.
    std::vector<std::string> ReaderFetchLines() const {
        // counting is true from an "execute select count(" line up to the next "release", so
        // fetches of a count statement are skipped.
        std::vector<std::string> trace = oracle_.TraceLines(), lines;
        bool counting = false;
        for (size_t i = 0; i < trace.size(); ++i) {
            const std::string& line = trace[i];
            // A prefetch line directly followed by a count statement belongs to that count, not to
            // the reader.
            bool countFollows =
                i + 1 < trace.size() && trace[i + 1].find("select count(") != std::string::npos;
            if (line.find("execute select count(") == 0) counting = true;
            if (counting && line == "release") counting = false;
            if (!counting && line.rfind("fetch ", 0) == 0) lines.push_back(line);
            if (!counting && !countFollows && line.rfind("prefetch ", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    test::FakeOracle oracle_;
    TDBConnection connection_;
    TUniDBReader reader_;
};

struct ReadCase {
    const char* kind;
    const char* sql;
    int firstId;
    int rows;
};

void PrintTo(const ReadCase& read, std::ostream* out) { *out << read.kind << ": " << read.sql; }

class ReaderFetchTest : public ReaderTest,
                        public ::testing::WithParamInterface<std::tuple<int, ReadCase>> {};

TEST_P(ReaderFetchTest, EveryRowIsReadInOrderInBlocksOfTheFetchSize) {
    // Each case combines a fetch size with a table or query source.
    auto [fetchRows, read] = GetParam();
    reader_.SetFetchRows(fetchRows);
    EXPECT_EQ(reader_.GetFetchRows(), fetchRows);
    Configure(read.kind, read.sql);
    oracle_.ClearTrace();
    reader_.Open();

    EXPECT_EQ(reader_.GetRecordCount(), read.rows);
    ASSERT_EQ(reader_.GetFieldCount(), 2);
    EXPECT_EQ(reader_.GetFieldName(0), "ID");
    EXPECT_EQ(reader_.GetFieldName(1), "NAME");
    // After Open the record index is 1-based and already on the first row.
    EXPECT_EQ(reader_.GetRecordIndex(), 1);
    int id = read.firstId;
    for (; reader_.HasNext(); reader_.Next(), ++id) {
        ASSERT_EQ(reader_.GetRecordIndex(), id - read.firstId + 1);
        ASSERT_EQ(Row(),
                  (std::vector<std::string>{std::to_string(id), "row " + std::to_string(id)}));
    }
    EXPECT_EQ(id - read.firstId, read.rows);

    // Never all at once: one prefetch of the fetch size, then every fetch
    // asked for one block of the fetch size.
    std::vector<std::string> fetches = ReaderFetchLines();
    // One prefetch plus rows/fetchRows + 1 fetches; for 3000 rows at fetch size 7 that is 428 + 2
    // = 430 lines, at size 1 it is 3002.
    ASSERT_EQ(fetches.size(), static_cast<size_t>(read.rows / fetchRows + 2));
    EXPECT_EQ(fetches[0], "prefetch " + std::to_string(fetchRows));
    for (size_t i = 1; i < fetches.size(); ++i)
        EXPECT_EQ(fetches[i].rfind("fetch " + std::to_string(fetchRows) + " ", 0), 0u)
            << fetches[i];

    reader_.Close();
    // Close drops the columns and leaves no next row.
    EXPECT_EQ(reader_.GetFieldCount(), 0);
    EXPECT_FALSE(reader_.HasNext());
}

INSTANTIATE_TEST_SUITE_P(
    TablesAndQueries, ReaderFetchTest,
    ::testing::Combine(
        ::testing::Values(1, 7, 50),
        ::testing::Values(ReadCase{kTableSourceKind,
                                   "select \"ID\",\"NAME\" from \"SCOTT\".\"BIG\"", 1, kManyRows},
                          ReadCase{kQuerySourceKind,
                                   "select ID, NAME from BIG where ID > 1000 order by ID", 1001,
                                   2000})),
    [](const auto& info) {
        // The test name joins the kind text and the fetch size, so every combination gets its own
        // name.
        return std::string(std::get<1>(info.param).kind) + "FetchRows" +
               std::to_string(std::get<0>(info.param));
    });

TEST_F(ReaderTest, EveryValueTypeArrivesAsText) {
    oracle_.RunSql(
        "SCOTT",
        "CREATE TABLE T (ID NUMBER(5), N NUMBER, NS NUMBER(10,2), BIGN NUMBER(38), V VARCHAR2(20), "
        "C CHAR(5), D DATE, TS \"TIMESTAMP(3)\", TZ \"TIMESTAMP(3) WITH TIME ZONE\", R RAW(4), "
        "CL CLOB, BL BLOB);"
        "INSERT INTO T VALUES (1, 800, 1250.50, CAST('123456789012345678901234567890' AS BLOB), "
        "'héllo', 'ab', '2021-04-23 10:20:30', '2021-04-23 10:20:30.123', "
        "'2021-04-23 10:20:30.123 +02:00', X'0AFF', 'some text', X'00FF10');"
        "INSERT INTO T VALUES (2, 0.5, -0.25, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL);");
    Configure(kQuerySourceKind, "select * from T order by ID");
    reader_.Open();
    // NUMBER drops trailing zeros, CHAR keeps its padding to 5, DATE and TIMESTAMP use the T form,
    // and the zoned value is moved to UTC: 10:20:30 at +02:00 becomes 08:20:30Z; RAW and BLOB come
    // as upper-case hex.
    EXPECT_EQ(Row(), (std::vector<std::string>{
                         "1", "800", "1250.5", "123456789012345678901234567890", "héllo", "ab   ",
                         "2021-04-23T10:20:30", "2021-04-23T10:20:30.123",
                         "2021-04-23T08:20:30.123Z", "0AFF", "some text", "00FF10"}));
    EXPECT_EQ(reader_.FilteredValue(9), "0AFF");
    reader_.Next();
    // Fractions lose the leading zero (0.5 gives ".5") and every NULL reads as an empty string.
    EXPECT_EQ(Row(),
              (std::vector<std::string>{"2", ".5", "-.25", "", "", "", "", "", "", "", "", ""}));
}

TEST_F(ReaderTest, ScriptOfTwoStatementsIsReadAsTheRowsOfItsLastQuery) {
    oracle_.RunSql(
        "SCOTT",
        "CREATE TABLE DAYS (ID NUMBER(3), D DATE); INSERT INTO DAYS VALUES (1, '2021-04-23');");
    Configure(kQuerySourceKind,
              "ALTER SESSION SET NLS_DATE_FORMAT = 'DD.MM.YYYY';\n"
              "select ID, D from DAYS");
    // The ALTER SESSION runs first, so the date of the last query arrives in its DD.MM.YYYY form.
    reader_.Open();
    EXPECT_EQ(reader_.GetFieldCount(), 2);
    EXPECT_EQ(Row(), (std::vector<std::string>{"1", "23.04.2021"}));
    EXPECT_EQ(reader_.GetRecordCount(), 1);
}

TEST_F(ReaderTest, FailingStatementIsLoggedAndRaisedWithTheServersMessage) {
    TMemoryLogAppender cmdline;
    TLog::GetLogger("cmdline").AddAppender(&cmdline);
    test::LogCatcher debug(TLogLevel::Debug);
    // The first statement succeeds; only the second fails.
    Configure(kQuerySourceKind, "select * from ONE;\nselect * from MISSING");
    try {
        reader_.Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-00942: table or view does not exist");
        // The error carries the failing statement alone, not the whole script.
        EXPECT_EQ(e.Statement(), "select * from MISSING");
    }
    TLog::GetLogger("cmdline").RemoveAppender(&cmdline);
    std::string error = "ORA-00942: table or view does not exist (while executing statement)";
    // The debug log has the script error once: the statement, a CRLF, then the server's message
    // with "(while executing statement)".
    EXPECT_EQ(debug.Count("[debug]\tScript Error: select * from MISSING\r\n" + error), 1u);
    ASSERT_EQ(cmdline.Lines().size(), 1u);
    EXPECT_NE(cmdline.Lines()[0].find("Run sql error: select * from MISSING\r\n" + error),
              std::string::npos);
    // Open itself is logged once at debug level.
    EXPECT_EQ(debug.Count("[debug]\tTUniDBReader.Open"), 1u);
}

TEST_F(ReaderTest, CountThatFailsGivesMinusOneWithoutAnError) {
    // The trailing comment swallows the closing parenthesis of both count queries.
    test::LogCatcher debug(TLogLevel::Debug);
    Configure(kQuerySourceKind, "select * from BIG -- every row");
    reader_.Open();
    // The count is -1 but Open does not throw.
    EXPECT_EQ(reader_.GetRecordCount(), -1);
    // The count wraps the text as "select count(1) from (<text>) a"; the debug line shows that
    // statement and the server's error.
    EXPECT_EQ(debug.Count("[debug]\tcount query error: select count(1) from (select * from BIG -- "
                          "every row) a\r\n"
                          "ORA-00921: unexpected end of SQL command (while executing statement)"),
              1u)
        << ::testing::PrintToString(debug.Lines());
    // The rows are still read.
    EXPECT_EQ(Row(), (std::vector<std::string>{"1", "row 1"}));
}

TEST_F(ReaderTest, PivotQueryIsCountedByTheFallbackQuery) {
    Configure(kQuerySourceKind, "select ID pivot from BIG where ID <= 25");
    oracle_.ClearTrace();
    reader_.Open();
    // Only the wrapping count statement runs for this text, and it gives 25.
    EXPECT_EQ(reader_.GetRecordCount(), 25);
    std::vector<std::string> counts;
    for (const std::string& line : TraceStartingWith("execute "))
        if (line.find("count(") != std::string::npos) counts.push_back(line);
    EXPECT_EQ(counts,
              std::vector<std::string>{
                  "execute select count(1) from (select ID pivot from BIG where ID <= 25) a"});
}

// The count is a statement of its own: a source that changed in between
// (here the test library's count shift) gives another count than the rows
// the cursor yields, and the reader still yields every row.
TEST_F(ReaderTest, CountOfAChangedSourceDiffersFromTheRowsRead) {
    // The shift changes only what the count statement returns, not the rows the cursor yields.
    for (long shift : {-7L, -25L, 5L}) {
        oracle_.SetCountShift(shift);
        Configure(kQuerySourceKind, "select ID from BIG where ID <= 10");
        reader_.Open();
        // The count is clamped at zero: a shift of -25 gives 0, not -15.
        EXPECT_EQ(reader_.GetRecordCount(), std::max(0L, 10 + shift));
        int rows = 0;
        for (; reader_.HasNext(); reader_.Next()) ++rows;
        EXPECT_EQ(rows, 10) << "count shifted by " << shift;
        reader_.Close();
    }
}

TEST_F(ReaderTest, RecordCountIsKnownBeforeOpen) {
    Configure(kTableSourceKind, "select * from \"SCOTT\".\"BIG\"");
    // A table or a single query is counted without opening the reader.
    EXPECT_EQ(reader_.GetRecordCount(), kManyRows);
    Configure(kQuerySourceKind, "select * from BIG where ID <= 10");
    EXPECT_EQ(reader_.GetRecordCount(), 10);
    // Earlier statements of a script may change what its query reads: not counted ahead.
    Configure(kQuerySourceKind, "ALTER SESSION SET CURRENT_SCHEMA = SCOTT;\nselect * from BIG");
    // -1 before Open; after Open the script's query is counted too.
    EXPECT_EQ(reader_.GetRecordCount(), -1);
    reader_.Open();
    EXPECT_EQ(reader_.GetRecordCount(), kManyRows);
    reader_.Close();
    TUniDBReader unbound;
    // A reader with no connection counts 0, not -1.
    EXPECT_EQ(unbound.GetRecordCount(), 0);
}

struct SampleCase {
    const char* name;
    const char* sql;
    const char* limitedSql;
    std::vector<std::string> firstIds;
    int count;
};

void PrintTo(const SampleCase& sample, std::ostream* out) { *out << sample.sql; }

class ReaderSampleTest : public ReaderTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(ReaderSampleTest, QuerySampleIsLimitedAndKeepsItsLimitedText) {
    const SampleCase& sample = GetParam();
    Configure(kQuerySourceKind, sample.sql);
    reader_.OpenFirst(10);
    // Sql() now returns the limited text, not the configured one.
    EXPECT_EQ(reader_.Sql(), sample.limitedSql);
    EXPECT_EQ(reader_.GetRecordCount(), sample.count);
    EXPECT_EQ(reader_.GetRecordIndex(), 0);  // OpenFirst leaves the record index alone
    std::vector<std::string> ids;
    for (; reader_.HasNext() && ids.size() < sample.firstIds.size(); reader_.Next())
        ids.push_back(reader_.GetValue(0));
    EXPECT_EQ(ids, sample.firstIds);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderSampleTest,
    ::testing::Values(
        SampleCase{"Plain",
                   "select * from BIG",
                   "select * from BIG where ROWNUM <= 10",
                   {"1", "2", "3"},
                   10},
        // A text with a condition or an order of its own is limited from outside.
        SampleCase{"Where",
                   "select * from BIG where ID > 2995",
                   "select * from (select * from BIG where ID > 2995\n) where ROWNUM <= 10",
                   {"2996", "2997", "2998", "2999", "3000"},
                   5},
        SampleCase{"OrderBy",
                   "select * from BIG order by ID desc",
                   "select * from (select * from BIG order by ID desc\n) where ROWNUM <= 10",
                   {"3000", "2999", "2998"},
                   10}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed sample does not throw; it leaves no columns, no rows and a count of -1.
TEST_F(ReaderTest, FailedQuerySampleLeavesNoColumnsAndNoRows) {
    Configure(kQuerySourceKind, "select * from MISSING");
    EXPECT_NO_THROW(reader_.OpenFirst(10));
    EXPECT_EQ(reader_.GetFieldCount(), 0);
    EXPECT_EQ(reader_.GetRecordCount(), -1);
    EXPECT_FALSE(reader_.HasNext());
}

TEST_F(ReaderTest, TableSampleOpensTheWholeSelect) {
    Configure(kTableSourceKind, "select * from \"SCOTT\".\"BIG\"");
    reader_.OpenFirst(10);
    // For a table the text stays whole, and the record index is 1 as after Open.
    EXPECT_EQ(reader_.Sql(), "select * from \"SCOTT\".\"BIG\"");
    EXPECT_EQ(reader_.GetRecordCount(), kManyRows);
    EXPECT_EQ(reader_.GetRecordIndex(), 1);
}

TEST_F(ReaderTest, GotoIndexMovesForwardOnly) {
    Configure(kQuerySourceKind, "select ID from BIG order by ID");
    reader_.Open();
    // Moves forward to the third row; the later calls with lower indexes leave it there.
    reader_.GotoIndex(3);
    EXPECT_EQ(reader_.GetRecordIndex(), 3);
    EXPECT_EQ(reader_.GetValue(0), "3");
    reader_.GotoIndex(2);
    reader_.GotoIndex(1);
    EXPECT_EQ(reader_.GetRecordIndex(), 3);
    EXPECT_EQ(reader_.GetValue(0), "3");
}

TEST_F(ReaderTest, GotoFirstRecordNamesWhyItCannot) {
    TUniDBReader unbound;
    // The inner try checks the message and rethrows so EXPECT_THROW still sees the exception.
    EXPECT_THROW(
        {
            try {
                unbound.GotoIndex(1);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Query is nil");
                throw;
            }
        },
        std::runtime_error);

    unbound.SetSourceKind(kQuerySourceKind);
    // A kind alone, with no text and no connection, cannot be opened either way.
    EXPECT_THROW(unbound.OpenFirst(10), std::runtime_error);
    EXPECT_THROW(unbound.Open(), std::runtime_error);

    Configure(kQuerySourceKind, "select ID from ONE");
    try {
        // Configured but never opened: "Query is not active".
        reader_.GotoIndex(1);
        FAIL() << "moved on a query that is not open";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Query is not active");
    }

    reader_.Open();
    reader_.Next();  // past the only row
    try {
        reader_.GotoIndex(1);
        FAIL() << "moved past the end";
    } catch (const std::runtime_error& e) {
        // Past the last row: "Query is end".
        EXPECT_STREQ(e.what(), "Query is end");
    }
}

TEST_F(ReaderTest, FetchFailureLeavesTheRecordIndexWhereItWas) {
    oracle_.RunSql("SCOTT",
                   "CREATE TABLE DATES (ID NUMBER(3), D DATE);"
                   "INSERT INTO DATES VALUES (1, '2021-01-01'), (2, 'not a date');");
    // With one row per fetch, the bad second row arrives in a fetch of its own, after the first
    // row was read.
    reader_.SetFetchRows(1);
    Configure(kQuerySourceKind, "select * from DATES order by ID");
    reader_.Open();
    EXPECT_EQ(reader_.GetValue(1), "2021-01-01T00:00:00");
    EXPECT_THROW(reader_.Next(), EDatabaseError);
    // The failed Next keeps the index on the row that was read and ends the reader.
    EXPECT_EQ(reader_.GetRecordIndex(), 1);
    EXPECT_FALSE(reader_.HasNext());
}

TEST(ReaderDescriptionTest, SourceIsDescribedByTableOrShortenedQuery) {
    TUniDBReader reader;
    reader.SetSourceKind(kTableSourceKind);
    reader.SetTableName("EMP");
    EXPECT_EQ(reader.GetSourceDesc(), "From Table: EMP");
    reader.SetSchemaName("SCOTT");
    EXPECT_EQ(reader.GetSourceDesc(), "From Table: SCOTT.EMP");

    reader.SetSourceKind(kQuerySourceKind);
    reader.SetSql("select 1 from dual");
    EXPECT_EQ(reader.GetSourceDesc(), "From Query: select 1 from dual");
    std::string head(40, 'h'), middle(197, 'm'), tail(20, 't');
    // Over 256 characters the description keeps the first 40 and last 20 joined by "   ......   ";
    // 256 characters are kept whole.
    reader.SetSql(head + middle + tail);  // 257 characters
    EXPECT_EQ(reader.GetSourceDesc(), "From Query: " + head + "   ......   " + tail);
    reader.SetSql(std::string(256, 'x'));
    EXPECT_EQ(reader.GetSourceDesc(), "From Query: " + std::string(256, 'x'));
    // Characters, not bytes: 257 two-byte characters.
    std::string wide;
    for (int i = 0; i < 257; ++i) wide += "é";
    reader.SetSql(wide);
    std::string expected = "From Query: ";
    for (int i = 0; i < 40; ++i) expected += "é";
    expected += "   ......   ";
    for (int i = 0; i < 20; ++i) expected += "é";
    EXPECT_EQ(reader.GetSourceDesc(), expected);
}

TEST(ReaderDescriptionTest, BadRowsFileIsNamedAfterTheTableInTheDocumentsFolder) {
    TUniDBReader reader;
    reader.SetSourceKind(kTableSourceKind);
    reader.SetTableName("EMP");
    std::filesystem::path folder = DocumentsFolder() / "Quarlen";
    std::filesystem::remove_all(folder);
    // The name is lower-cased, and the call creates the folder it names.
    EXPECT_EQ(reader.GetBadFileName(), (folder / "emp_bad.csv").string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Same-named tables of two schemas never share a file.
    reader.SetSchemaName("SCOTT");
    // The schema, lower-cased, leads the name with a dot.
    EXPECT_EQ(reader.GetBadFileName(), (folder / "scott.emp_bad.csv").string());
    reader.SetSchemaName("HR");
    EXPECT_EQ(reader.GetBadFileName(), (folder / "hr.emp_bad.csv").string());
    // A query's file is named after its session file and item.
    reader.SetSourceKind(kQuerySourceKind);
    // A query with no item name uses "query".
    EXPECT_EQ(reader.GetBadFileName(), (folder / "query_bad.csv").string());
    reader.SetQueryItemName("Weekly_Data");
    EXPECT_EQ(reader.GetBadFileName(), (folder / "weekly_data_bad.csv").string());
    // A table name cannot lead the file out of the folder.
    EXPECT_EQ(BadFilePath("/docs/Quarlen", "../X/Y").string(), "/docs/Quarlen/.._x_y_bad.csv");
}

TEST(CanonicalDateTimeTextTest, AccessLayerTextsBecomeTheFixedForms) {
    struct Case {
        const char* text;
        bool withOffset;
        const char* expected;
    };
    const Case cases[] = {
        {"2021-04-23T10:20:30", false, "2021-04-23 10:20:30"},
        {"2021-04-23T10:20:30.123", false, "2021-04-23 10:20:30.123"},
        {"2021-04-23T10:20:30.050", false, "2021-04-23 10:20:30.50"},
        {"2021-04-23T08:20:30.123Z", true, "2021-04-23 08:20:30.123 00:00"},
        {"0099-01-02T03:04:05", false, "0099-01-02 03:04:05"},
        {"not a date", false, "not a date"},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanonicalDateTimeText(c.text, c.withOffset), c.expected) << c.text;
}

}  // namespace
}  // namespace quarlen
