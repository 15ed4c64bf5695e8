// Reading the related rows of an item by merging ordered cursors, against
// the test OCI library: children arrays and sub-documents, parents without
// children, null keys, composite keys, nesting three levels down, numeric
// and binary key order, a query item, cached and merged referenced tables,
// keys out of order, orphans, and children read one parent at a time.
#include "oracle/embed_merge.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/log.h"
#include "dbaccess/db_connection.h"
#include "oracle/db_helper.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_reader.h"
#include "oracle/db_source_options.h"
#include "oracle/embed_key.h"
#include "support/fake_oracle.h"
#include "support/log_catcher.h"
#include "support/oracle_source_fixture.h"

namespace quarlen {
namespace {

// DEPT <- EMP (one EMP without a department, one referring to none),
// ORDERS <- ORDER_LINES (ORDER_ID, LINE_NO) <- LINE_NOTES <- NOTE_TAGS,
// ORDER_LINES.ITEM -> PRODUCTS (not every item has one), DEPT <- SITES,
// CAT (character key) <- GOODS.
constexpr const char* kSchema =
    "CREATE TABLE DEPT (DEPTNO NUMBER(3) PRIMARY KEY, DNAME VARCHAR2(14));"
    "INSERT INTO DEPT VALUES (10, 'ACCOUNTING'), (9, 'NINE'), (100, 'HUNDRED'), (40, 'EMPTY');"
    "CREATE TABLE EMP (EMPNO NUMBER(4) PRIMARY KEY, ENAME VARCHAR2(10),"
    " DEPTNO NUMBER(3) REFERENCES DEPT (DEPTNO));"
    "INSERT INTO EMP VALUES (1, 'ANN', 10), (2, 'BOB', 9), (3, 'CY', 100), (4, 'DI', 10),"
    " (5, 'ED', NULL), (6, 'FLO', 25);"
    "CREATE TABLE PHONES (EMPNO NUMBER(4) REFERENCES EMP (EMPNO), PHONE VARCHAR2(10));"
    "INSERT INTO PHONES VALUES (4, '44'), (1, '11'), (1, '12');"
    "CREATE TABLE ORDERS (ORDER_ID NUMBER(6) PRIMARY KEY, CUSTOMER VARCHAR2(20));"
    "INSERT INTO ORDERS VALUES (1, 'acme'), (2, 'bolt'), (3, 'none');"
    "CREATE TABLE ORDER_LINES (ORDER_ID NUMBER(6) REFERENCES ORDERS (ORDER_ID),"
    " LINE_NO NUMBER(3), ITEM VARCHAR2(20), PRIMARY KEY (ORDER_ID, LINE_NO));"
    "INSERT INTO ORDER_LINES VALUES (1, 1, 'nut'), (1, 2, 'bolt'), (2, 1, 'gear'),"
    " (2, 10, 'axle'), (2, 9, 'cog');"
    "CREATE TABLE LINE_NOTES (NOTE_ID NUMBER(6) PRIMARY KEY, ORDER_ID NUMBER(6),"
    " LINE_NO NUMBER(3), NOTE VARCHAR2(40),"
    " FOREIGN KEY (ORDER_ID, LINE_NO) REFERENCES ORDER_LINES (ORDER_ID, LINE_NO));"
    "INSERT INTO LINE_NOTES VALUES (1, 1, 2, 'fragile'), (2, 2, 10, 'late'), (3, 2, 10, 'paid'),"
    " (4, 2, 9, 'x');"
    "CREATE TABLE NOTE_TAGS (NOTE_ID NUMBER(6) REFERENCES LINE_NOTES (NOTE_ID), TAG VARCHAR2(5));"
    "INSERT INTO NOTE_TAGS VALUES (3, 'b'), (3, 'a'), (1, 'c');"
    "CREATE TABLE PRODUCTS (NAME VARCHAR2(20) PRIMARY KEY, PRICE NUMBER(6,2));"
    "INSERT INTO PRODUCTS VALUES ('nut', .5), ('bolt', 2), ('gear', 12.25);"
    "CREATE TABLE SITES (DEPTNO NUMBER(3) REFERENCES DEPT (DEPTNO), SITE VARCHAR2(10));"
    "INSERT INTO SITES VALUES (10, 'Oslo'), (10, 'Bergen'), (9, 'Rome');"
    "CREATE TABLE CAT (CODE VARCHAR2(5) PRIMARY KEY, NAME VARCHAR2(10));"
    "INSERT INTO CAT VALUES ('a', 'lower a'), ('B', 'upper B'), ('b', 'lower b'), ('Z', 'upper Z'),"
    " ('10', 'ten'), ('9', 'nine');"
    "CREATE TABLE GOODS (ID NUMBER(4) PRIMARY KEY, CODE VARCHAR2(5) REFERENCES CAT (CODE));"
    "INSERT INTO GOODS VALUES (1, 'b'), (2, '9'), (3, 'B'), (4, '10'), (5, 'a'), (6, 'Z');";

// Splits a '|'-separated list of column names, so "ORDER_ID|LINE_NO" gives {"ORDER_ID",
// "LINE_NO"}. An empty text gives an empty vector rather than one empty name, and a trailing bar
// gives a final empty name. On the last part find returns npos, and substr(start, npos - start)
// takes the rest of the text.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (!text.empty()) {
        std::size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Builds an embed spec owned by SCOTT, the schema the fixture creates its tables in. keys and
// relatedKeys are split on '|' and kept in the given order, and fieldsMap goes through unchanged.
// Field is left unset, and the expected documents below show it then as the lowercased table name.
TEmbedSpec Embed(TEmbedKind kind, const std::string& table, const std::string& keys,
                 const std::string& relatedKeys, std::vector<TEmbedSpec> nested = {},
                 const std::string& fieldsMap = "") {
    TEmbedSpec embed;
    embed.Kind = kind;
    embed.Owner = "SCOTT";
    embed.Table = table;
    embed.Keys = Split(keys);
    embed.RelatedKeys = Split(relatedKeys);
    embed.Nested = std::move(nested);
    embed.FieldsMap = fieldsMap;
    return embed;
}

TEmbedSpec Children(const std::string& table, const std::string& keys,
                    const std::string& relatedKeys, std::vector<TEmbedSpec> nested = {},
                    const std::string& fieldsMap = "") {
    return Embed(TEmbedKind::Children, table, keys, relatedKeys, std::move(nested), fieldsMap);
}

// Unlike Children, this takes no field map, so a sub-document built here always carries an empty
// one.
TEmbedSpec Parent(const std::string& table, const std::string& keys,
                  const std::string& relatedKeys, std::vector<TEmbedSpec> nested = {}) {
    return Embed(TEmbedKind::Parent, table, keys, relatedKeys, std::move(nested));
}

// Joins the values with commas and writes "~" for a null, so {"1","x"} with nulls {false,true}
// gives "1,~". nulls must be at least as long as values.
std::string Values(const std::vector<std::string>& values, const std::vector<bool>& nulls) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + (nulls[i] ? std::string("~") : values[i]);
    return text;
}

// Declared ahead because RowText and SetText call each other at every nesting level.
std::string SetText(const TEmbeddedSet& set, const TEmbedLayout& layout);

// Writes the row's own values, then one set per nested layout, matched by index. row.Nested must
// hold as many sets as layout.Nested has layouts, giving for instance "10,axle line_notes[...]".
std::string RowText(const TEmbeddedRow& row, const TEmbedLayout& layout) {
    std::string text = Values(row.Values, row.Nulls);
    for (std::size_t n = 0; n < layout.Nested.size(); ++n)
        text += " " + SetText(row.Nested[n], layout.Nested[n]);
    return text;
}

// "emp[1,ANN;4,DI]", "dept={10,ACCOUNTING}", "dept=null", "dept=none".
std::string SetText(const TEmbeddedSet& set, const TEmbedLayout& layout) {
    std::string text = layout.Field;
    if (!layout.Array) {
        if (set.KeyNull) return text + "=null";
        if (set.Rows.empty()) return text + "=none";
        return text + "={" + RowText(set.Rows.front(), layout) + "}";
    }
    text += "[";
    for (std::size_t r = 0; r < set.Rows.size(); ++r)
        text += (r ? ";" : "") + RowText(set.Rows[r], layout);
    return text + "]";
}

class EmbedMergeTest : public ::testing::Test {
protected:
    // The schema is created and the connection logged on before the reader is given that
    // connection, so every test reads the same fresh tables.
    void SetUp() override {
        RegisterOracleClasses();
        oracle_.RunSql("SCOTT", kSchema);
        oracle_.Logon(connection_);
        reader_.SetConnection(&connection_);
    }

    // The item's rows of table `from` (its columns `columns`) with embeds.
    void ConfigureTable(const std::string& columns, const std::string& table,
                        std::vector<TEmbedSpec> embeds) {
        // A table item needs no column prefix. cacheRows_ is copied into the embed reading here,
        // so it must be set before this call.
        reader_.SetSourceKind(kTableSourceKind);
        reader_.SetSql(EmbedMainSql(embeds, helper_, columns, " from SCOTT." + table, ""));
        reader_.SetEmbedReading({embeds, "", EmbedHiddenColumns(embeds), cacheRows_});
    }

    // The query becomes a subselect aliased q, and its columns are qualified by "q.". The query
    // text itself also goes to the embed reading, beside the hidden key columns.
    void ConfigureQuery(const std::string& query, std::vector<TEmbedSpec> embeds) {
        reader_.SetSourceKind(kQuerySourceKind);
        reader_.SetSql(EmbedMainSql(embeds, helper_, "q.*", " from (" + query + ") q", "q."));
        reader_.SetEmbedReading({embeds, query, EmbedHiddenColumns(embeds), cacheRows_});
    }

    // Every record as "<values> <set> <set> ...".
    std::vector<std::string> ReadAll() {
        // Layouts are taken only after Open and copied once. Each record's sets come from
        // CurrentEmbedded in layout order, one per layout, and the reader is closed before
        // returning.
        std::vector<std::string> documents;
        reader_.Open();
        const std::vector<TEmbedLayout> layouts = reader_.EmbedLayouts();
        for (; reader_.HasNext(); reader_.Next()) {
            std::string text;
            for (int i = 0; i < reader_.GetFieldCount(); ++i)
                text += (i ? "," : "") + reader_.GetValue(i);
            const std::vector<TEmbeddedSet>& sets = reader_.CurrentEmbedded();
            for (std::size_t n = 0; n < layouts.size(); ++n)
                text += " " + SetText(sets[n], layouts[n]);
            documents.push_back(text);
        }
        reader_.Close();
        return documents;
    }

    // Members are destroyed in reverse order, so reader_, which holds a pointer to connection_,
    // goes before it.
    test::FakeOracle oracle_;
    TDBConnection connection_;
    TUniDBReader reader_;
    TOracleDBHelper helper_;
    // The bound on rows held in memory for a referenced table. Cases lower it either to force
    // merging or to make caching fail.
    std::int64_t cacheRows_ = kEmbedCacheRows;
};

// One configuration of an item together with the documents ReadAll must yield, in that order.
struct MergeCase {
    const char* name;
    const char* columns;  // of a table item; empty for a query item
    const char* source;   // the table, or the query
    std::vector<TEmbedSpec> embeds;
    std::int64_t cacheRows;
    std::vector<std::string> documents;
};

TEST_F(EmbedMergeTest, DocumentsOfEveryShape) {
    // The document order follows the key the rows are merged on. For DEPT with EMP children it is
    // 9, 10, 40, 100 by value, not as text. With only a sub-document, EMP comes in DEPTNO order:
    // FLO's 25 falls between 10 and 100, and ED's null comes last. With both kinds, the children's
    // key EMPNO decides. Character keys come in byte order: "10", "9", "B", "Z", "a", "b".
    const std::vector<MergeCase> cases = {
        {"children, numeric key order, a parent without children",
         "\"DEPTNO\",\"DNAME\"",
         "DEPT",
         {Children("EMP", "DEPTNO", "DEPTNO")},
         kEmbedCacheRows,
         {"9,NINE emp[2,BOB]", "10,ACCOUNTING emp[1,ANN;4,DI]", "40,EMPTY emp[]",
          "100,HUNDRED emp[3,CY]"}},
        {"sub-document cached: null key, a key that refers to no row",
         "\"EMPNO\",\"ENAME\"",
         "EMP",
         {Parent("DEPT", "DEPTNO", "DEPTNO")},
         kEmbedCacheRows,
         {"2,BOB dept={9,NINE}", "1,ANN dept={10,ACCOUNTING}", "4,DI dept={10,ACCOUNTING}",
          "6,FLO dept=none", "3,CY dept={100,HUNDRED}", "5,ED dept=null"}},
        {"sub-document merged past the cache bound",
         "\"EMPNO\",\"ENAME\"",
         "EMP",
         {Parent("DEPT", "DEPTNO", "DEPTNO")},
         2,
         {"2,BOB dept={9,NINE}", "1,ANN dept={10,ACCOUNTING}", "4,DI dept={10,ACCOUNTING}",
          "6,FLO dept=none", "3,CY dept={100,HUNDRED}", "5,ED dept=null"}},
        {"both kinds: ordered by the children's key, the sub-document cached",
         "\"EMPNO\",\"ENAME\"",
         "EMP",
         {Parent("DEPT", "DEPTNO", "DEPTNO"), Children("PHONES", "EMPNO", "EMPNO")},
         kEmbedCacheRows,
         {"1,ANN dept={10,ACCOUNTING} phones[11;12]", "2,BOB dept={9,NINE} phones[]",
          "3,CY dept={100,HUNDRED} phones[]", "4,DI dept={10,ACCOUNTING} phones[44]",
          "5,ED dept=null phones[]", "6,FLO dept=none phones[]"}},
        {"three levels down over a composite key",
         "\"ORDER_ID\",\"CUSTOMER\"",
         "ORDERS",
         {Children("ORDER_LINES", "ORDER_ID", "ORDER_ID",
                   {Children("LINE_NOTES", "ORDER_ID|LINE_NO", "ORDER_ID|LINE_NO",
                             {Children("NOTE_TAGS", "NOTE_ID", "NOTE_ID")})})},
         kEmbedCacheRows,
         {"1,acme order_lines[1,nut line_notes[];2,bolt line_notes[1,fragile note_tags[c]]]",
          "2,bolt order_lines[1,gear line_notes[];9,cog line_notes[4,x note_tags[]];"
          "10,axle line_notes[2,late note_tags[];3,paid note_tags[b;a]]]",
          "3,none order_lines[]"}},
        {"a sub-document inside children",
         "\"ORDER_ID\"",
         "ORDERS",
         {Children("ORDER_LINES", "ORDER_ID", "ORDER_ID", {Parent("PRODUCTS", "ITEM", "NAME")})},
         kEmbedCacheRows,
         {"1 order_lines[1,nut products={nut,.5};2,bolt products={bolt,2}]",
          "2 order_lines[1,gear products={gear,12.25};9,cog products=none;"
          "10,axle products=none]",
          "3 order_lines[]"}},
        {"children inside a cached sub-document",
         "\"EMPNO\"",
         "EMP",
         {Parent("DEPT", "DEPTNO", "DEPTNO", {Children("SITES", "DEPTNO", "DEPTNO")})},
         kEmbedCacheRows,
         {"2 dept={9,NINE sites[Rome]}", "1 dept={10,ACCOUNTING sites[Oslo;Bergen]}",
          "4 dept={10,ACCOUNTING sites[Oslo;Bergen]}", "6 dept=none",
          "3 dept={100,HUNDRED sites[]}", "5 dept=null"}},
        {"character keys in binary order, field map renames and leaves out",
         "\"CODE\",\"NAME\"",
         "CAT",
         {Children("GOODS", "CODE", "CODE", {}, "-1;ID;goodsId;;0|0;CODE;CODE;;0")},
         kEmbedCacheRows,
         {"10,ten goods[4]", "9,nine goods[2]", "B,upper B goods[3]", "Z,upper Z goods[6]",
          "a,lower a goods[5]", "b,lower b goods[1]"}},
        {"a query item embeds by a column of its result",
         "",
         "select DNAME, DEPTNO from SCOTT.DEPT where DEPTNO <> 9",
         {Children("EMP", "DEPTNO", "DEPTNO")},
         kEmbedCacheRows,
         {"ACCOUNTING,10 emp[1,ANN;4,DI]", "EMPTY,40 emp[]", "HUNDRED,100 emp[3,CY]"}},
    };
    // Each case reuses the fixture's reader, reconfigured. cacheRows_ is set first because the
    // Configure calls read it, and an empty column list selects a query item.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        cacheRows_ = c.cacheRows;
        if (*c.columns)
            ConfigureTable(c.columns, c.source, c.embeds);
        else
            ConfigureQuery(c.source, c.embeds);
        EXPECT_EQ(ReadAll(), c.documents);
    }
}

TEST_F(EmbedMergeTest, LayoutsNameFieldsAndTypes) {
    std::vector<TEmbedSpec> embeds = {
        Children("ORDER_LINES", "ORDER_ID", "ORDER_ID",
                 {Children("LINE_NOTES", "ORDER_ID|LINE_NO", "ORDER_ID|LINE_NO")})};
    // Set after building, since Embed leaves both at their defaults.
    embeds[0].Field = "lines";
    embeds[0].OmitEmpty = true;
    ConfigureTable("\"ORDER_ID\",\"CUSTOMER\"", "ORDERS", embeds);
    reader_.Open();
    ASSERT_EQ(reader_.GetFieldCount(), 2);  // the appended key column is hidden
    const std::vector<TEmbedLayout>& layouts = reader_.EmbedLayouts();
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].Field, "lines");
    EXPECT_TRUE(layouts[0].Array);
    EXPECT_TRUE(layouts[0].OmitEmpty);
    // The child's field names leave out ORDER_ID, the column it is related by, and keep LINE_NO
    // and ITEM. The nested layout likewise drops ORDER_ID and LINE_NO.
    EXPECT_EQ(layouts[0].FieldNames, (std::vector<std::string>{"LINE_NO", "ITEM"}));
    ASSERT_EQ(layouts[0].FieldTypes.size(), 2u);
    EXPECT_EQ(layouts[0].FieldTypes[0].Kind, TSourceFieldKind::Integer);
    EXPECT_EQ(layouts[0].FieldTypes[1].Kind, TSourceFieldKind::Text);
    // With no Field set, the nested embed is named after its table in lower case.
    ASSERT_EQ(layouts[0].Nested.size(), 1u);
    EXPECT_EQ(layouts[0].Nested[0].Field, "line_notes");
    EXPECT_EQ(layouts[0].Nested[0].FieldNames, (std::vector<std::string>{"NOTE_ID", "NOTE"}));
    reader_.Close();
}

// A database that sorts keys otherwise than the merge compares them (here a
// NUMBER stored as a blob, which SQLite sorts after every number) must stop
// the item, never hand a parent the wrong children.
TEST_F(EmbedMergeTest, KeysOutOfOrderFailTheItem) {
    oracle_.RunSql("SCOTT", "INSERT INTO EMP VALUES (7, 'GUS', CAST('9' AS BLOB));");
    ConfigureTable("\"DEPTNO\",\"DNAME\"", "DEPT", {Children("EMP", "DEPTNO", "DEPTNO")});
    try {
        ReadAll();
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        // The message names the child table and the two keys in the order they came: the number
        // 100 first, then the blob 9 placed after it, though 9 compares below 100.
        EXPECT_NE(std::string(e.what()).find("rows of SCOTT.EMP came out of key order: (9) after "
                                             "(100)"),
                  std::string::npos)
            << e.what();
    }
    // Closed here because ReadAll threw before reaching its own Close.
    reader_.Close();
}

TEST_F(EmbedMergeTest, OrphansAreCountedInTheLog) {
    test::LogCatcher log(TLogLevel::Warn);
    ConfigureTable("\"DEPTNO\",\"DNAME\"", "DEPT", {Children("EMP", "DEPTNO", "DEPTNO")});
    // The documents are dropped; only the log is checked.
    ReadAll();
    // FLO's department 25 never came; ED's null key is no child of anyone.
    const std::string line =
        "[warn]\t1 related rows refer to no row that was read and are not embedded";
    // One summary line counts the orphans of the whole read, rather than one line per orphan.
    EXPECT_EQ(log.Count(line), 1u) << testing::PrintToString(log.Lines());
}

TEST_F(EmbedMergeTest, LargeReferencedTableOutOfTheItemOrderFails) {
    // DEPT's four rows exceed this bound, and the rows are ordered by the children's EMPNO, so the
    // sub-document cannot be merged in DEPT order and Open fails. The same sub-document alone,
    // with a bound of 2, reads fine in the cases above.
    cacheRows_ = 2;
    ConfigureTable("\"EMPNO\",\"ENAME\"", "EMP",
                   {Parent("DEPT", "DEPTNO", "DEPTNO"), Children("PHONES", "EMPNO", "EMPNO")});
    try {
        reader_.Open();
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("SCOTT.DEPT has more than 2 rows, too many to hold "
                                             "in memory for the embed \"dept\""),
                  std::string::npos)
            << e.what();
    }
    reader_.Close();
}

TEST_F(EmbedMergeTest, ChildrenOfDifferentKeysAreRefused) {
    // Two children embeds related by different columns (DEPTNO, and DNAME to PHONE) make
    // EmbedMainSql itself throw, before any reader is configured.
    std::vector<TEmbedSpec> embeds = {Children("EMP", "DEPTNO", "DEPTNO"),
                                      Children("PHONES", "DNAME", "PHONE")};
    EXPECT_THROW(EmbedMainSql(embeds, helper_, "*", " from SCOTT.DEPT", ""), std::runtime_error);
}

// The rows each fetch brought, summed over every cursor of the reader.
long FetchedRows(const std::vector<std::string>& trace) {
    // Sums the last number of each line that starts with "fetch ". rfind at position 0 is a prefix
    // test, so "fetch 7 7" adds 7 and a "prefetch 7" line adds nothing.
    long rows = 0;
    for (const std::string& line : trace)
        if (line.rfind("fetch ", 0) == 0) rows += std::stol(line.substr(line.rfind(' ') + 1));
    return rows;
}

// Three parents with 200 children each: standing on the first parent the
// reader has fetched its children and a block more, not the 600 rows.
TEST_F(EmbedMergeTest, ChildrenAreReadOneParentAtATime) {
    // X runs from 0 to 599, and X / 200 + 1 gives P_ID 1 for 0 to 199, 2 for 200 to 399 and 3 for
    // 400 to 599, so each parent gets exactly 200 children.
    oracle_.RunSql("SCOTT",
                   "CREATE TABLE P (ID NUMBER(4) PRIMARY KEY);"
                   "INSERT INTO P VALUES (1), (2), (3);"
                   "CREATE TABLE C (P_ID NUMBER(4), N NUMBER(6));"
                   "WITH RECURSIVE K(X) AS (SELECT 0 UNION ALL SELECT X + 1 FROM K WHERE X < 599)"
                   " INSERT INTO C SELECT X / 200 + 1, X FROM K;");
    // Ten rows per fetch keeps the read-ahead small next to each parent's 200 children.
    reader_.SetFetchRows(10);
    ConfigureTable("\"ID\"", "P", {Children("C", "ID", "P_ID")});
    // Drops the traces of creating the tables, so the sums count only what the reader fetched.
    oracle_.ClearTrace();
    reader_.Open();
    // Open already stands on the first parent with all 200 of its children gathered.
    ASSERT_EQ(reader_.CurrentEmbedded()[0].Rows.size(), 200u);
    long first = FetchedRows(oracle_.TraceLines());
    reader_.Next();
    ASSERT_EQ(reader_.CurrentEmbedded()[0].Rows.size(), 200u);
    long second = FetchedRows(oracle_.TraceLines());
    reader_.Next();
    reader_.Next();
    EXPECT_FALSE(reader_.HasNext());
    long all = FetchedRows(oracle_.TraceLines());
    reader_.Close();
    // The count queries fetch a row each; the cursors a block ahead.
    EXPECT_LE(first, 200 + 10 + 10 + 5);
    EXPECT_LE(second, 400 + 10 + 10 + 5);
    // Reading to the end must have fetched at least the 600 children and the 3 parents.
    EXPECT_GE(all, 600 + 3);
}

// The documents of a reader as ReadAll shows them, in any order.
std::vector<std::string> Documents(TDataReader& reader) {
    // Throws std::bad_cast if the reader does not also implement IEmbeddingReader.
    auto& embedding = dynamic_cast<IEmbeddingReader&>(reader);
    std::vector<std::string> documents;
    reader.Open();
    for (; reader.HasNext(); reader.Next()) {
        std::string text;
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            text += (i ? "," : "") + reader.GetValue(i);
        for (std::size_t n = 0; n < embedding.EmbedLayouts().size(); ++n)
            text += " " + SetText(embedding.CurrentEmbedded()[n], embedding.EmbedLayouts()[n]);
        documents.push_back(text);
    }
    reader.Close();
    // Sorted so that the slices can be compared with the whole regardless of the order each reader
    // returns.
    std::sort(documents.begin(), documents.end());
    return documents;
}

// A table item's slices (and a query item's) each read the children and
// grandchildren of their own parents only: together exactly the documents
// of the whole, and no slice meets a child whose parent it did not read.
TEST(EmbedSourceTest, SlicesReadTheChildrenOfTheirOwnParents) {
    test::OracleSourceFixture db;
    test::OrderSchemaRows rows;
    rows.orders = 30;
    test::CreateOrderSchema(db.oracle, rows);
    // Order lines with their notes nested under them, each level carrying its own field map.
    TEmbedSpec lines = Children("ORDER_LINES", "ORDER_ID", "ORDER_ID",
                                {Children("LINE_NOTES", "ORDER_ID|LINE_NO", "ORDER_ID|LINE_NO",
                                          {}, "-1;NOTE;note;;0")},
                                "-1;LINE_NO;line;;0");
    // Embed fixes SCOTT as the owner, so both levels are moved to the SHOP schema the fixture
    // creates.
    lines.Owner = lines.Nested[0].Owner = "SHOP";

    // Both items read the same orders. The query item is sliced by ORDER_ID, and each item is
    // prepared before its reader is taken.
    TTableSourceOptions table(db.dbFactory, db.convertFactory);
    table.SetSchema("SHOP");
    table.SetItemName("ORDERS");
    table.Embeds = {lines};
    table.PrepareConvert();
    TQuerySourceOptions query(db.dbFactory, db.convertFactory);
    query.QueryOptions().Sql = "select ORDER_ID, CUSTOMER from SHOP.ORDERS";
    query.SliceBy = "ORDER_ID";
    query.Embeds = {lines};
    query.PrepareConvert();

    for (TDBSourceOptions* source : {static_cast<TDBSourceOptions*>(&table),
                                     static_cast<TDBSourceOptions*>(&query)}) {
        // One catcher per item, so a warning from either item fails that item's check.
        test::LogCatcher log(TLogLevel::Warn);
        std::vector<std::string> whole = Documents(source->Reader());
        ASSERT_EQ(whole.size(), 30u);
        // At least one document must carry notes, so the comparison covers grandchildren and not
        // only empty sets.
        EXPECT_NE(std::find_if(whole.begin(), whole.end(),
                               [](const std::string& document) {
                                   return document.find("line_notes[note ") != std::string::npos;
                               }),
                  whole.end());
        std::vector<std::string> sliced;
        for (int k = 0; k < 3; ++k) {
            // Bucket k of three within the only partition.
            auto reader = source->CreateSliceReader(TSlice{0, 1, k, 3});
            std::vector<std::string> part = Documents(*reader);
            // Each slice must yield strictly fewer documents than the whole, so none of them read
            // everything.
            EXPECT_LT(part.size(), whole.size());
            sliced.insert(sliced.end(), part.begin(), part.end());
        }
        std::sort(sliced.begin(), sliced.end());
        // Joined and sorted, the slices yield each whole document exactly once: none lost, none
        // doubled.
        EXPECT_EQ(sliced, whole);
        // A slice that read every child would find most of them orphaned.
        EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
}

struct KeyCase {
    const char* a;
    const char* b;
    int order;
};

TEST(EmbedKeyTest, NumbersCompareByValue) {
    // Values compare as numbers, not as text: "9" is below "10", ".5" equals "0.5" and "1E+40" is
    // above "9". The two 30-digit values differ only in the last digit and must still compare -1,
    // past what a double can tell apart.
    const std::vector<KeyCase> cases = {
        {"9", "10", -1},     {"10", "9", 1},       {"100", "100", 0},  {".5", "0.5", 0},
        {"-.25", ".5", -1},  {"-2", "-10", 1},     {"0", "-0", 0},     {"1E+40", "9", 1},
        {"1.5E+1", "15", 0}, {"1250.5", "1250.25", 1}, {"0", ".001", -1}, {"-.001", "0", -1},
        {"123456789012345678901234567890", "123456789012345678901234567891", -1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareNumberTexts(c.a, c.b), c.order);
    }
    // Text that is not a number throws rather than falling back to text order.
    EXPECT_THROW(CompareNumberTexts("12a", "1"), std::runtime_error);
}

TEST(EmbedKeyTest, NullsComeLastAndBytesCompareUnsigned) {
    TRowKey low, high, null;
    low.Add("Z", false);
    high.Add("\xC3\xA9", false);  // "é" in UTF-8 sorts after ASCII by its bytes
    null.Add("", true);
    // Byte order compares bytes as unsigned, so 0xC3 ranks above 'Z' (0x5A). Read as a signed char
    // it would be negative and rank below.
    std::vector<TKeyOrder> bytes = {TKeyOrder::Bytes};
    EXPECT_LT(CompareKeys(low, high, bytes), 0);
    // A null key sorts after any value, and two null keys compare equal.
    EXPECT_GT(CompareKeys(null, high, bytes), 0);
    EXPECT_EQ(CompareKeys(null, null, bytes), 0);
    EXPECT_TRUE(null.AnyNull());
    EXPECT_EQ(KeyText(null), "(null)");
}

}  // namespace
}  // namespace quarlen
