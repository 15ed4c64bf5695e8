// Catalogue reads through the test OCI library, including the catalogue SQL
// texts that the dictionary sends.
#include "dbaccess/db_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dbaccess/db_connection.h"
#include "support/fake_oracle.h"
#include "support/oracle_source_fixture.h"

namespace quarlen {
namespace {

using TRows = std::vector<std::vector<std::string>>;

// Builds SCOTT with EMP, which has a primary key, a unique column, a two-column index and a view.
// Also builds HR with one table, then logs on with the fixture's default account.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One RunSql call takes several statements separated by semicolons. The quoted type of TS
        // is kept whole as the column's data type, as the column query below shows.
        oracle_.RunSql("SCOTT",
                       "CREATE TABLE EMP (ID NUMBER(10) NOT NULL PRIMARY KEY, NAME VARCHAR2(20) "
                       "DEFAULT 'n/a', "
                       "EMAIL VARCHAR2(40) UNIQUE, DEPT_ID NUMBER, HIRED DATE, SAL NUMBER(10,2), "
                       "TS \"TIMESTAMP(3) WITH TIME ZONE\");"
                       "CREATE INDEX EMP_DEPT_NAME ON EMP (DEPT_ID, NAME);"
                       "CREATE TABLE DEPT (ID INTEGER PRIMARY KEY, NAME CHAR(10));"
                       "CREATE VIEW EMP_V AS SELECT ID, NAME FROM EMP;");
        oracle_.RunSql("HR", "CREATE TABLE JOBS (CODE VARCHAR2(10) PRIMARY KEY);");
        oracle_.Logon(connection_);
    }

    test::FakeOracle oracle_;
    TDBConnection connection_;
    // catalog_ is declared after connection_, so it is built after it and holds a reference to a
    // constructed connection.
    TDBCatalog catalog_{connection_};
};

// The text is wrapped in single quotes and each embedded quote is doubled: O'Brien becomes
// 'O''Brien'. An empty text gives two quotes.
TEST(QuoteSqlLiteral, DoublesSingleQuotes) {
    EXPECT_EQ(QuoteSqlLiteral("EMP"), "'EMP'");
    EXPECT_EQ(QuoteSqlLiteral("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuoteSqlLiteral("' or '1'='1"), "''' or ''1''=''1'");
    EXPECT_EQ(QuoteSqlLiteral(""), "''");
}

TEST_F(CatalogTest, TablesAndViewsBySchema) {
    // Names come sorted. An empty schema lists the tables of every schema. Views are listed only
    // by GetViews.
    EXPECT_EQ(catalog_.GetTables("SCOTT"), (std::vector<std::string>{"DEPT", "EMP"}));
    EXPECT_EQ(catalog_.GetTables("HR"), std::vector<std::string>{"JOBS"});
    EXPECT_EQ(catalog_.GetTables(""), (std::vector<std::string>{"DEPT", "EMP", "JOBS"}));
    EXPECT_EQ(catalog_.GetViews("SCOTT"), std::vector<std::string>{"EMP_V"});
    EXPECT_TRUE(catalog_.GetViews("HR").empty());
}

// The quotes are doubled, so the whole text is compared as one name and matches nothing.
TEST_F(CatalogTest, NameWithQuotesCannotChangeTheStatement) {
    EXPECT_TRUE(catalog_.GetTables("X' or '1'='1").empty());
    EXPECT_TRUE(catalog_.GetIndexes("SCOTT", "EMP' or 'a'='a").empty());
}

TEST_F(CatalogTest, IndexesAndTheirColumns) {
    std::vector<std::pair<std::string, bool>> indexes;
    // Only the index name and its uniqueness are collected from each entry.
    for (const TDBIndexInfo& index : catalog_.GetIndexes("SCOTT", "EMP"))
        indexes.emplace_back(index.IndexName, index.Unique);
    // Indexes come sorted by name. The primary key and the unique column get indexes named PK_EMP
    // and UK_EMP_1, both unique.
    EXPECT_EQ(indexes, (std::vector<std::pair<std::string, bool>>{
                           {"EMP_DEPT_NAME", false}, {"PK_EMP", true}, {"UK_EMP_1", true}}));
    std::vector<std::string> columns;
    for (const TDBIndexColumn& column : catalog_.GetIndexColumns("SCOTT", "EMP")) {
        columns.push_back(column.IndexName + "." + column.ColumnName);
    }
    EXPECT_EQ(columns, (std::vector<std::string>{"EMP_DEPT_NAME.DEPT_ID", "EMP_DEPT_NAME.NAME",
                                                 "PK_EMP.ID", "UK_EMP_1.EMAIL"}));
    // An empty schema also works here.
    EXPECT_EQ(catalog_.GetIndexColumns("", "DEPT").size(),
              1u);  // the key of an INTEGER PRIMARY KEY has an index too
}

TEST_F(CatalogTest, DictionaryCatalogueTextsAreAnswered) {
    // QueryRows returns every value as a string. These are the exact catalogue texts the
    // dictionary sends.
    EXPECT_EQ(
        catalog_.QueryRows(
            "select username from sys.all_users  union all  select 'PUBLIC' username from dual  "
            "order by 1"),
        (TRows{{"HR"}, {"PUBLIC"}, {"SCOTT"}}));
    EXPECT_EQ(catalog_.QueryRows(
                  "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual"),
              (TRows{{"SCOTT"}}));
    EXPECT_EQ(catalog_.QueryRows(
                  "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='EMP'  and "
                  "OWNER='SCOTT'  order by COLUMN_ID"),
              (TRows{{"ID", "NUMBER"},
                     {"NAME", "VARCHAR2"},
                     {"EMAIL", "VARCHAR2"},
                     {"DEPT_ID", "NUMBER"},
                     {"HIRED", "DATE"},
                     {"SAL", "NUMBER"},
                     {"TS", "TIMESTAMP(3) WITH TIME ZONE"}}));
    // Null values come back as empty strings, as in the empty precision of NAME. Columns that are
    // not character types report a CHAR_LENGTH of 0. DATA_DEFAULT keeps its quotes.
    EXPECT_EQ(catalog_.QueryRows(
                  "SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, "
                  "DATA_DEFAULT FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='EMP'  and OWNER='SCOTT'  "
                  "order by COLUMN_ID"),
              (TRows{{"ID", "NUMBER", "0", "10", "0", "N", ""},
                     {"NAME", "VARCHAR2", "20", "", "", "Y", "'n/a'"},
                     {"EMAIL", "VARCHAR2", "40", "", "", "Y", ""},
                     {"DEPT_ID", "NUMBER", "0", "", "", "Y", ""},
                     {"HIRED", "DATE", "0", "", "", "Y", ""},
                     {"SAL", "NUMBER", "0", "10", "2", "Y", ""},
                     {"TS", "TIMESTAMP(3) WITH TIME ZONE", "0", "", "3", "Y", ""}}));
    // The index query has no ORDER BY: only the column order within an index counts.
    TRows indexColumns = catalog_.QueryRows(
        "SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, user_indexes i "
        "where "
        "c.index_name=i.index_name and c.table_name=i.table_name and i.TABLE_NAME='EMP'  and "
        "i.TABLE_OWNER='SCOTT' ");
    // A stable sort by index name groups the rows while keeping each index's columns in the order
    // returned, so DEPT_ID stays before NAME.
    std::stable_sort(indexColumns.begin(), indexColumns.end(),
                     [](const auto& a, const auto& b) { return a[1] < b[1]; });
    EXPECT_EQ(indexColumns, (TRows{{"DEPT_ID", "EMP_DEPT_NAME", "NONUNIQUE"},
                                   {"NAME", "EMP_DEPT_NAME", "NONUNIQUE"},
                                   {"ID", "PK_EMP", "UNIQUE"},
                                   {"EMAIL", "UK_EMP_1", "UNIQUE"}}));
    EXPECT_EQ(catalog_.QueryRows(
                  "SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols WHERE "
                  "cons.constraint_type = 'P' AND cons.constraint_name = cols.constraint_name AND "
                  "cons.table_name = cols.table_name AND cons.owner = cols.owner AND "
                  "cons.table_name='EMP' AND cons.owner='SCOTT' "),
              (TRows{{"ID"}}));
}

TEST_F(CatalogTest, TablesCreatedAfterLogonAppear) {
    // The table is created after logon and is still listed, so the catalogue reads current data
    // rather than a copy taken at logon.
    oracle_.RunSql("SCOTT", "CREATE TABLE LATE (A NUMBER);");
    EXPECT_EQ(catalog_.GetTables("SCOTT"), (std::vector<std::string>{"DEPT", "EMP", "LATE"}));
}

// Foreign keys over the tables of the embedding fixture (SHOP) and a key
// that refers to a unique key rather than a primary key (HR).
class ForeignKeyCatalogTest : public ::testing::Test {
protected:
    // Builds the SHOP tables from the shared fixtures, plus an HR key that refers to a unique
    // column, then logs on as SHOP.
    void SetUp() override {
        test::CreateDeptEmpSchema(oracle_);
        test::CreateOrderSchema(oracle_, {.orders = 2, .linesPerOrder = 1, .notesPerLine = 1});
        oracle_.RunSql("HR",
                       "CREATE TABLE BADGES (ID NUMBER(5) PRIMARY KEY, CODE VARCHAR2(10) UNIQUE);"
                       "CREATE TABLE VISITS (DAY DATE, "
                       "BADGE VARCHAR2(10) REFERENCES BADGES (CODE));");
        oracle_.Logon(connection_, "SHOP");
    }

    // "CONSTRAINT: OWNER.CHILD(A,B) -> OWNER.PARENT(C,D)" per key.
    std::vector<std::string> Keys(const std::string& schema, const std::string& table) {
        std::vector<std::string> texts;
        // Each foreign key is reduced to one line of text. Columns are joined with commas and the
        // child's columns are listed before the parent's.
        for (const TDBForeignKey& key : catalog_.GetForeignKeys(schema, table)) {
            auto list = [](const std::vector<std::string>& columns) {
                std::string text;
                for (const std::string& column : columns)
                    text += (text.empty() ? "" : ",") + column;
                return text;
            };
            texts.push_back(key.Constraint + ": " + key.ChildOwner + "." + key.ChildTable + "(" +
                            list(key.ChildColumns) + ") -> " + key.ParentOwner + "." +
                            key.ParentTable + "(" + list(key.ParentColumns) + ")");
        }
        return texts;
    }

    test::FakeOracle oracle_;
    TDBConnection connection_;
    TDBCatalog catalog_{connection_};
};

TEST_F(ForeignKeyCatalogTest, KeysInBothDirectionsPairedByPosition) {
    const std::string empDept = "FK_EMP_2: SHOP.EMP(DEPTNO) -> SHOP.DEPT(DEPTNO)";
    const std::string empMgr = "FK_EMP_1: SHOP.EMP(MGR) -> SHOP.EMP(EMPNO)";
    // LINE_NOTES declares (LINE_NO, ORDER_ID) against ORDER_LINES (LINE_NO,
    // ORDER_ID); the pairs come in the order of the key (ORDER_ID, LINE_NO).
    const std::string notesLines =
        "FK_LINE_NOTES_1: SHOP.LINE_NOTES(ORDER_ID,LINE_NO) -> SHOP.ORDER_LINES(ORDER_ID,LINE_NO)";
    const std::string linesOrders =
        "FK_ORDER_LINES_1: SHOP.ORDER_LINES(ORDER_ID) -> SHOP.ORDERS(ORDER_ID)";
    struct Case {
        std::string schema, table;
        std::vector<std::string> keys;
    };
    // A table is matched as either the child or the parent of a key. The wrong schema and a quoted
    // name both give nothing. Key texts come in the order GetForeignKeys returns them.
    const Case cases[] = {
        {"SHOP", "DEPT", {empDept}},
        // A key of the table to itself is listed once.
        {"SHOP", "EMP", {empMgr, empDept}},
        {"SHOP", "ORDERS", {linesOrders}},
        {"SHOP", "ORDER_LINES", {notesLines, linesOrders}},
        {"SHOP", "LINE_NOTES", {notesLines}},
        {"", "ORDER_LINES", {notesLines, linesOrders}},
        {"SCOTT", "ORDERS", {}},
        {"SHOP", "ORDERS' or 'a'='a", {}},
        {"HR", "BADGES", {"FK_VISITS_1: HR.VISITS(BADGE) -> HR.BADGES(CODE)"}},
        {"HR", "VISITS", {"FK_VISITS_1: HR.VISITS(BADGE) -> HR.BADGES(CODE)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Keys(c.schema, c.table), c.keys) << c.schema << "." << c.table;
}

TEST_F(ForeignKeyCatalogTest, ConstraintViewsNameTheKeyReferredTo) {
    // A foreign key names the constraint it refers to and that constraint's owner. Primary and
    // unique constraints leave both empty.
    EXPECT_EQ(catalog_.QueryRows("select CONSTRAINT_NAME, CONSTRAINT_TYPE, R_OWNER, "
                                 "R_CONSTRAINT_NAME from ALL_CONSTRAINTS where OWNER = 'HR' "
                                 "order by CONSTRAINT_NAME"),
              (TRows{{"FK_VISITS_1", "R", "HR", "UK_BADGES_1"},
                     {"PK_BADGES", "P", "", ""},
                     {"UK_BADGES_1", "U", "", ""}}));
    // POSITION gives each column's place in its key, which is the order used when pairing child
    // and parent columns.
    EXPECT_EQ(catalog_.QueryRows("select CONSTRAINT_NAME, COLUMN_NAME, POSITION from "
                                 "ALL_CONS_COLUMNS where OWNER = 'SHOP' and TABLE_NAME = "
                                 "'LINE_NOTES' order by CONSTRAINT_NAME, POSITION"),
              (TRows{{"FK_LINE_NOTES_1", "ORDER_ID", "1"},
                     {"FK_LINE_NOTES_1", "LINE_NO", "2"},
                     {"PK_LINE_NOTES", "NOTE_ID", "1"}}));
}

// The order tables hold what the tests of embedding rely on: an order
// without lines, odd lines with notes and even ones without, a note with
// null keys, and the big order's lines adding up to the bytes asked for.
TEST(OrderSchema, RowsAsTheFixturePromises) {
    // The big order asks for 10000 bytes of line descriptions, on top of three orders of two lines
    // each, with two notes per line.
    test::FakeOracle oracle;
    test::OrderSchemaRows rows{.orders = 3, .linesPerOrder = 2, .notesPerLine = 2,
                               .bigOrderBytes = 10000};
    test::CreateOrderSchema(oracle, rows);
    TDBConnection connection;
    oracle.Logon(connection, "SHOP");
    TDBCatalog catalog(connection);
    // Orders 1 and 2 have two lines and no description lengths. Order 3 has no lines, and the left
    // join still lists it with a count of 0. Order 4, the big one, has three lines whose
    // descriptions add up to 12000.
    EXPECT_EQ(catalog.QueryRows("select O.ORDER_ID, count(L.LINE_NO), sum(length(L.DESCRIPTION)) "
                                "from ORDERS O left join ORDER_LINES L on L.ORDER_ID = O.ORDER_ID "
                                "group by O.ORDER_ID order by O.ORDER_ID"),
              (TRows{{"1", "2", ""}, {"2", "2", ""}, {"3", "0", ""}, {"4", "3", "12000"}}));
    EXPECT_EQ(catalog.QueryRows("select NOTE_ID, ORDER_ID, LINE_NO, NOTE from LINE_NOTES "
                                "order by NOTE_ID"),
              (TRows{{"1", "1", "1", "note 1"},
                     {"2", "1", "1", "note 2"},
                     {"5", "2", "1", "note 5"},
                     {"6", "2", "1", "note 6"},
                     {"13", "", "", "note 13"}}));
    // With three orders, the big order is number 4.
    EXPECT_EQ(rows.BigOrderId(), 4);
}

}  // namespace
}  // namespace quarlen
