// The Oracle SQL helper: name quoting, qualified names, row limits (run
// against the test OCI library to prove the limited texts valid), counting.
#include "oracle/db_helper.h"

#include <gtest/gtest.h>

#include "dbaccess/db_catalog.h"
#include "dbaccess/db_connection.h"
#include "support/fake_oracle.h"

namespace quarlen {
namespace {

// A bare name gets double quotes, and a name already quoted with doubled inner quotes comes back
// unchanged. Schema and table are trimmed, and an empty or all-space schema leaves only the quoted
// table. The base TDBHelper trims and joins with a dot but adds no quotes, has an empty test
// query, and returns row-limited texts unchanged.
TEST(OracleDBHelper, QuotingAndQualifiedNames) {
    TOracleDBHelper helper;
    EXPECT_EQ(helper.QuoteName("EMP"), "\"EMP\"");
    EXPECT_EQ(helper.QuoteName("\"Mixed\"\"Name\""), "\"Mixed\"\"Name\"");
    EXPECT_EQ(helper.GetQualifiedName("  scott ", "EMP"), "\"scott\".\"EMP\"");
    EXPECT_EQ(helper.GetQualifiedName("", " EMP "), "\"EMP\"");
    EXPECT_EQ(helper.GetQualifiedName("   ", "EMP"), "\"EMP\"");
    EXPECT_EQ(helper.JoinQuotedNames({"A", "b c", "\"D\""}), "\"A\",\"b c\",\"D\"");
    EXPECT_EQ(helper.GetTestSql(), "select sysdate from dual");

    TDBHelper generic;
    EXPECT_EQ(generic.GetQualifiedName(" s ", " t "), "s.t");
    EXPECT_EQ(generic.GetTestSql(), "");
    EXPECT_EQ(generic.AddRowLimit("select * from T", 5), "select * from T");
}

// The connection is default-built and never opened. The PIVOT and UNPIVOT cases show that the
// keyword is refused in any letter case, even when it follows a line break.
TEST(OracleDBHelper, CanQueryRecCount) {
    TOracleDBHelper helper;
    TDBConnection connection;
    EXPECT_TRUE(helper.CanQueryRecCount(connection, "select * from EMP"));
    EXPECT_FALSE(
        helper.CanQueryRecCount(connection, "select * from T PIVOT (sum(x) for y in (1))"));
    EXPECT_FALSE(
        helper.CanQueryRecCount(connection, "select * from T\n Unpivot (x for y in (a, b))"));
}

// Builds EMP with IDs 1 to 30 and DEPT = ID % 3, so every department holds 10 rows and a limit of
// 4 cuts each query short. The only exception is the grouped query, which has just 3 rows
// (departments 0, 1 and 2).
class RowLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        oracle_.RunSql(
            "SCOTT",
            "CREATE TABLE EMP (ID NUMBER(10), DEPT NUMBER(4), NAME VARCHAR2(20));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
            "INSERT INTO EMP SELECT i, i % 3, 'n' || i FROM n;");
        oracle_.Logon(connection_);
    }

    // Runs the text on the fake server and counts the rows, so a limited text that is not valid
    // SQL fails here, not only in a string compare.
    size_t Rows(const std::string& sql) { return TDBCatalog(connection_).QueryRows(sql).size(); }

    test::FakeOracle oracle_;
    TDBConnection connection_;
    TOracleDBHelper helper_;
};

TEST_F(RowLimitTest, PlainSelectGetsTheConditionAppended) {
    EXPECT_EQ(helper_.AddRowLimit("select * from T", 10), "select * from T where ROWNUM <= 10");
    // Ten of the thirty rows come back, which proves that the appended condition is accepted by
    // the server.
    EXPECT_EQ(Rows(helper_.AddRowLimit("select * from EMP", 10)), 10u);
}

// Appending " where ROWNUM <= n" to these would give an invalid statement
// (or a sample of nothing); each must still give its first rows.
TEST_F(RowLimitTest, QueriesWithClausesAreLimitedAsAWhole) {
    struct Case {
        const char* sql;
        size_t rows;
    };
    const Case cases[] = {
        {"select * from EMP where DEPT = 1", 4},
        {"SELECT * FROM EMP WHERE ID > 3 ORDER BY ID DESC", 4},
        {"select * from EMP order by NAME", 4},
        {"select DEPT, count(*) C from EMP group by DEPT", 3},
        {"select ID from EMP union all select ID from EMP", 4},
        {"select * from EMP -- every employee", 4},
    };
    // Each query must be wrapped whole, as checked by rfind at position 0. For example, the
    // trailing "--" comment would swallow an appended condition, and "union all" would limit only
    // its second half.
    for (const Case& c : cases) {
        std::string limited = helper_.AddRowLimit(c.sql, 4);
        EXPECT_NE(limited.rfind("select * from (", 0), std::string::npos) << limited;
        EXPECT_EQ(Rows(limited), c.rows) << limited;
    }
}

}  // namespace
}  // namespace quarlen
