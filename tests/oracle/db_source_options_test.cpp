// The database source options against the test OCI library: refreshing
// (sample and columns), preparing a run (column choice, SQL, structure,
// reader), descriptions, the schema choice and the many-table source sets.
#include "oracle/db_source_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "data/table_struct.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_logon.h"
#include "oracle/db_reader.h"
#include "oracle/db_table_struct.h"
#include "oracle/oracle_date_format_parser.h"
#include "oracle/schema_choice_options.h"
#include "session/set_options.h"
#include "support/oracle_source_fixture.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;

// Fixture whose helpers each return a fresh, unprepared source built on db_'s shared factories, so
// a test can set fields before it calls Refresh or PrepareConvert.
class SourceOptionsTest : public ::testing::Test {
protected:
    // Only the table name is set; the schema comes from the dictionary's current schema, which is
    // "SCOTT" unless a test changes it.
    std::unique_ptr<TTableSourceOptions> TableSource(const std::string& table) {
        auto source = std::make_unique<TTableSourceOptions>(db_.dbFactory, db_.convertFactory);
        source->SetItemName(table);
        return source;
    }
    // The SQL is stored exactly as given; trimming and dropping the semicolon happen later, inside
    // the source.
    std::unique_ptr<TQuerySourceOptions> QuerySource(const std::string& sql) {
        auto source = std::make_unique<TQuerySourceOptions>(db_.dbFactory, db_.convertFactory);
        source->QueryOptions().Sql = sql;
        return source;
    }
    // Every row the reader of a prepared source hands to a run.
    static std::vector<Names> ReadAll(TSourceOptions& source) {
        // Open is called here, so the source must already be prepared; the reader is closed again
        // before the rows are returned.
        TDataReader* reader = source.DataReader();
        reader->Open();
        std::vector<Names> rows;
        for (; reader->HasNext(); reader->Next()) {
            Names row;
            // Every value is read as a string, so a chosen column that matches nothing shows up as
            // "" in the row.
            for (int i = 0; i < reader->GetFieldCount(); ++i) row.push_back(reader->GetValue(i));
            rows.push_back(row);
        }
        reader->Close();
        return rows;
    }

    // Holds the dictionary, logon and factories that every source shares; a change to its
    // dictionary, such as CurrentSchema, reaches any source created after it.
    test::OracleSourceFixture db_;
};

TEST_F(SourceOptionsTest, TableRefreshReadsColumnsAndAtMostTenSampleRows) {
    struct Case {
        const char* table;
        size_t sampleRows;
    };
    // EMP has three rows, so its sample holds all three; NUMS and TEN both give ten, so the sample
    // stops at ten rows.
    for (const Case& c : {Case{"EMP", 3}, Case{"NUMS", 10}, Case{"TEN", 10}}) {
        auto source = TableSource(c.table);
        source->Refresh();
        EXPECT_EQ(source->SampleRows.size(), c.sampleRows) << c.table;
        // No columns are chosen yet, so the reader's SQL is a select * naming the quoted schema
        // and table.
        EXPECT_EQ(source->DBReader().Sql(),
                  std::string("select * from \"SCOTT\".\"") + c.table + "\"");
    }
    auto emp = TableSource("EMP");
    emp->Refresh();
    EXPECT_EQ(emp->OriginColumns, (Names{"EMPNO", "ENAME", "JOB", "SAL", "HIREDATE"}));
    // The third sample row shows how values come back: numbers as written and dates in ISO form
    // with a T separator.
    EXPECT_EQ(emp->SampleRows[2],
              (Names{"7521", "WARD", "SALESMAN", "1250.5", "1981-02-22T00:00:00"}));
    EXPECT_EQ(emp->SourceName, "EMP");
    EXPECT_EQ(emp->ItemName, "EMP");
}

TEST_F(SourceOptionsTest, TablePreparedForChosenColumnsSelectsThemQuotedInThatOrder) {
    auto source = TableSource("EMP");
    // The calls give ENAME before EMPNO, and the SQL must keep that call order rather than the
    // order of the indexes.
    source->AddSelectedColumn(1, "ENAME");
    source->AddSelectedColumn(0, "EMPNO");
    source->PrepareConvert();

    EXPECT_EQ(source->DBReader().Sql(), "select \"ENAME\",\"EMPNO\" from \"SCOTT\".\"EMP\"");
    EXPECT_EQ(source->GetSelectSql(), source->DBReader().Sql());
    EXPECT_EQ(source->DBReader().SourceKind(), kTableSourceKind);
    EXPECT_EQ(source->DBReader().SchemaName(), "SCOTT");
    EXPECT_EQ(source->DBReader().TableName(), "EMP");
    // The column choice is in the SQL: the run gets the reader itself.
    EXPECT_EQ(source->DataReader(), &source->Reader());
    EXPECT_EQ(ReadAll(*source),
              (std::vector<Names>{{"SMITH", "7369"}, {"ALLEN", "7499"}, {"WARD", "7521"}}));

    TTableStruct& tableStruct = source->TableStruct();
    EXPECT_EQ(tableStruct.FieldNames, (Names{"ENAME", "EMPNO"}));
    EXPECT_EQ(tableStruct.SchemaName, "SCOTT");
    EXPECT_EQ(tableStruct.TableName, "EMP");
    // SAL is not chosen, but its DB type is still known, so types cover the whole table while
    // FieldNames follow the choice.
    EXPECT_EQ(tableStruct.FieldDBTypes.Value("SAL"), "NUMBER");
    EXPECT_EQ(tableStruct.DBType, "Oracle");
}

TEST_F(SourceOptionsTest, ColumnsBeyondTheTableConvertAllColumns) {
    auto source = TableSource("DEPT");
    // Index "5" lies past DEPT's three columns and "GONE" names no column, so the whole choice is
    // replaced by every column in table order.
    source->SelectedColumnIndexes = {"0", "5"};
    source->SelectedColumnNames = {"DEPTNO", "GONE"};
    source->PrepareConvert();
    EXPECT_EQ(source->SelectedColumnIndexes, (Names{"0", "1", "2"}));
    EXPECT_EQ(source->SelectedColumnNames, (Names{"DEPTNO", "DNAME", "LOC"}));
    EXPECT_EQ(source->DBReader().Sql(),
              "select \"DEPTNO\",\"DNAME\",\"LOC\" from \"SCOTT\".\"DEPT\"");
    // DEPT has two rows.
    EXPECT_EQ(ReadAll(*source).size(), 2u);
}

TEST_F(SourceOptionsTest, SchemaOfTheSourceIsTheCurrentSchemaOrTheChosenOne) {
    auto source = TableSource("EMP");
    EXPECT_EQ(source->SchemaOptions().SourceSchema, "SCOTT");
    // Only sources created after the change see the new schema; the source above was made while
    // the schema was still "SCOTT".
    db_.dbFactory.GetDictionary().CurrentSchema = "OTHER";
    EXPECT_EQ(TableSource("EMP")->SchemaOptions().SourceSchema, "OTHER");
    // Reset, so the explicit choice below is checked without the override.
    db_.dbFactory.GetDictionary().CurrentSchema.clear();

    // SetSchema updates both the schema options and the table options.
    source->SetSchema("HR");
    EXPECT_EQ(source->SchemaOptions().SourceSchema, "HR");
    EXPECT_EQ(source->TableOptions().SchemaName, "HR");
}

TEST_F(SourceOptionsTest, SchemaListsItsTablesThenItsViews) {
    TSourceSchemaOptions schema(db_.dbFactory);
    // Items is filled when the object is built and holds tables only.
    Names tables = schema.Items;
    EXPECT_NE(std::find(tables.begin(), tables.end(), "EMP"), tables.end());
    EXPECT_EQ(std::find(tables.begin(), tables.end(), "EMP_NAMES"), tables.end());
    schema.ShowViews = true;
    // After ShowViews, FillItems must run again; the views are appended after all the tables,
    // which keep their order.
    schema.FillItems();
    Names expected = tables;
    expected.push_back("EMP_NAMES");
    EXPECT_EQ(schema.Items, expected);
}

TEST_F(SourceOptionsTest, TableDescriptionsNameConnectionSchemaTableAndTypes) {
    // The padded table and schema names come out trimmed in the description and the source name.
    auto source = TableSource(" EMP ");
    source->SetSchema(" SCOTT ");
    std::string connection = db_.dbFactory.GetLogon().GetConnectionName();
    EXPECT_EQ(source->GetSourceDescription(), "DB: " + connection + ", Table: SCOTT.EMP");
    EXPECT_EQ(source->GetSourceName(), "EMP");
    // An empty schema drops the "SCHEMA." prefix.
    source->SetSchema("");
    EXPECT_EQ(source->GetSourceDescription(), "DB: " + connection + ", Table: EMP");

    auto emp = TableSource("EMP");
    emp->PrepareConvert();
    // The description lists field types, so they are worked out from the sample rows before
    // GetDescription is called.
    emp->TableStruct().ReadSourceSampleForFieldTypes(emp->SampleRows);
    std::string description = emp->GetDescription();
    // Calling rfind at position 0 checks that the description starts with this text; its lines end
    // with CRLF.
    EXPECT_EQ(
        description.rfind("DataConvertModel class TTableSourceOptions\r\nSource:DB: " + connection +
                              ", Table: SCOTT.EMP\r\nSource Field Type:\r\nEMPNO=ftInteger\r\n",
                          0),
        0u)
        << description;
    // The DB types follow in their own section after the field types.
    EXPECT_NE(description.find("\r\nSource Field DB Type:\r\nEMPNO=NUMBER\r\nENAME=VARCHAR2"),
              std::string::npos)
        << description;
}

TEST_F(SourceOptionsTest, QueryIsReadTrimmedWithoutItsSemicolon) {
    // The leading spaces, the semicolon and the trailing CRLF are removed, but the space before
    // the semicolon stays in the SQL.
    auto source = QuerySource("  select ENAME, SAL from EMP order by EMPNO ;  \r\n");
    // A query names no table, so both its source name and its item name are "Data".
    EXPECT_EQ(source->SourceName, "Data");
    EXPECT_EQ(source->ItemName, "Data");
    source->PrepareConvert();
    EXPECT_EQ(source->DBReader().Sql(), "select ENAME, SAL from EMP order by EMPNO ");
    EXPECT_EQ(source->DBReader().SourceKind(), kQuerySourceKind);
    // The sample of an ordered query is limited from outside and keeps its rows.
    EXPECT_EQ(source->SampleRows,
              (std::vector<Names>{{"SMITH", "800"}, {"ALLEN", "1600"}, {"WARD", "1250.5"}}));
    EXPECT_EQ(source->OriginColumns, (Names{"ENAME", "SAL"}));
    EXPECT_EQ(source->TableStruct().FieldNames, (Names{"ENAME", "SAL"}));
    EXPECT_EQ(ReadAll(*source).size(), 3u);
}

// Two query sessions never share a bad-rows file: it is named after the
// session file and the item.
TEST_F(SourceOptionsTest, QueryBadRowsFileIsNamedAfterItsSessionFileAndItem) {
    struct Case {
        const char* sessionFile;
        const char* item;
        const char* fileName;
    };
    // The session file stem is lowercased with its spaces kept, then joined by "_" to the
    // lowercased item and "_bad.csv". An empty item drops its part, no session file leaves only
    // the item, and when both are empty the name is "query_bad.csv".
    for (const Case& c : {Case{"/jobs/weekly.ulq", "Data", "weekly_data_bad.csv"},
                          Case{"/jobs/Daily Sales.ulq", "Data", "daily sales_data_bad.csv"},
                          Case{"/jobs/weekly.ulq", "", "weekly_bad.csv"},
                          Case{"", "Data", "data_bad.csv"}, Case{"", "", "query_bad.csv"}}) {
        auto source = QuerySource("select ENAME from EMP");
        source->SessionFileName = c.sessionFile;
        source->ItemName = c.item;
        // ConfigDataReader alone sets the bad-rows name, without preparing or running the query.
        source->ConfigDataReader();
        // Only the file name is compared; the directory is not checked.
        EXPECT_EQ(std::filesystem::path(source->DBReader().GetBadFileName()).filename(),
                  c.fileName)
            << c.sessionFile << " " << c.item;
    }
}

TEST_F(SourceOptionsTest, QuerySampleWithAConditionIsNotEmpty) {
    // The sample limit is applied around the query, so its WHERE clause still holds and IDs 21 to
    // 25 come back.
    auto source = QuerySource("select ID from NUMS where ID > 20");
    source->Refresh();
    EXPECT_EQ(source->SampleRows, (std::vector<Names>{{"21"}, {"22"}, {"23"}, {"24"}, {"25"}}));
}

TEST_F(SourceOptionsTest, QueryColumnChoiceIsPickedFromTheReader) {
    auto source = QuerySource("select EMPNO, ENAME, SAL from EMP order by EMPNO");
    // "empno" matches column 0 regardless of case, while "GONE" matches nothing and gets index
    // "-1". The names decide the result over the given indexes, so the first row reads 800, 7369,
    // "".
    source->SelectedColumnNames = {"SAL", "empno", "GONE"};
    source->SelectedColumnIndexes = {"2", "0", "1"};
    source->PrepareConvert();
    TDataReader* reader = source->DataReader();
    // A query's SQL is not rewritten, so a picking reader wraps Reader.
    EXPECT_NE(reader, &source->Reader());
    EXPECT_EQ(source->SelectedColumnIndexes, (Names{"2", "0", "-1"}));
    EXPECT_EQ(ReadAll(*source)[0], (Names{"800", "7369", ""}));

    source->SelectedColumnNames = {"EMPNO", "ENAME", "SAL"};
    // Choosing all columns in query order gives back the plain reader without another
    // PrepareConvert.
    EXPECT_EQ(source->DataReader(), &source->Reader());
}

TEST_F(SourceOptionsTest, QueryDescriptionIsShortenedPastEightyFourCharacters) {
    // A description of up to 84 characters is kept whole. long100 is 7 + 93 = 100 characters, so
    // it is cut to its first 80 characters plus " ...".
    std::string short84(84, 'q');
    EXPECT_EQ(QuerySource(short84)->GetSourceDescription(), short84);
    std::string long100 = "select " + std::string(93, 'x');
    EXPECT_EQ(QuerySource(long100)->GetSourceDescription(), long100.substr(0, 80) + " ...");

    auto source = QuerySource("select EMPNO from EMP");
    source->PrepareConvert();
    // The whole text is compared, so a query's description ends after its field types, with no
    // trailing CRLF and no DB type section.
    EXPECT_EQ(source->GetDescription(),
              "DataConvertModel class TQuerySourceOptions\r\nSource:select EMPNO from "
              "EMP\r\nSource Field Type:\r\n"
              "EMPNO=ftInteger");
}

TEST_F(SourceOptionsTest, BrokenQueryFailsThePreparationWithTheServersMessage) {
    auto source = QuerySource("select * from MISSING");
    try {
        // Preparation must throw; if it returns, FAIL marks the test as failed.
        source->PrepareConvert();
        FAIL() << "prepared";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-00942: table or view does not exist"),
                  std::string::npos)
            << e.what();
    }
    // After a failed preparation the columns are still empty.
    EXPECT_TRUE(source->OriginColumns.empty());
}

TEST_F(SourceOptionsTest, SameAsComparesEveryKeyOfTheSource) {
    auto a = TableSource("EMP"), b = TableSource("EMP");
    EXPECT_TRUE(a->SameAs(*b));
    // Each change below, taken on its own, makes the sources differ: ShowViews, the case of the
    // table name, MapColumns and a column choice.
    b->SchemaOptions().ShowViews = true;
    EXPECT_FALSE(a->SameAs(*b));
    b = TableSource("emp");
    EXPECT_FALSE(a->SameAs(*b));
    b = TableSource("EMP");
    b->MapColumns = true;
    EXPECT_FALSE(a->SameAs(*b));
    b = TableSource("EMP");
    b->AddSelectedColumn(0, "EMPNO");
    EXPECT_FALSE(a->SameAs(*b));

    // Query SQL is compared after trimming, and CRLF counts the same as LF.
    auto q = QuerySource("select 1 from dual"), r = QuerySource("  select 1 from dual \r\n");
    EXPECT_TRUE(q->SameAs(*r));
    r->QueryOptions().Sql = "select 1\nfrom dual";
    EXPECT_TRUE(QuerySource("select 1\r\nfrom dual")->SameAs(*r));
    r->QueryOptions().Sql = "select 2 from dual";
    EXPECT_FALSE(q->SameAs(*r));
    // A table source and a query source never compare equal, whichever side calls SameAs.
    EXPECT_FALSE(q->SameAs(*a));
    EXPECT_FALSE(a->SameAs(*q));
}

TEST_F(SourceOptionsTest, ColumnStructuresGetTheOracleDateParser) {
    // The parser creator is global, so it is reset to nullptr at the end to keep it out of other
    // tests.
    TDBConvertObjectFactory::InstallDateFormatParserCreator();
    auto source = TableSource("EMP");
    source->PrepareConvert();
    EXPECT_NE(dynamic_cast<TOracleDateFormatParser*>(&source->TableStruct().DateParser()), nullptr);
    SetDateFormatParserCreator(nullptr);
}

class SchemaChoiceTest : public SourceOptionsTest {
protected:
    std::unique_ptr<TSchemaChoiceOptions> Choice(Names tables) {
        // The schema comes from the dictionary ("SCOTT"), and the given tables become the selected
        // items in the order given.
        auto choice = std::make_unique<TSchemaChoiceOptions>(db_.dbFactory);
        choice->ItemsOptions().SelectedItems = std::move(tables);
        return choice;
    }
};

TEST_F(SchemaChoiceTest, ChoiceAppliesItsTablesToATableSource) {
    auto choice = Choice({"DEPT", "EMP"});
    EXPECT_EQ(choice->GetItemCount(), 2);
    EXPECT_EQ(choice->GetFirstItem(), "DEPT");
    EXPECT_EQ(choice->GetItems(), (Names{"DEPT", "EMP"}));
    // IndexOfItem ignores case and returns -1 for a table that is not chosen.
    EXPECT_EQ(choice->IndexOfItem("emp"), 1);
    EXPECT_EQ(choice->IndexOfItem("BONUS"), -1);
    EXPECT_EQ(choice->GetSetName(), "SCOTT");

    auto source = TableSource("");
    source->SetSchema("OTHER");
    // ApplyItem replaces the source's "OTHER" schema with the choice's schema and sets both the
    // table and the item name.
    choice->ApplyItem(*source, 1);
    EXPECT_EQ(source->SchemaOptions().SourceSchema, "SCOTT");
    EXPECT_EQ(source->TableOptions().SourceTable, "EMP");
    EXPECT_EQ(source->ItemName, "EMP");
    // Index 2 is past the two chosen tables; a query source cannot take a table at all.
    EXPECT_THROW(choice->ApplyItem(*source, 2), std::out_of_range);
    auto query = QuerySource("select 1 from dual");
    EXPECT_THROW(choice->ApplyItem(*query, 0), std::runtime_error);

    // An empty choice gives "" rather than throwing.
    EXPECT_EQ(Choice({})->GetFirstItem(), "");
    choice->SchemaOptions().SourceSchema.clear();
    EXPECT_EQ(choice->GetSetName(), "");  // the connection's database name, empty for Oracle
}

TEST_F(SchemaChoiceTest, SameAsComparesSchemaAndChosenTablesInOrder) {
    auto a = Choice({"DEPT", "EMP"});
    EXPECT_TRUE(a->SameAs(*Choice({"DEPT", "EMP"})));
    // The order of the chosen tables counts.
    EXPECT_FALSE(a->SameAs(*Choice({"EMP", "DEPT"})));
    auto b = Choice({"DEPT", "EMP"});
    b->SchemaOptions().SourceSchema = "HR";
    EXPECT_FALSE(a->SameAs(*b));
}

class SourceSetTest : public SchemaChoiceTest {
protected:
    std::unique_ptr<TNItemSourceSetOptions> Set(const std::string& setType) {
        // Each set pairs a choice of EMP then DEPT with a table source that has no table yet;
        // setType picks the kind of set.
        return std::make_unique<TNItemSourceSetOptions>(Choice({"EMP", "DEPT"}), TableSource(""),
                                                        setType);
    }
    TTableSourceOptions& Source(TSourceSetOptions& set) {
        // A reference dynamic_cast throws std::bad_cast if the set holds some other kind of
        // source.
        return dynamic_cast<TTableSourceOptions&>(set.SourceOptions());
    }
};

TEST_F(SourceSetTest, ManyToManyWithoutMappedColumnsConvertsEveryColumnOfEachTable) {
    auto set = Set("SetTypeNToN");
    EXPECT_EQ(set->SourceOptions().SetType, "SetTypeNToN");
    EXPECT_EQ(set->GetItemCount(), 2);
    EXPECT_EQ(set->GetSetTitle(), "SCOTT");
    set->SelectItem(0);
    TTableSourceOptions& source = Source(*set);
    source.PrepareConvert();
    source.ClearSelection();
    // The column choice is made while EMP is selected.
    source.AddSelectedColumn(1, "ENAME");

    set->SelectItem(1);
    EXPECT_EQ(source.TableOptions().SourceTable, "DEPT");
    // SelectItem refreshes the source, so the sample now holds DEPT's two rows.
    EXPECT_EQ(source.SampleRows.size(), 2u);
    source.PrepareConvert();
    // In a many-to-many set without MapColumns, the EMP choice is dropped and every DEPT column is
    // converted.
    EXPECT_EQ(source.DBReader().Sql(),
              "select \"DEPTNO\",\"DNAME\",\"LOC\" from \"SCOTT\".\"DEPT\"");
}

// The session keeps a table's embeds under "SCHEMA.TABLE" in a one-table
// session, under the item map's name in a set of tables, a query's under "".
TEST_F(SourceSetTest, EmbedsAreKeptUnderTheNameTheSessionGivesTheItem) {
    auto table = TableSource("EMP");
    // A lone table is named "SCHEMA.TABLE", and without a schema it is just the table.
    EXPECT_EQ(table->EmbedItemName(), "SCOTT.EMP");
    table->SetSchema("HR");
    EXPECT_EQ(table->EmbedItemName(), "HR.EMP");
    table->SetSchema("");
    EXPECT_EQ(table->EmbedItemName(), "EMP");
    for (const char* setType : {"SetTypeNTo1", "SetTypeNToN"}) {
        auto set = Set(setType);
        set->SelectItem(1);
        // Inside a set, in both kinds, the name is the bare table with no schema.
        EXPECT_EQ(set->SourceOptions().EmbedItemName(), "DEPT") << setType;
    }
    EXPECT_EQ(QuerySource("select ENAME from EMP")->EmbedItemName(), "");
}

TEST_F(SourceSetTest, MappedColumnsAndManyToOneKeepTheChoice) {
    for (const char* setType : {"SetTypeNTo1", "SetTypeNToN"}) {
        auto set = Set(setType);
        TTableSourceOptions& source = Source(*set);
        // MapColumns is on only for the many-to-many case; in both cases the DNAME choice made
        // before switching to DEPT is kept.
        source.MapColumns = std::string(setType) == "SetTypeNToN";
        source.AddSelectedColumn(1, "DNAME");
        set->SelectItem(1);
        source.PrepareConvert();
        EXPECT_EQ(source.DBReader().Sql(), "select \"DNAME\" from \"SCOTT\".\"DEPT\"") << setType;
    }
}

}  // namespace
}  // namespace quarlen
