/*
 * Builds SQL statements against Oracle's ALL_ data dictionary views and turns their result rows
 * into names, index descriptions and foreign keys. Each Get method takes its statement from the
 * matching static Sql method and runs it through QueryRows, which opens a TDBQuery on the shared
 * connection and copies every value as text. It then maps row positions to fields. Table names and
 * schemas enter the statements only through QuoteSqlLiteral, and a schema narrows a query only
 * when it is not empty.
 */
#include "dbaccess/db_catalog.h"

#include "dbaccess/db_query.h"

namespace quarlen {

namespace {

// " and COLUMN = 'value'" when the value is not empty.
std::string Condition(const char* column, const std::string& value) {
    // Condition("OWNER", "HR") gives " and OWNER = 'HR'", while an empty value gives "". This is
    // why each where clause starts with a condition that always holds, so the appended text can
    // always begin with " and".
    return value.empty() ? std::string()
                         : std::string(" and ") + column + " = " + QuoteSqlLiteral(value);
}

}  // namespace

// Each quote is copied and then appended once more, so O'Brien becomes 'O''Brien'; an empty text
// gives ''.
std::string QuoteSqlLiteral(std::string_view text) {
    std::string result = "'";
    for (char c : text) {
        result += c;
        if (c == '\'') result += '\'';
    }
    return result + "'";
}

std::string TDBCatalog::TablesSql(const std::string& schema) {
    return "select TABLE_NAME from ALL_TABLES where 1 = 1" + Condition("OWNER", schema) +
           " order by TABLE_NAME";
}

std::string TDBCatalog::ViewsSql(const std::string& schema) {
    return "select VIEW_NAME from ALL_VIEWS where 1 = 1" + Condition("OWNER", schema) +
           " order by VIEW_NAME";
}

std::string TDBCatalog::IndexesSql(const std::string& schema, const std::string& table) {
    return "select INDEX_NAME, UNIQUENESS from ALL_INDEXES where TABLE_NAME = " +
           QuoteSqlLiteral(table) + Condition("TABLE_OWNER", schema) + " order by INDEX_NAME";
}

std::string TDBCatalog::IndexColumnsSql(const std::string& schema, const std::string& table) {
    return "select INDEX_NAME, COLUMN_NAME from ALL_IND_COLUMNS where TABLE_NAME = " +
           QuoteSqlLiteral(table) + Condition("TABLE_OWNER", schema) +
           " order by INDEX_NAME, COLUMN_POSITION";
}

std::string TDBCatalog::ForeignKeysSql(const std::string& schema, const std::string& table) {
    // The referential constraint (C) and its columns (CC) are paired with
    // the key it refers to (P) and that key's columns (PC) by position.
    const std::string tableLiteral = QuoteSqlLiteral(table);
    // The schema filters the child's owner in the first branch and the parent's owner in the
    // second. A self-referencing key matches both branches of the one OR, yet still yields a
    // single row per column pair. The final ordering keeps the rows of one constraint adjacent,
    // which GetForeignKeys relies on.
    return "select C.CONSTRAINT_NAME, C.OWNER, C.TABLE_NAME, CC.COLUMN_NAME, P.OWNER, "
           "P.TABLE_NAME, PC.COLUMN_NAME "
           "from ALL_CONSTRAINTS C "
           "join ALL_CONS_COLUMNS CC on CC.OWNER = C.OWNER "
           "and CC.CONSTRAINT_NAME = C.CONSTRAINT_NAME and CC.TABLE_NAME = C.TABLE_NAME "
           "join ALL_CONSTRAINTS P on P.OWNER = C.R_OWNER "
           "and P.CONSTRAINT_NAME = C.R_CONSTRAINT_NAME "
           "join ALL_CONS_COLUMNS PC on PC.OWNER = P.OWNER "
           "and PC.CONSTRAINT_NAME = P.CONSTRAINT_NAME and PC.TABLE_NAME = P.TABLE_NAME "
           "and PC.POSITION = CC.POSITION "
           "where C.CONSTRAINT_TYPE = 'R' and ((C.TABLE_NAME = " +
           tableLiteral + Condition("C.OWNER", schema) + ") or (P.TABLE_NAME = " + tableLiteral +
           Condition("P.OWNER", schema) +
           ")) order by C.OWNER, C.CONSTRAINT_NAME, CC.POSITION";
}

std::vector<std::vector<std::string>> TDBCatalog::QueryRows(const std::string& sql) {
    TDBQuery query(connection_);
    query.SetSQL(sql);
    query.Open();
    std::vector<std::vector<std::string>> rows;
    for (; !query.Eof(); query.Next()) {
        // The row is added first and its values are filled in place.
        std::vector<std::string>& row = rows.emplace_back();
        // AsString returns a buffer that is reused on the next read of the same column, so each
        // value is copied into the row before Next moves on.
        for (int i = 0; i < query.FieldCount(); ++i) row.push_back(query.AsString(i));
    }
    return rows;
}

std::vector<std::string> TDBCatalog::FirstColumn(const std::string& sql) {
    std::vector<std::string> values;
    // Each row's first value is moved out, since the rows returned by QueryRows are a temporary
    // discarded afterwards.
    for (std::vector<std::string>& row : QueryRows(sql)) values.push_back(std::move(row.front()));
    return values;
}

std::vector<std::string> TDBCatalog::GetTables(const std::string& schema) {
    return FirstColumn(TablesSql(schema));
}

std::vector<std::string> TDBCatalog::GetViews(const std::string& schema) {
    return FirstColumn(ViewsSql(schema));
}

std::vector<TDBIndexInfo> TDBCatalog::GetIndexes(const std::string& schema,
                                                 const std::string& table) {
    std::vector<TDBIndexInfo> indexes;
    for (const auto& row : QueryRows(IndexesSql(schema, table)))
        indexes.push_back({row[0], row[1] == "UNIQUE"});
    return indexes;
}

std::vector<TDBIndexColumn> TDBCatalog::GetIndexColumns(const std::string& schema,
                                                        const std::string& table) {
    std::vector<TDBIndexColumn> columns;
    for (const auto& row : QueryRows(IndexColumnsSql(schema, table)))
        columns.push_back({row[0], row[1]});
    return columns;
}

std::vector<TDBForeignKey> TDBCatalog::GetForeignKeys(const std::string& schema,
                                                      const std::string& table) {
    std::vector<TDBForeignKey> keys;
    for (auto& row : QueryRows(ForeignKeysSql(schema, table))) {
        // Rows of one constraint come together, in position order.
        if (keys.empty() || keys.back().Constraint != row[0] || keys.back().ChildOwner != row[1])
            keys.push_back({row[0], row[1], row[2], {}, row[4], row[5], {}});
        // Child and parent columns are appended in step, so entry i of each list forms one pair.
        keys.back().ChildColumns.push_back(std::move(row[3]));
        keys.back().ParentColumns.push_back(std::move(row[6]));
    }
    return keys;
}

}  // namespace quarlen
