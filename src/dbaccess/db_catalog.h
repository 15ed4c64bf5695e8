// Catalogue reads on ALL_TABLES, ALL_VIEWS, ALL_INDEXES, ALL_IND_COLUMNS,
// ALL_CONSTRAINTS and ALL_CONS_COLUMNS, the result sets the dictionary asks
// the access layer for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarlen {

class TDBConnection;

// A text as an SQL string literal: enclosed in single quotes, each single
// quote inside doubled, so that no name can change the statement.
std::string QuoteSqlLiteral(std::string_view text);

struct TDBIndexInfo {
    std::string IndexName;
    bool Unique = false;
};

struct TDBIndexColumn {
    std::string IndexName;
    std::string ColumnName;
};

// A foreign key between two tables: the columns of the child (referencing)
// table and, pair by pair in key position order, the columns of the parent
// (referenced) table's primary or unique key.
struct TDBForeignKey {
    std::string Constraint;
    std::string ChildOwner;
    std::string ChildTable;
    std::vector<std::string> ChildColumns;
    std::string ParentOwner;
    std::string ParentTable;
    std::vector<std::string> ParentColumns;
};

// Every query restricts by owner only when the schema is not empty; rows
// come in catalogue order (by name, index columns by position).
class TDBCatalog {
public:
    explicit TDBCatalog(TDBConnection& connection) : connection_(connection) {}

    std::vector<std::string> GetTables(const std::string& schema);
    std::vector<std::string> GetViews(const std::string& schema);
    std::vector<TDBIndexInfo> GetIndexes(const std::string& schema, const std::string& table);
    std::vector<TDBIndexColumn> GetIndexColumns(const std::string& schema,
                                                const std::string& table);
    // The foreign keys of the table's own columns (the table is the child)
    // and those of other tables that refer to it (the table is the parent),
    // read from ALL_CONSTRAINTS and ALL_CONS_COLUMNS, ordered by child owner
    // and constraint name. A key that refers to the table itself is listed
    // once.
    std::vector<TDBForeignKey> GetForeignKeys(const std::string& schema, const std::string& table);

    // The rows of a query, every value as text.
    std::vector<std::vector<std::string>> QueryRows(const std::string& sql);

    // The statements behind the operations above.
    static std::string TablesSql(const std::string& schema);
    static std::string ViewsSql(const std::string& schema);
    static std::string IndexesSql(const std::string& schema, const std::string& table);
    static std::string IndexColumnsSql(const std::string& schema, const std::string& table);
    // One row per column pair: constraint, child owner, child table, child
    // column, parent owner, parent table, parent column; ordered by child
    // owner, constraint and position.
    static std::string ForeignKeysSql(const std::string& schema, const std::string& table);

private:
    std::vector<std::string> FirstColumn(const std::string& sql);

    TDBConnection& connection_;
};

}  // namespace quarlen
