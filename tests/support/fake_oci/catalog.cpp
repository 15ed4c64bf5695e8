// The Oracle catalogue views of the test OCI library, kept as tables of the
// in-memory SYS schema and refilled from the schema files when they change.
#include <algorithm>
#include <map>
#include <optional>
#include <variant>

#include "database.h"

namespace quarlen::fakeoci {

namespace {

// IF NOT EXISTS lets BuildCatalog run again on every refresh, because old rows are removed by
// DELETE rather than by dropping the tables. The column order here is the order in which Inserter
// binds values; ALL_TAB_COLUMNS has 12 columns, matching the 12 values AddColumn passes.
constexpr const char* kCatalogTables[] = {
    "CREATE TABLE IF NOT EXISTS SYS.DUAL (DUMMY VARCHAR2(1))",
    "CREATE TABLE IF NOT EXISTS SYS.ALL_USERS (USERNAME VARCHAR2(128), USER_ID NUMBER, CREATED "
    "DATE)",
    "CREATE TABLE IF NOT EXISTS SYS.ALL_TABLES (OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), "
    "TABLESPACE_NAME VARCHAR2(30), NUM_ROWS NUMBER)",
    "CREATE TABLE IF NOT EXISTS SYS.ALL_VIEWS (OWNER VARCHAR2(128), VIEW_NAME VARCHAR2(128), "
    "TEXT_LENGTH NUMBER, TEXT LONG)",
    "CREATE TABLE IF NOT EXISTS SYS.ALL_TAB_COLUMNS (OWNER VARCHAR2(128), TABLE_NAME "
    "VARCHAR2(128), "
    "COLUMN_NAME VARCHAR2(128), DATA_TYPE VARCHAR2(128), DATA_LENGTH NUMBER, DATA_PRECISION "
    "NUMBER, "
    "DATA_SCALE NUMBER, NULLABLE VARCHAR2(1), COLUMN_ID NUMBER, DATA_DEFAULT LONG, CHAR_LENGTH "
    "NUMBER, "
    "CHAR_USED VARCHAR2(1))",
    "CREATE TABLE IF NOT EXISTS SYS.ALL_INDEXES (OWNER VARCHAR2(128), INDEX_NAME VARCHAR2(128), "
    "INDEX_TYPE VARCHAR2(27), TABLE_OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), UNIQUENESS "
    "VARCHAR2(9))",
    "CREATE TABLE IF NOT EXISTS SYS.ALL_IND_COLUMNS (INDEX_OWNER VARCHAR2(128), INDEX_NAME "
    "VARCHAR2(128), "
    "TABLE_OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), COLUMN_NAME VARCHAR2(4000), "
    "COLUMN_POSITION NUMBER, DESCEND VARCHAR2(4))",
    "CREATE TABLE IF NOT EXISTS SYS.ALL_CONSTRAINTS (OWNER VARCHAR2(128), CONSTRAINT_NAME "
    "VARCHAR2(128), "
    "CONSTRAINT_TYPE VARCHAR2(1), TABLE_NAME VARCHAR2(128), R_OWNER VARCHAR2(128), "
    "R_CONSTRAINT_NAME VARCHAR2(128), INDEX_NAME VARCHAR2(128))",
    "CREATE TABLE IF NOT EXISTS SYS.ALL_CONS_COLUMNS (OWNER VARCHAR2(128), CONSTRAINT_NAME "
    "VARCHAR2(128), "
    "TABLE_NAME VARCHAR2(128), COLUMN_NAME VARCHAR2(4000), POSITION NUMBER)",
};

// A prepared INSERT whose values are bound in order; text, integer or NULL.
class Inserter {
public:
    // Builds one placeholder per column; for 3 columns this gives "INSERT INTO SYS.<table> VALUES
    // (?,?,?)". It is prepared once and reused for every Row.
    Inserter(Database& db, const std::string& table, int columns) : db_(db) {
        std::string sql = "INSERT INTO SYS." + table + " VALUES (";
        for (int i = 0; i < columns; ++i) sql += i == 0 ? "?" : ",?";
        stmt_ = db.Prepare(sql + ")");
    }
    // The statement is finalized when the object goes out of scope, and copying is deleted so that
    // only one object ever finalizes it.
    ~Inserter() { sqlite3_finalize(stmt_); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    using Value = std::optional<std::variant<std::string, int64_t>>;
    // Values bind by position starting from 1. An empty optional binds NULL, a string binds text
    // copied by SQLite (SQLITE_TRANSIENT, so temporaries may be passed), and anything else binds a
    // 64-bit integer.
    void Row(std::initializer_list<Value> values) {
        int index = 1;
        for (const Value& value : values) {
            if (!value) {
                sqlite3_bind_null(stmt_, index);
            } else if (const auto* text = std::get_if<std::string>(&*value)) {
                sqlite3_bind_text(stmt_, index, text->c_str(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt_, index, std::get<int64_t>(*value));
            }
            ++index;
        }
        // Any step result other than SQLITE_DONE, such as a constraint failure, is thrown as the
        // mapped ORA error. Reset readies the same statement for the next Row.
        int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_DONE) db_.FailWithSqliteError();
        sqlite3_reset(stmt_);
    }

private:
    Database& db_;
    sqlite3_stmt* stmt_;
};

// A prepared SELECT whose text arguments bind to ?1, ?2, … in the order given; rows are read one
// Next at a time, and the statement is finalized on destruction.
class Query {
public:
    Query(Database& db, const std::string& sql, std::initializer_list<std::string> args)
        : stmt_(db.Prepare(sql)) {
        int index = 1;
        for (const std::string& arg : args) {
            sqlite3_bind_text(stmt_, index++, arg.c_str(), static_cast<int>(arg.size()),
                              SQLITE_TRANSIENT);
        }
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    // True only when sqlite3_step yields a row.
    bool Next() { return sqlite3_step(stmt_) == SQLITE_ROW; }
    // A NULL column reads as an empty string, so callers that must tell NULL from empty text check
    // IsNull.
    std::string Text(int i) const {
        const unsigned char* text = sqlite3_column_text(stmt_, i);
        return text ? reinterpret_cast<const char*>(text) : "";
    }
    // A NULL column reads as 0 through SQLite's conversion.
    int64_t Int(int i) const { return sqlite3_column_int64(stmt_, i); }
    bool IsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_;
};

// One Inserter for each catalogue table that is filled per schema, with column counts that match
// kCatalogTables. DUAL has none because BuildCatalog inserts its single row directly.
struct CatalogInserters {
    explicit CatalogInserters(Database& db)
        : users(db, "ALL_USERS", 3),
          tables(db, "ALL_TABLES", 4),
          views(db, "ALL_VIEWS", 4),
          columns(db, "ALL_TAB_COLUMNS", 12),
          indexes(db, "ALL_INDEXES", 6),
          indexColumns(db, "ALL_IND_COLUMNS", 7),
          constraints(db, "ALL_CONSTRAINTS", 7),
          constraintColumns(db, "ALL_CONS_COLUMNS", 5) {}
    Inserter users, tables, views, columns, indexes, indexColumns, constraints, constraintColumns;
};

using Value = Inserter::Value;

Value NumberOrNull(bool present, int64_t value) { return present ? Value(value) : Value(); }

void AddColumn(CatalogInserters& out, const std::string& schema, const std::string& table,
               Query& info) {
    // pragma_table_info: cid, name, type, notnull, dflt_value, pk
    OracleType type = ParseOracleType(info.Text(2));
    bool isChar = type.kind == TypeKind::Varchar || type.kind == TypeKind::Char;
    bool isNumber = type.kind == TypeKind::Number;
    bool isTimestamp = type.kind == TypeKind::Timestamp || type.kind == TypeKind::TimestampTZ ||
                       type.kind == TypeKind::TimestampLTZ;
    // DATA_SCALE holds a timestamp's fractional precision (6 for a fraction of 6). A number gives
    // its scale unless that scale is -127, and every other type gives NULL.
    Value scale = isTimestamp ? Value(int64_t{type.fraction})
                              : NumberOrNull(isNumber && type.scale != -127, type.scale);
    // Primary-key columns (pk > 0) report NULLABLE "N" even when NOT NULL was never declared.
    bool notNull = info.Int(3) != 0 || info.Int(5) > 0;
    out.columns.Row(
        {schema, table, info.Text(1), CatalogTypeName(type), int64_t{DescribeDataSize(type)},
         NumberOrNull(isNumber && type.precision > 0 && !type.integerAlias, type.precision), scale,
         std::string(notNull ? "N" : "Y"), info.Int(0) + 1,
         info.IsNull(4) ? Value() : Value(info.Text(4)), int64_t{isChar ? type.length : 0},
         isChar ? Value(std::string(type.charSemantics ? "C" : "B")) : Value()});
}

// Writes one ALL_INDEXES row, then one ALL_IND_COLUMNS row per column with positions 1, 2, …. The
// owner and table owner are both the schema, and every column is ascending.
void AddIndex(CatalogInserters& out, const std::string& schema, const std::string& table,
              const std::string& name, bool unique, const std::vector<std::string>& columns) {
    out.indexes.Row({schema, name, std::string("NORMAL"), schema, table,
                     std::string(unique ? "UNIQUE" : "NONUNIQUE")});
    int64_t position = 1;
    for (const std::string& column : columns) {
        out.indexColumns.Row({schema, name, schema, table, column, position++, std::string("ASC")});
    }
}

void AddConstraint(CatalogInserters& out, const std::string& schema, const std::string& table,
                   const std::string& name, const char* type,
                   const std::vector<std::string>& columns) {
    // The constraint names an index with its own name and has no referenced owner or constraint;
    // the foreign-key rows written in AddForeignKeys fill those fields instead.
    out.constraints.Row({schema, name, std::string(type), table, Value(), Value(), name});
    int64_t position = 1;
    for (const std::string& column : columns) {
        out.constraintColumns.Row({schema, name, table, column, position++});
    }
}

// Indexes and keys of a table. SQLite keeps no constraint names: the primary
// key is PK_<table> and a unique constraint UK_<table>_<n>, each with an
// index of the same name as Oracle creates one.
void AddKeysAndIndexes(Database& db, CatalogInserters& out, const std::string& schema,
                       const std::string& table) {
    // pk is a column's 1-based position in the primary key, and the map sorts by it, so the key
    // follows key order rather than column order. With PRIMARY KEY (b, a), b has pk 1 and a has pk
    // 2, giving [b, a].
    std::map<int64_t, std::string> keyColumns;
    {
        Query info(db, "SELECT name, pk FROM pragma_table_info(?1, ?2)", {table, schema});
        while (info.Next()) {
            if (info.Int(1) > 0) keyColumns[info.Int(1)] = info.Text(0);
        }
    }
    std::vector<std::string> primaryKey;
    for (const auto& [position, column] : keyColumns) primaryKey.push_back(column);
    const std::string pkName = "PK_" + table;
    bool pkIndexSeen = false;
    int uniqueCount = 0;

    // uniqueCount numbers unique constraints in the order these rows arrive, so the seq ordering
    // decides which one becomes UK_<table>_1.
    Query list(db,
               "SELECT name, \"unique\", origin FROM pragma_index_list(?1, ?2) ORDER BY seq DESC",
               {table, schema});
    while (list.Next()) {
        std::vector<std::string> columns;
        // Entries with a negative cid, which are not table columns, are left out of the index's
        // column list.
        Query info(db, "SELECT name FROM pragma_index_info(?1, ?2) WHERE cid >= 0 ORDER BY seqno",
                   {list.Text(0), schema});
        while (info.Next()) columns.push_back(info.Text(0));
        std::string origin = list.Text(2);
        std::string name = list.Text(0);
        // A primary-key index takes the name PK_<table> and marks itself as seen, so the fallback
        // index is not added twice. A unique constraint's index gets a UK name and a matching
        // constraint, and any other index keeps SQLite's own name.
        if (origin == "pk") {
            name = pkName;
            pkIndexSeen = true;
        } else if (origin == "u") {
            name = "UK_" + table + "_" + std::to_string(++uniqueCount);
            AddConstraint(out, schema, table, name, "U", columns);
        }
        AddIndex(out, schema, table, name, list.Int(1) != 0, columns);
    }
    // An INTEGER PRIMARY KEY aliases the rowid and has no index of its own in the list, so
    // pkIndexSeen stays false and the PK index is added here.
    if (primaryKey.empty()) return;
    if (!pkIndexSeen) AddIndex(out, schema, table, pkName, true, primaryKey);
    AddConstraint(out, schema, table, pkName, "P", primaryKey);
}

// The primary and unique keys of a table as ALL_CONS_COLUMNS holds them:
// constraint name -> columns in position order.
std::map<std::string, std::vector<std::string>> KeysOf(Database& db, const std::string& schema,
                                                       const std::string& table) {
    // Reads keys back from catalogue rows already written, so it only sees tables that
    // AddKeysAndIndexes has handled. COLLATE NOCASE lets a parent named in another case still
    // match. Sorting by name puts PK_ before UK_.
    std::map<std::string, std::vector<std::string>> keys;
    Query columns(db,
                  "SELECT CC.CONSTRAINT_NAME, CC.COLUMN_NAME FROM SYS.ALL_CONS_COLUMNS CC "
                  "JOIN SYS.ALL_CONSTRAINTS C ON C.OWNER = CC.OWNER "
                  "AND C.CONSTRAINT_NAME = CC.CONSTRAINT_NAME "
                  "WHERE C.CONSTRAINT_TYPE IN ('P', 'U') AND C.OWNER = ?1 "
                  "AND C.TABLE_NAME = ?2 COLLATE NOCASE ORDER BY CC.CONSTRAINT_NAME, CC.POSITION",
                  {schema, table});
    while (columns.Next()) keys[columns.Text(0)].push_back(columns.Text(1));
    return keys;
}

// One foreign key as SQLite lists it: child columns and the parent columns
// they refer to (empty names: the parent's primary key, in its order).
struct SqliteForeignKey {
    std::string parent;
    std::vector<std::string> from, to;
};

// The foreign keys of a table in declaration order (SQLite numbers them
// backwards).
std::vector<SqliteForeignKey> ForeignKeysOf(Database& db, const std::string& schema,
                                            const std::string& table) {
    // Rows with the same id form one key, and a new entry starts whenever id changes. Ordering by
    // id descending and then seq gives declaration order, with each key's columns in their own
    // order.
    std::vector<SqliteForeignKey> keys;
    Query list(db,
               "SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?1, ?2) "
               "ORDER BY id DESC, seq",
               {table, schema});
    int64_t id = -1;
    while (list.Next()) {
        if (keys.empty() || list.Int(0) != id) keys.push_back({list.Text(1), {}, {}});
        id = list.Int(0);
        keys.back().from.push_back(list.Text(2));
        keys.back().to.push_back(list.Text(3));
    }
    return keys;
}

// The child columns in the order of the parent key's columns, as Oracle
// pairs a foreign key with the key it refers to; nothing when the foreign
// key does not name exactly that key.
std::optional<std::vector<std::string>> ChildColumnsInKeyOrder(
    const SqliteForeignKey& key, const std::vector<std::string>& keyColumns, bool primary) {
    // The foreign key must cover exactly as many columns as the candidate key; a two-column
    // foreign key never matches a one-column key.
    if (keyColumns.size() != key.from.size()) return std::nullopt;
    // Empty parent names mean the REFERENCES clause listed no columns, which points at the
    // parent's primary key; the child columns are then taken as declared.
    if (key.to.front().empty()) return primary ? std::optional(key.from) : std::nullopt;
    // Each child column goes to the slot of the parent column it refers to, and a name not in the
    // key, or named twice, rejects the key. A key (x, y) referenced from (b, a) to (y, x) gives
    // [a, b].
    std::vector<std::string> columns(keyColumns.size());
    for (size_t i = 0; i < key.from.size(); ++i) {
        auto at = std::find(keyColumns.begin(), keyColumns.end(), key.to[i]);
        if (at == keyColumns.end() || !columns[at - keyColumns.begin()].empty())
            return std::nullopt;
        columns[at - keyColumns.begin()] = key.from[i];
    }
    return columns;
}

// The referential constraints of a table, FK_<table>_<n> in declaration
// order, each referring to the parent's primary or unique key that it
// names; one that names no such key is left out, as Oracle refuses it.
void AddForeignKeys(Database& db, CatalogInserters& out, const std::string& schema,
                    const std::string& table) {
    // count rises for every foreign key, including one that is left out, so the n in
    // FK_<table>_<n> stays its declaration position.
    int count = 0;
    for (const SqliteForeignKey& key : ForeignKeysOf(db, schema, table)) {
        const std::string name = "FK_" + table + "_" + std::to_string(++count);
        // Candidate keys are tried in name order, so the primary key comes before unique keys, and
        // the first that matches wins through the break.
        for (const auto& [parentKey, keyColumns] : KeysOf(db, schema, key.parent)) {
            auto columns =
                ChildColumnsInKeyOrder(key, keyColumns, parentKey.rfind("PK_", 0) == 0);
            if (!columns) continue;
            // R_OWNER is the child's own schema because KeysOf looks the parent up only within
            // that schema.
            out.constraints.Row(
                {schema, name, std::string("R"), table, schema, parentKey, Value()});
            int64_t position = 1;
            for (const std::string& column : *columns)
                out.constraintColumns.Row({schema, name, table, column, position++});
            break;
        }
    }
}

// Returns what follows the first " AS " (a space or newline on either side, any case), which is
// the view's query: "CREATE VIEW v AS SELECT 1" gives "SELECT 1". When no such token is found, the
// whole text is returned.
std::string ViewText(const std::string& createSql) {
    for (size_t i = 0; i + 4 <= createSql.size(); ++i) {
        if ((createSql[i] == ' ' || createSql[i] == '\n') &&
            (createSql[i + 1] == 'A' || createSql[i + 1] == 'a') &&
            (createSql[i + 2] == 'S' || createSql[i + 2] == 's') &&
            (createSql[i + 3] == ' ' || createSql[i + 3] == '\n')) {
            return createSql.substr(i + 4);
        }
    }
    return createSql;
}

void AddSchema(Database& db, CatalogInserters& out, const std::string& schema, int64_t userId) {
    // Each schema becomes a user with the given id and a fixed creation date.
    out.users.Row({schema, userId, std::string("2000-01-01 00:00:00")});
    // %w quotes the schema as an identifier and %% gives a literal %, so SQLite's internal sqlite_
    // tables are excluded; objects come in name order.
    char* sql = sqlite3_mprintf(
        "SELECT type, name, sql FROM \"%w\".sqlite_master WHERE type IN ('table','view') "
        "AND name NOT LIKE 'sqlite_%%' ORDER BY name",
        schema.c_str());
    std::string objectsSql = sql;
    sqlite3_free(sql);
    Query objects(db, objectsSql, {});
    std::vector<std::string> tables;
    while (objects.Next()) {
        std::string table = objects.Text(1);
        if (objects.Text(0) == "table") {
            tables.push_back(table);
            // Every table is placed in the USERS tablespace with NUM_ROWS NULL.
            out.tables.Row({schema, table, std::string("USERS"), Value()});
        } else {
            std::string text = ViewText(objects.Text(2));
            // TEXT_LENGTH is the byte length of the extracted query text.
            out.views.Row({schema, table, static_cast<int64_t>(text.size()), text});
        }
        // Views get column rows too, and only tables get keys and indexes.
        Query info(
            db,
            "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2)",
            {table, schema});
        while (info.Next()) AddColumn(out, schema, table, info);
        if (objects.Text(0) == "table") AddKeysAndIndexes(db, out, schema, table);
    }
    // Foreign keys name the parent's keys, so they follow every table's keys.
    for (const std::string& table : tables) AddForeignKeys(db, out, schema, table);
}

}  // namespace

// Creates the catalogue tables and the USER_ views when they are absent, then empties and refills
// the tables inside one transaction. Any failure rolls back and rethrows, leaving the previous
// rows in place.
void BuildCatalog(Database& db, const std::vector<std::string>& schemas) {
    for (const char* create : kCatalogTables) db.Execute(create);
    // The user name is spliced in as a quoted literal. The Database constructor only accepts names
    // made of A–Z, 0–9, _, $ and #, so it cannot contain a quote.
    const std::string user = "'" + db.User() + "'";
    db.Execute(
        "CREATE VIEW IF NOT EXISTS SYS.USER_INDEXES AS SELECT INDEX_NAME, INDEX_TYPE, TABLE_OWNER, "
        "TABLE_NAME, UNIQUENESS FROM ALL_INDEXES WHERE OWNER = " +
        user);
    db.Execute(
        "CREATE VIEW IF NOT EXISTS SYS.USER_IND_COLUMNS AS SELECT INDEX_NAME, TABLE_NAME, "
        "COLUMN_NAME, "
        "COLUMN_POSITION, DESCEND FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = " +
        user);
    db.Execute("BEGIN");
    try {
        for (const char* table :
             {"DUAL", "ALL_USERS", "ALL_TABLES", "ALL_VIEWS", "ALL_TAB_COLUMNS", "ALL_INDEXES",
              "ALL_IND_COLUMNS", "ALL_CONSTRAINTS", "ALL_CONS_COLUMNS"}) {
            db.Execute(std::string("DELETE FROM SYS.") + table);
        }
        db.Execute("INSERT INTO SYS.DUAL VALUES ('X')");
        CatalogInserters out(db);
        // User ids start at 100 and follow the order of the schemas passed in.
        int64_t userId = 100;
        for (const std::string& schema : schemas) AddSchema(db, out, schema, userId++);
    } catch (...) {
        db.Execute("ROLLBACK");
        throw;
    }
    db.Execute("COMMIT");
}

}  // namespace quarlen::fakeoci
