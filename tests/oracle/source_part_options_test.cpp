// Session-file keys of the database source options: what each writes, in
// which order, how it reads back (fallback keys, the query's line breaks,
// quoted table names, the older "TableMaps"), and the load that ends on
// the first chosen table.
#include "oracle/source_part_options.h"

#include <gtest/gtest.h>

#include "oracle/db_source_options.h"
#include "oracle/schema_choice_options.h"
#include "platform/ini_file.h"
#include "session/set_options.h"
#include "support/oracle_source_fixture.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;

// Each line-break form (CRLF, lone LF and lone CR) becomes exactly one "{<br>}" marker, and
// decoding always yields CRLF. Traced on the fourth case: in "a\n\r\nb\r\rc" the LF and the CRLF
// after it give two markers between a and b, the two lone CRs give two more, and each of the four
// markers decodes to CRLF.
TEST(SqlLineBreaksTest, EveryLineBreakIsOneMarkerAndReadsBackAsCrLf) {
    struct Case {
        const char* sql;
        const char* stored;
        const char* loaded;
    };
    const Case cases[] = {
        {"select *\r\nfrom EMP", "select *{<br>}from EMP", "select *\r\nfrom EMP"},
        {"select *\nfrom EMP\n", "select *{<br>}from EMP{<br>}", "select *\r\nfrom EMP\r\n"},
        {"select *\rfrom EMP", "select *{<br>}from EMP", "select *\r\nfrom EMP"},
        {"a\n\r\nb\r\rc", "a{<br>}{<br>}b{<br>}{<br>}c", "a\r\n\r\nb\r\n\r\nc"},
        {"select 1 from dual", "select 1 from dual", "select 1 from dual"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeSqlLineBreaks(c.sql), c.stored) << c.sql;
        EXPECT_EQ(DecodeSqlLineBreaks(c.stored), c.loaded) << c.sql;
    }
}

// Entries are split on "|" and their fields on ";" or "#". An entry is chosen when its first field
// is -1, 1, true or True, and 0 leaves it out, so the first call keeps EMP, BONUS and SALGRADE. An
// entry holding only a flag, like "1", has no name and gives nothing, as does empty text.
TEST(TableMapsTest, OlderTableMapsSelectTheTablesMarkedTrue) {
    EXPECT_EQ(ParseTableMaps("-1;EMP;x|0;DEPT;y|1;BONUS|true;SALGRADE"),
              (Names{"EMP", "BONUS", "SALGRADE"}));
    EXPECT_EQ(ParseTableMaps("-1#EMP#EMP|0#DEPT#DEPT|True#BONUS"), (Names{"EMP", "BONUS"}));
    EXPECT_EQ(ParseTableMaps(""), Names{});
    EXPECT_EQ(ParseTableMaps("1"), Names{});
}

class SourceKeysTest : public ::testing::Test {
protected:
    // Splits the written file on LF and drops one trailing CR per line, so the comparison holds
    // for CRLF or LF files. A final line break adds no empty element because the loop stops once
    // start reaches the size.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string text = test::ReadFileBytes(file_);
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    void WriteFile(const std::string& text) const { test::WriteFileBytes(file_, text); }

    test::OracleSourceFixture db_;
    test::ScratchDir dir_;
    // Members are initialized in declaration order: file_ is built from dir_ and ini_ from file_.
    // Moving these fields above the ones they use would read those before construction.
    std::filesystem::path file_ = dir_ / "session.uld";
    TIniFile ini_{file_};
};

// The expected lines fix the key order: column keys first, then schema keys, with SourceTable
// last. They also fix the index base: columns 0 and 2 are written as "1|3" and read back as "0"
// and "2". SourceSchema=SCOTT comes from the fixture, since no schema is set here.
TEST_F(SourceKeysTest, TableSourceWritesItsKeysInOrderAndLoadsThemBack) {
    TTableSourceOptions source(db_.dbFactory, db_.convertFactory);
    source.SetItemName("EMP");
    source.AddSelectedColumn(0, "EMPNO");
    source.AddSelectedColumn(2, "JOB");
    source.SchemaOptions().ShowViews = true;
    source.SaveToIni(ini_, "Convert");
    EXPECT_EQ(Lines(),
              (Names{"[Convert]", "Columns=1|3", "SelectedColumnNames=EMPNO|JOB", "MapColumns=0",
                     "SourceSchema=SCOTT", "ShowViews=1", "SourceTable=EMP"}));

    TTableSourceOptions loaded(db_.dbFactory, db_.convertFactory);
    loaded.LoadFromIni(ini_, "Convert");
    EXPECT_EQ(loaded.SelectedColumnIndexes, (Names{"0", "2"}));
    EXPECT_EQ(loaded.TableOptions().SourceTable, "EMP");
    EXPECT_EQ(loaded.TableOptions().SchemaName, "SCOTT");
    EXPECT_TRUE(loaded.TableOptions().ShowViews);
    EXPECT_EQ(loaded.SchemaOptions().Items.back(), "EMP_NAMES");  // filled again, views included
    EXPECT_TRUE(loaded.SameAs(source));
}

// Schema and Table are read only as fallbacks, because the second file holds both spellings and
// the Source keys win. An empty Columns value gives no indexes, and a missing MapColumns loads as
// false. A non-numeric entry such as "x" makes the load throw.
TEST_F(SourceKeysTest, TableSourceReadsTheOlderSchemaAndTableKeys) {
    WriteFile("[Convert]\r\nSchema=HR\r\nTable=EMPLOYEES\r\nColumns=\r\n");
    TTableSourceOptions loaded(db_.dbFactory, db_.convertFactory);
    loaded.LoadFromIni(ini_, "Convert");
    EXPECT_EQ(loaded.SchemaOptions().SourceSchema, "HR");
    EXPECT_EQ(loaded.TableOptions().SourceTable, "EMPLOYEES");
    EXPECT_TRUE(loaded.SelectedColumnIndexes.empty());
    EXPECT_FALSE(loaded.MapColumns);

    WriteFile("[Convert]\r\nSourceSchema=SCOTT\r\nSchema=HR\r\nSourceTable=EMP\r\nTable=X\r\n");
    loaded.LoadFromIni(ini_, "Convert");
    EXPECT_EQ(loaded.SchemaOptions().SourceSchema, "SCOTT");
    EXPECT_EQ(loaded.TableOptions().SourceTable, "EMP");

    WriteFile("[Convert]\r\nColumns=1|x\r\n");
    EXPECT_THROW(loaded.LoadFromIni(ini_, "Convert"), std::runtime_error);
}

// A query source writes empty column keys and no schema keys before Sql. SameAs must hold although
// the loaded text has CRLF where the original had a lone LF.
TEST_F(SourceKeysTest, QueryTextIsStoredOnOneLine) {
    TQuerySourceOptions source(db_.dbFactory, db_.convertFactory);
    source.QueryOptions().Sql = "select EMPNO\nfrom EMP\r\nwhere SAL > 1000";
    source.SaveToIni(ini_, "Convert");
    EXPECT_EQ(Lines(), (Names{"[Convert]", "Columns=", "SelectedColumnNames=", "MapColumns=0",
                              "Sql=select EMPNO{<br>}from EMP{<br>}where SAL > 1000"}));
    TQuerySourceOptions loaded(db_.dbFactory, db_.convertFactory);
    loaded.LoadFromIni(ini_, "Convert");
    EXPECT_EQ(loaded.QueryOptions().Sql, "select EMPNO\r\nfrom EMP\r\nwhere SAL > 1000");
    EXPECT_TRUE(loaded.SameAs(source));
}

TEST_F(SourceKeysTest, ChosenTablesAreACommaListWithFallbacks) {
    TSchemaChoiceOptions choice(db_.dbFactory);
    choice.ItemsOptions().SelectedItems = {"EMP", "MY TABLE", "DEPT"};
    // The name containing a space is written in double quotes and comes back unquoted on load.
    choice.SaveToIni(ini_, "Convert");
    EXPECT_EQ(Lines(), (Names{"[Convert]", "SourceSchema=SCOTT", "ShowViews=0",
                              "SelectedItems=EMP,\"MY TABLE\",DEPT"}));
    TSchemaChoiceOptions loaded(db_.dbFactory);
    loaded.LoadFromIni(ini_, "Convert");
    EXPECT_EQ(loaded.GetItems(), (Names{"EMP", "MY TABLE", "DEPT"}));
    EXPECT_TRUE(loaded.SameAs(choice));

    struct Case {
        const char* text;
        Names items;
    };
    // Fallback order: Tables is used before Collections, and an empty SelectedItems falls through
    // to Collections. TableMaps is parsed as in ParseTableMaps, and a non-empty SelectedItems wins
    // over TableMaps.
    const Case cases[] = {
        {"Tables=A,B\r\nCollections=C\r\n", {"A", "B"}},
        {"SelectedItems=\r\nCollections=C\r\n", {"C"}},
        {"TableMaps=-1;EMP;e|0;DEPT;d\r\n", {"EMP"}},
        {"SelectedItems=X\r\nTableMaps=-1;EMP;e\r\n", {"X"}},
        {"", {}},
    };
    // The same loaded object serves every case, so each load must replace the earlier list; the
    // empty section proves the "X" left by the case before is cleared.
    for (const Case& c : cases) {
        WriteFile(std::string("[Convert]\r\n") + c.text);
        loaded.LoadFromIni(ini_, "Convert");
        EXPECT_EQ(loaded.GetItems(), c.items) << c.text;
    }
}

// With SetTypeNToN the source keys are read only when MapColumns=1, so the first case selects no
// columns, while SetTypeNTo1 reads them without it. Columns=2 comes back as index "1". In every
// case the table source ends on EMP, the first chosen item, with five origin columns.
TEST_F(SourceKeysTest, ManyTableSetLoadEndsOnTheFirstChosenTable) {
    struct Case {
        const char* setType;
        const char* extra;
        Names selected;
    };
    // Tables-to-collections files carry source keys only when the user mapped columns.
    const Case cases[] = {
        {"SetTypeNToN", "", {}},
        {"SetTypeNToN", "MapColumns=1\r\nColumns=2\r\nSelectedColumnNames=ENAME\r\n", {"1"}},
        {"SetTypeNTo1", "Columns=2\r\nSelectedColumnNames=ENAME\r\n", {"1"}},
    };
    for (const Case& c : cases) {
        WriteFile(std::string("[Convert]\r\nSourceSchema=SCOTT\r\nSelectedItems=EMP,DEPT\r\n") +
                  c.extra);
        TNItemSourceSetOptions set(
            std::make_unique<TSchemaChoiceOptions>(db_.dbFactory),
            std::make_unique<TTableSourceOptions>(db_.dbFactory, db_.convertFactory), c.setType);
        set.LoadFromIni(ini_, "Convert");
        // The cast is on a reference, so a source of another type would throw std::bad_cast
        // instead of yielding null.
        auto& source = dynamic_cast<TTableSourceOptions&>(set.SourceOptions());
        EXPECT_EQ(source.TableOptions().SourceTable, "EMP") << c.setType << c.extra;
        EXPECT_EQ(source.OriginColumns.size(), 5u);
        EXPECT_EQ(source.SelectedColumnIndexes, c.selected) << c.setType << c.extra;
    }
}

// A tables-to-collections file without "MapColumns=" keeps its schema
// through a load and a save: the source options, whose keys are not read,
// must neither read the first table from their own schema nor write that
// schema over the set's.
TEST_F(SourceKeysTest, ManyTableSetKeepsItsSchemaWithoutMapColumns) {
    // JOBS exists only in HR. Two columns can therefore load only if the first chosen table is
    // looked up in the set's schema, not the fixture's SCOTT.
    db_.oracle.RunSql("HR", "CREATE TABLE JOBS (JOB_ID VARCHAR2(10), TITLE VARCHAR2(35));"
                            "INSERT INTO JOBS VALUES ('AD_PRES', 'President');");
    struct Case {
        const char* items;
        std::size_t columns;  // of the first chosen table, once loaded
    };
    // An empty choice leaves no first table, so no columns load.
    const Case cases[] = {{"JOBS", 2}, {"", 0}};
    for (const Case& c : cases) {
        WriteFile(std::string("[Convert]\r\nSourceSchema=HR\r\nShowViews=0\r\nSelectedItems=") +
                  c.items + "\r\n");
        // Two rounds check that the schema survives a save followed by a reload, not only the
        // first load.
        for (int round = 0; round < 2; ++round) {
            TNItemSourceSetOptions set(
                std::make_unique<TSchemaChoiceOptions>(db_.dbFactory),
                std::make_unique<TTableSourceOptions>(db_.dbFactory, db_.convertFactory),
                "SetTypeNToN");
            set.LoadFromIni(ini_, "Convert");
            auto& source = dynamic_cast<TTableSourceOptions&>(set.SourceOptions());
            EXPECT_EQ(source.OriginColumns.size(), c.columns) << c.items << round;
            std::filesystem::path saved = dir_ / ("saved" + std::to_string(round) + ".uld");
            TIniFile out(saved);
            set.SaveToIni(out, "Convert");
            EXPECT_EQ(out.ReadString("Convert", "SourceSchema", ""), "HR") << c.items << round;
            // After the save, SourceSchema must also remain the first key of the section.
            EXPECT_EQ(out.ReadSectionKeys("Convert").front(), "SourceSchema");
            // The saved file is what the next round loads.
            WriteFile(test::ReadFileBytes(saved));
        }
    }
}

}  // namespace
}  // namespace quarlen
