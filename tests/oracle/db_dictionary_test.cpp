// The Oracle dictionary, the SQL executor and the database table structure
// through the object factory, against the test OCI library.
#include "oracle/db_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dbaccess/db_connection.h"
#include "dbaccess/db_error.h"
#include "dbaccess/db_query.h"
#include "oracle/db_helper.h"
#include "oracle/db_logon.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_table_struct.h"
#include "oracle/sql_executor.h"
#include "support/fake_oracle.h"
#include "support/log_catcher.h"
#include "support/oracle_source_fixture.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;

// Flattens a name/value list into "Name=Value;" pairs so that a whole list compares as one string.
std::string Lines(const TNameValueList& list) {
    std::string text;
    for (const auto& line : list) text += line.Name + "=" + line.Value + ";";
    return text;
}

// Each test gets a fresh fake server. SCOTT holds EMP, with a primary key, a default, a unique
// column, a two-column index and many column types. It also holds the quoted mixed-case table
// "Mixed" and a view. HR holds a second, two-column EMP so that schema filters can be told apart.
class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        oracle_.RunSql(
            "SCOTT",
            "CREATE TABLE EMP (ID NUMBER(10) NOT NULL PRIMARY KEY, NAME VARCHAR2(20) DEFAULT "
            "'n/a', "
            "EMAIL VARCHAR2(40) UNIQUE, DEPT_ID NUMBER, HIRED DATE NOT NULL, SAL NUMBER(10,2), "
            "CODE CHAR(3), NOTE CLOB, TS \"TIMESTAMP(3) WITH TIME ZONE\");"
            "CREATE INDEX EMP_DEPT_NAME ON EMP (DEPT_ID, NAME);"
            "CREATE TABLE \"Mixed\" (K NUMBER(5,0));"
            "CREATE VIEW EMP_V AS SELECT ID, NAME FROM EMP;");
        oracle_.RunSql("HR", "CREATE TABLE EMP (X VARCHAR2(5), Y NUMBER);");
        // Logging on comes after the tables exist.
        Logon();
    }

    void Logon() {
        ASSERT_TRUE(factory_.GetLogon().LogonFromParams(
            {"oracle_username=scott", "oracle_password=tiger", "oracle_database=FAKEDB"}));
        // Clearing the trace here means Executed sees only the statements run by the test body.
        oracle_.ClearTrace();
    }

    // Keeps trace lines that begin with "execute " and strips those 8 characters, leaving the
    // statement texts in the order they ran.
    std::vector<std::string> Executed() const {
        std::vector<std::string> statements;
        for (const auto& line : oracle_.TraceLines())
            if (line.rfind("execute ", 0) == 0) statements.push_back(line.substr(8));
        return statements;
    }

    // oracle_ is declared before factory_, so the fake exists before the factory and outlives it.
    // dictionary_ must be declared after factory_ because it is bound from it.
    test::FakeOracle oracle_;
    TDBObjectFactory factory_{"Oracle"};
    TDBDictionary& dictionary_ = factory_.GetDictionary();
};

// The factory named "Oracle" hands out the Oracle dictionary, which shares the logon's connection
// object. Its connection name is user@database taken from the logon parameters. A pivot query is
// one whose record count cannot be queried.
TEST_F(DictionaryTest, FactoryBindsDictionaryToTheLogonsConnection) {
    EXPECT_EQ(dictionary_.ClassName(), "TOracleDBDictionary");
    EXPECT_EQ(&dictionary_.Connection(), &factory_.GetConnection());
    EXPECT_EQ(dictionary_.Helper().ClassName(), "TOracleDBHelper");
    EXPECT_EQ(dictionary_.GetProviderName(), "Oracle");
    EXPECT_TRUE(dictionary_.IsServerDatabase());
    EXPECT_EQ(dictionary_.GetConnectionName(), "scott@FAKEDB");
    EXPECT_FALSE(dictionary_.CanQueryRecCount("select * from t pivot (sum(a) for b in (1))"));
}

// A table's list holds the keys where it is child or parent: DEPT is only referenced (FK_EMP_2),
// while EMP has both. Asking again runs exactly the one catalogue statement.
TEST_F(DictionaryTest, ForeignKeysOfATableInBothDirections) {
    test::CreateDeptEmpSchema(oracle_);
    struct Case {
        const char* table;
        Names constraints;
    };
    for (const Case& c : {Case{"DEPT", {"FK_EMP_2"}}, Case{"EMP", {"FK_EMP_1", "FK_EMP_2"}}}) {
        Names constraints;
        for (const TDBForeignKey& key : dictionary_.GetForeignKeys("SHOP", c.table))
            constraints.push_back(key.Constraint);
        EXPECT_EQ(constraints, c.constraints) << c.table;
    }
    const TDBForeignKey dept = dictionary_.GetForeignKeys("SHOP", "DEPT").at(0);
    EXPECT_EQ(dept.ChildOwner + "." + dept.ChildTable, "SHOP.EMP");
    EXPECT_EQ(dept.ChildColumns, Names{"DEPTNO"});
    EXPECT_EQ(dept.ParentOwner + "." + dept.ParentTable, "SHOP.DEPT");
    EXPECT_EQ(dept.ParentColumns, Names{"DEPTNO"});
    oracle_.ClearTrace();
    dictionary_.GetForeignKeys("SHOP", "DEPT");
    EXPECT_EQ(Executed(), Names{TDBCatalog::ForeignKeysSql("SHOP", "DEPT")});
}

TEST_F(DictionaryTest, SchemasAndCurrentSchema) {
    // PUBLIC is no user but is added by the union with dual, and order by 1 sorts it among the
    // user names.
    EXPECT_EQ(dictionary_.GetSchemas(), (Names{"HR", "PUBLIC", "SCOTT"}));
    EXPECT_EQ(dictionary_.GetCurrentSchema(), "SCOTT");
    EXPECT_EQ(Executed(),
              (Names{TOracleDBDictionary::SchemasSql(), TOracleDBDictionary::CurrentSchemaSql()}));
    EXPECT_EQ(TOracleDBDictionary::SchemasSql(),
              "select username from sys.all_users  union all  select 'PUBLIC' username from dual  "
              "order by 1");
}

// Once the logon has disconnected, the current schema comes back as an empty string, while the
// schema list throws.
TEST_F(DictionaryTest, CurrentSchemaIsEmptyWhenItCannotBeAsked) {
    factory_.GetLogon().Disconnect();
    EXPECT_EQ(dictionary_.GetCurrentSchema(), "");
    EXPECT_THROW(dictionary_.GetSchemas(), std::exception);
}

TEST_F(DictionaryTest, TablesAndViews) {
    // Views are not tables. Lookups keep letter case, so "Mixed" is listed as created and "scott"
    // finds nothing.
    EXPECT_EQ(dictionary_.GetTables("SCOTT"), (Names{"EMP", "Mixed"}));
    EXPECT_EQ(dictionary_.GetTables("HR"), Names{"EMP"});
    EXPECT_EQ(dictionary_.GetViews("SCOTT"), Names{"EMP_V"});
    EXPECT_TRUE(dictionary_.GetViews("HR").empty());
    EXPECT_TRUE(dictionary_.GetTables("scott").empty()) << "names keep their letter case";
}

TEST_F(DictionaryTest, FieldTypes) {
    // With a schema the query adds an OWNER condition, and HR's two columns come in COLUMN_ID
    // order.
    EXPECT_EQ(Lines(dictionary_.GetDBFieldTypes("HR", "EMP")), "X=VARCHAR2;Y=NUMBER;");
    EXPECT_EQ(Executed().back(),
              "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='EMP'  and "
              "OWNER='HR'  order by "
              "COLUMN_ID");
    // Without a schema every visible table of that name answers.
    EXPECT_EQ(dictionary_.GetDBFieldTypes("", "EMP").Count(), 11u);
    // The empty schema drops the OWNER condition, which is why the count above is SCOTT's 9
    // columns plus HR's 2, making 11.
    EXPECT_EQ(Executed().back(),
              "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='EMP'  order by "
              "COLUMN_ID");
    // A name given in double quotes is the name inside them.
    EXPECT_EQ(Lines(dictionary_.GetDBFieldTypes(" SCOTT ", " \"Mixed\" ")), "K=NUMBER;");
}

// Each quote in a name is doubled, so the whole text stays one literal naming a table that does
// not exist. The schema argument, GetTableInfo and GetUniqueColumns get the same treatment and
// find nothing.
TEST_F(DictionaryTest, NameWithAQuoteCannotChangeTheStatement) {
    const std::string injected = "EMP' or 'x'='x";
    EXPECT_TRUE(dictionary_.GetDBFieldTypes("SCOTT", injected).Empty());
    EXPECT_EQ(Executed().back(),
              "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='EMP'' or "
              "''x''=''x'  and "
              "OWNER='SCOTT'  order by COLUMN_ID");
    EXPECT_TRUE(dictionary_.GetDBFieldTypes(injected, "EMP").Empty());
    std::unique_ptr<TTableInfo> info = dictionary_.GetTableInfo("SCOTT' or 'x'='x", injected);
    EXPECT_TRUE(info->FieldNames.empty());
    EXPECT_TRUE(info->IndexColumns.Empty());
    EXPECT_TRUE(info->PrimaryKeyFields.Empty());
    EXPECT_TRUE(dictionary_.GetUniqueColumns("SCOTT", injected).empty());
}

TEST_F(DictionaryTest, TableInfo) {
    test::LogCatcher log(TLogLevel::Info);
    std::unique_ptr<TTableInfo> info = dictionary_.GetTableInfo("SCOTT", "EMP");
    // The dictionary logs one info line per GetTableInfo, naming schema and table.
    EXPECT_EQ(log.Count("[info]\tTOracleDBDictionary.GetTableInfo: SCOTT.EMP"), 1u)
        << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(info->SchemaName, "SCOTT");
    EXPECT_EQ(info->TableName, "EMP");
    EXPECT_EQ(info->FieldNames,
              (Names{"ID", "NAME", "EMAIL", "DEPT_ID", "HIRED", "SAL", "CODE", "NOTE", "TS"}));
    // Types come in lower case with precision and scale, and a NUMBER declared without them shows
    // as "number(,)".
    EXPECT_EQ(Lines(info->FieldDBTypes),
              "ID=number(10,0);NAME=varchar2(20);EMAIL=varchar2(40);DEPT_ID=number(,);HIRED=date;"
              "SAL=number(10,2);"
              "CODE=char(3);NOTE=clob;TS=timestamp(3) with time zone;");
    // -1 marks a NOT NULL column and 0 a nullable one.
    EXPECT_EQ(Lines(info->NotNullFields),
              "ID=-1;NAME=0;EMAIL=0;DEPT_ID=0;HIRED=-1;SAL=0;CODE=0;NOTE=0;TS=0;");
    // Defaults keep their SQL text, quotes included, and a column without one has an empty value.
    EXPECT_EQ(info->DefaultValues.Value("NAME"), "'n/a'");
    EXPECT_EQ(info->DefaultValues.Value("ID"), "");
    EXPECT_EQ(Lines(info->PrimaryKeyFields), "ID=-1;");
    // The primary key and the unique constraint show up as indexes named PK_EMP and UK_EMP_1,
    // beside the explicit index.
    EXPECT_EQ(info->IndexColumns.Value("EMP_DEPT_NAME"), "DEPT_ID,NAME");
    EXPECT_EQ(info->IndexColumns.Value("PK_EMP"), "ID");
    EXPECT_EQ(info->IndexColumns.Value("UK_EMP_1"), "EMAIL");
    // KeyKinds mixes column names, which read "No", with index names, which read their uniqueness.
    EXPECT_EQ(info->KeyKinds.Value("ID"), "No");
    EXPECT_EQ(info->KeyKinds.Value("TS"), "No");
    EXPECT_EQ(info->KeyKinds.Value("EMP_DEPT_NAME"), "NON_UNIQUE");
    EXPECT_EQ(info->KeyKinds.Value("PK_EMP"), "UNIQUE");
    EXPECT_EQ(info->KeyKinds.Value("UK_EMP_1"), "UNIQUE");

    std::vector<std::string> statements = Executed();
    // There are exactly three statements, in a fixed order: columns, then index columns with their
    // uniqueness, then primary key columns.
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0], TOracleDBDictionary::ColumnsSql("SCOTT", "EMP"));
    EXPECT_EQ(statements[1],
              "SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, "
              "user_indexes i where "
              "c.index_name=i.index_name and c.table_name=i.table_name and i.TABLE_NAME='EMP'  and "
              "i.TABLE_OWNER='SCOTT' ");
    EXPECT_EQ(statements[2],
              "SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols WHERE "
              "cons.constraint_type = "
              "'P' AND cons.constraint_name = cols.constraint_name AND cons.table_name = "
              "cols.table_name AND "
              "cons.owner = cols.owner AND cons.table_name='EMP' AND cons.owner='SCOTT' ");
}

TEST_F(DictionaryTest, TableInfoOfAnUnknownTableIsEmpty) {
    // An unknown table gives an empty result, not an error.
    std::unique_ptr<TTableInfo> info = dictionary_.GetTableInfo("SCOTT", "NOPE");
    EXPECT_TRUE(info->FieldNames.empty());
    EXPECT_TRUE(info->KeyKinds.Empty());
}

TEST_F(DictionaryTest, UniqueColumnsAreSingleColumnUniqueIndexes) {
    // Only unique indexes of a single column count: PK_EMP gives ID and UK_EMP_1 gives EMAIL. The
    // two-column EMP_DEPT_NAME is neither unique nor single.
    EXPECT_EQ(dictionary_.GetUniqueColumns("SCOTT", "EMP"), (Names{"ID", "EMAIL"}));
}

TEST_F(DictionaryTest, StatementTexts) {
    // The select trims blanks and double-quotes each name, and an empty schema leaves the table
    // unqualified.
    EXPECT_EQ(dictionary_.GetSelectAllSql(" SCOTT", "EMP "), "select * from \"SCOTT\".\"EMP\"");
    EXPECT_EQ(dictionary_.GetDropTableSql("", "EMP"), "drop table \"EMP\"");
    // A drop names the catalogue's table exactly: blanks and case are its own.
    EXPECT_EQ(dictionary_.GetDropTableSql("Sales ", " EMP"), "drop table \"Sales \".\" EMP\"");
    // A double quote in either name would end the quoted identifier, so the drop refuses it with
    // invalid_argument.
    EXPECT_THROW(dictionary_.GetDropTableSql("SCOTT", "EMP\" cascade constraints --"),
                 std::invalid_argument);
    EXPECT_THROW(dictionary_.GetDropTableSql("SCOTT\"", "EMP"), std::invalid_argument);
}

TEST_F(DictionaryTest, ServerVersion) {
    // Without the version view the query fails, and the error is raised rather than turned into an
    // empty string.
    EXPECT_THROW(dictionary_.GetServerVersion(), EDatabaseError);
    oracle_.RunSql(
        "SCOTT",
        "CREATE TABLE PRODUCT_COMPONENT_VERSION (PRODUCT VARCHAR2(80), VERSION VARCHAR2(20));"
        "INSERT INTO PRODUCT_COMPONENT_VERSION VALUES ('NLSRTL ', '19.0.0.0.0'),"
        "('Oracle Database 19c Enterprise Edition ', '19.0.0.0.0');");
    // The text reported is the Oracle Database row, not the NLSRTL row. Its product's trailing
    // blank is kept, so two spaces stand before the version.
    EXPECT_EQ(dictionary_.GetServerVersion(), "Oracle Database 19c Enterprise Edition  19.0.0.0.0");
}

// --- SQL executor --------------------------------------------------------------------

TEST_F(DictionaryTest, ExecutorRunsEveryStatementAndStopsAtTheFirstError) {
    TSqlExecutor& executor = factory_.GetSqlExecutor();
    // The script holds three statements separated by a semicolon and newline, the last one without
    // a semicolon.
    EXPECT_TRUE(executor.Execute(
        "create table T1 (A NUMBER);\ninsert into T1 values (1);\ninsert into T1 values (2)"));
    EXPECT_EQ(dictionary_.GetTables("SCOTT"), (Names{"EMP", "Mixed", "T1"}));

    try {
        // Value 3 is inserted, the missing table fails, and 5 never runs, so T1 ends with 1, 2 and
        // 3 and the count below is 3. Statement() gives the failing statement without its
        // separator.
        executor.Execute(
            "insert into T1 values (3);\ninsert into NOPE values (4);\ninsert into T1 values (5)");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-00942"), std::string::npos) << e.what();
        EXPECT_EQ(e.Statement(), "insert into NOPE values (4)");
    }
    TDBQuery query(factory_.GetConnection());
    query.SetSQL("select count(*) from T1");
    query.Open();
    EXPECT_EQ(query.AsString(0), "3");

    // A drop built by the dictionary runs through the executor, and the table leaves the list.
    EXPECT_TRUE(executor.Execute(dictionary_.GetDropTableSql("SCOTT", "T1")));
    EXPECT_EQ(dictionary_.GetTables("SCOTT"), (Names{"EMP", "Mixed"}));
}

// --- Table structure --------------------------------------------------------------------

TEST_F(DictionaryTest, TableStructFromTheDatabase) {
    TDBTableStruct tableStruct;
    // SetFactory takes the database type from the factory, "Oracle" here.
    tableStruct.SetFactory(&factory_);
    EXPECT_EQ(tableStruct.DBType, "Oracle");
    tableStruct.SchemaName = "SCOTT";
    tableStruct.TableName = "EMP";
    oracle_.ClearTrace();
    test::LogCatcher log(TLogLevel::Info);
    // FillStruct runs select * with where 1=0 and a prefetch of 1, which yields column
    // descriptions without fetching rows.
    tableStruct.FillStruct();

    EXPECT_EQ(tableStruct.FieldNames,
              (Names{"ID", "NAME", "EMAIL", "DEPT_ID", "HIRED", "SAL", "CODE", "NOTE", "TS"}));
    // Unlike in GetTableInfo, these types come in upper case.
    EXPECT_EQ(tableStruct.FieldDBTypes.Value("HIRED"), "DATE");
    EXPECT_EQ(tableStruct.FieldDBTypes.Value("TS"), "TIMESTAMP(3) WITH TIME ZONE");
    // Every NUMBER maps to ftFloat, even the integer NUMBER(10). CLOB maps to ftMemo, DATE to
    // ftDateTime, and the time zone timestamp to ftTimeStamp.
    EXPECT_EQ(Lines(tableStruct.GetFieldTypesText()),
              "ID=ftFloat;NAME=ftString;EMAIL=ftString;DEPT_ID=ftFloat;HIRED=ftDateTime;SAL="
              "ftFloat;CODE=ftString;"
              "NOTE=ftMemo;TS=ftTimeStamp;");
    EXPECT_EQ(Executed().back(), "select * from \"SCOTT\".\"EMP\" where 1=0");
    std::vector<std::string> trace = oracle_.TraceLines();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "prefetch 1"), trace.end());
    EXPECT_EQ(log.Count("[info]\tTDBTableStruct.FillStruct, DBType: Oracle"), 1u);
    EXPECT_EQ(log.Count("[info]\tTDBTableStruct.FillStruct, FetchFieldNamesAndTypes: select * from "
                        "\"SCOTT\".\"EMP\" "
                        "where 1=0"),
              1u);

    // Any query can supply the fields. A column alias becomes the field name, and the earlier
    // fields are replaced, not added to.
    tableStruct.FetchFieldNamesAndTypes("select ID, NAME N from EMP");
    EXPECT_EQ(tableStruct.FieldNames, (Names{"ID", "N"}));
    EXPECT_EQ(tableStruct.FieldTypes.size(), 2u);
}

TEST_F(DictionaryTest, TableStructFailuresAreRaised) {
    TDBTableStruct tableStruct;
    // FillStruct throws runtime_error first without a factory, then without a table name. An
    // unknown table or a broken query fails as EDatabaseError.
    EXPECT_THROW(tableStruct.FillStruct(), std::runtime_error);
    tableStruct.SetFactory(&factory_);
    EXPECT_THROW(tableStruct.FillStruct(), std::runtime_error) << "no table name";
    tableStruct.TableName = "NOPE";
    EXPECT_THROW(tableStruct.FillStruct(), EDatabaseError);
    EXPECT_THROW(tableStruct.FetchFieldNamesAndTypes("select broken from"), EDatabaseError);
}

}  // namespace
}  // namespace quarlen
