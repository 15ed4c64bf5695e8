/*
 * Answers catalogue questions about the source database. The base dictionary binds a connection
 * and the dialect helper of its kind, then builds index lists and drop and select statements from
 * them. The Oracle subclass sends its own catalogue queries and turns their rows of strings into
 * schema lists and table descriptions. Schema and table names reach those queries only as literals
 * made by CatalogNameLiteral. SetConnection must run before anything else, because Connection and
 * Helper throw while nothing is bound.
 */
#include "oracle/db_dictionary.h"

#include <stdexcept>

#include "base/log.h"
#include "dbaccess/db_catalog.h"
#include "dbaccess/db_connection.h"
#include "dbaccess/db_query.h"
#include "oracle/db_helper.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Each call uses a fresh catalogue on the connection; callers pick values by their position in the
// select list.
TRows QueryRows(TDBConnection& connection, const std::string& sql) {
    return TDBCatalog(connection).QueryRows(sql);
}

// " and <column>=<literal> " when the schema is given; the catalogue
// statements below differ in how they join this condition.
std::string OwnerCondition(const std::string& prefix, const std::string& schema) {
    // Example: prefix " and OWNER" with schema SCOTT gives " and OWNER='SCOTT' ", and an empty
    // schema gives empty text, so no owner filter is applied.
    return schema.empty() ? std::string() : prefix + "=" + CatalogNameLiteral(schema) + " ";
}

// The type text of a column row: "number(p,s)" (empty parts stay empty),
// "<type>(<characters>)" for character types, else the type alone.
std::string ColumnTypeText(const std::string& dataType, const std::string& charLength,
                           const std::string& precision, const std::string& scale) {
    // Examples: NUMBER with precision 10 and scale 2 gives "number(10,2)", a NUMBER without them
    // gives "number(,)", VARCHAR2 of 20 characters gives "varchar2(20)", and DATE gives "date".
    std::string type = LowerAscii(dataType);
    if (type == "number") return "number(" + precision + "," + scale + ")";
    if (type.find("char") != std::string::npos) return type + "(" + charLength + ")";
    return type;
}

void AppendIndexColumn(TNameValueList& indexColumns, const std::string& index,
                       const std::string& column) {
    // Columns accumulate in call order: index I1 given A and then B holds "A,B", and the first
    // column gets no leading comma because the stored list is still empty.
    std::string columns = indexColumns.Value(index);
    indexColumns.SetValue(index, columns.empty() ? column : columns + "," + column);
}

}  // namespace

std::string CatalogNameLiteral(const std::string& name) {
    std::string text = Trim(name);
    // Examples: "A""B" becomes A"B, an unclosed "ABC becomes ABC, and a lone " becomes empty text
    // before it is quoted as a literal.
    if (!text.empty() && text.front() == '"') {
        std::string unquoted;
        size_t end = text.size() > 1 && text.back() == '"' ? text.size() - 1 : text.size();
        for (size_t i = 1; i < end; ++i) {
            unquoted += text[i];
            // A doubled quote inside the name adds one quote and skips its partner.
            if (text[i] == '"' && i + 1 < end && text[i + 1] == '"') ++i;
        }
        text = unquoted;
    }
    return QuoteSqlLiteral(text);
}

// TDBDictionary

TDBDictionary::TDBDictionary() = default;

TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TDBConnection* connection) {
    // The helper is rebuilt from the provider name on every bind; binding null drops it, so Helper
    // then throws just as Connection does.
    helper_ = connection ? TDBObjectFactory::CreateDBHelper(connection->ProviderName) : nullptr;
    connection_ = connection;
}

TDBConnection& TDBDictionary::Connection() const {
    if (!connection_) throw std::runtime_error(ClassName() + " has no connection.");
    return *connection_;
}

TDBHelper& TDBDictionary::Helper() const {
    if (!helper_) throw std::runtime_error(ClassName() + " has no connection.");
    return *helper_;
}

void TDBDictionary::LoadIndexes(const std::string& schema, const std::string& table,
                                TTableInfo& tableInfo) {
    // Kinds are filled before columns, and both lists are keyed by index name.
    TDBCatalog catalog(Connection());
    for (const TDBIndexInfo& index : catalog.GetIndexes(schema, table))
        tableInfo.KeyKinds.SetValue(index.IndexName, index.Unique ? "UNIQUE" : "NON_UNIQUE");
    for (const TDBIndexColumn& column : catalog.GetIndexColumns(schema, table))
        AppendIndexColumn(tableInfo.IndexColumns, column.IndexName, column.ColumnName);
}

std::vector<TDBForeignKey> TDBDictionary::GetForeignKeys(const std::string& schema,
                                                         const std::string& table) {
    return TDBCatalog(Connection()).GetForeignKeys(NormalizeName(schema), NormalizeName(table));
}

std::vector<std::string> TDBDictionary::GetUniqueColumns(const std::string& schema,
                                                         const std::string& table) {
    // Only unique indexes over exactly one column are kept: an index on "A,B" contains a comma and
    // is skipped.
    TTableInfo info;
    info.SchemaName = schema;
    info.TableName = table;
    LoadIndexes(schema, table, info);
    std::vector<std::string> columns;
    for (const auto& kind : info.KeyKinds) {
        if (kind.Value != "UNIQUE") continue;
        std::string indexColumns = info.IndexColumns.Value(kind.Name);
        if (!indexColumns.empty() && indexColumns.find(',') == std::string::npos)
            columns.push_back(indexColumns);
    }
    return columns;
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) {
    // Neither name is trimmed; for Oracle, schema SCOTT and table EMP give drop table
    // "SCOTT"."EMP", and the helper throws on a name that contains a double quote.
    const std::string name = Helper().QuoteExactName(table);
    return "drop table " + (schema.empty() ? name : Helper().QuoteExactName(schema) + "." + name);
}

std::string TDBDictionary::GetSelectAllSql(const std::string& schema,
                                           const std::string& table) const {
    return "select * from " + Helper().GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetProviderName() const { return Connection().ProviderName; }

bool TDBDictionary::IsServerDatabase() const {
    // Compared in lower case, so "SQLite" and "SQLITE" both count as file databases; any other
    // provider, an unknown one included, counts as a server.
    std::string provider = LowerAscii(GetProviderName());
    return provider != "access" && provider != "sqlite" && provider != "dbf";
}

bool TDBDictionary::CanQueryRecCount(const std::string& sql) const {
    return Helper().CanQueryRecCount(Connection(), sql);
}

// TUniDBDictionary

std::string TUniDBDictionary::GetConnectionName() const { return DBConnectionName(Connection()); }

std::vector<std::string> TUniDBDictionary::GetTables(const std::string& schema) {
    return TDBCatalog(Connection()).GetTables(NormalizeName(schema));
}

std::vector<std::string> TUniDBDictionary::GetViews(const std::string& schema) {
    return TDBCatalog(Connection()).GetViews(NormalizeName(schema));
}

// TOracleDBDictionary

std::string TOracleDBDictionary::SchemasSql() {
    // union all keeps PUBLIC as a separate row, and order by 1 sorts the combined result on its
    // single column.
    return "select username from sys.all_users  union all  select 'PUBLIC' username from dual  "
           "order by 1";
}

std::string TOracleDBDictionary::CurrentSchemaSql() {
    return "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual";
}

std::string TOracleDBDictionary::FieldTypesSql(const std::string& schema,
                                               const std::string& table) {
    return "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME=" +
           CatalogNameLiteral(table) + " " + OwnerCondition(" and OWNER", schema) +
           " order by COLUMN_ID";
}

std::string TOracleDBDictionary::ColumnsSql(const std::string& schema, const std::string& table) {
    return "SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, "
           "DATA_DEFAULT FROM "
           "ALL_TAB_COLUMNS WHERE TABLE_NAME=" +
           CatalogNameLiteral(table) + " " + OwnerCondition(" and OWNER", schema) +
           " order by COLUMN_ID";
}

std::string TOracleDBDictionary::IndexesSql(const std::string& schema, const std::string& table) {
    // GetTableInfo reads these columns by position: column name, index name, uniqueness.
    return "SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, user_indexes "
           "i where "
           "c.index_name=i.index_name and c.table_name=i.table_name and i.TABLE_NAME=" +
           CatalogNameLiteral(table) + " " + OwnerCondition(" and i.TABLE_OWNER", schema);
}

std::string TOracleDBDictionary::PrimaryKeySql(const std::string& schema,
                                               const std::string& table) {
    // The join matches constraint name, table and owner, so equal constraint names in other
    // schemas stay apart; each row is one primary key column.
    return "SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols WHERE "
           "cons.constraint_type = "
           "'P' AND cons.constraint_name = cols.constraint_name AND cons.table_name = "
           "cols.table_name AND "
           "cons.owner = cols.owner AND cons.table_name=" +
           CatalogNameLiteral(table) + " " + OwnerCondition("AND cons.owner", schema);
}

std::string TOracleDBDictionary::ServerVersionSql() {
    // ROWNUM <= 1 keeps the first matching component row, and the concatenation puts a blank
    // between product and version.
    return "select PRODUCT || ' ' || VERSION from PRODUCT_COMPONENT_VERSION where upper(PRODUCT) "
           "like 'ORACLE%' "
           "and ROWNUM <= 1";
}

std::vector<std::string> TOracleDBDictionary::GetSchemas() {
    std::vector<std::string> schemas;
    // The username is moved out of each row, since the rows are discarded afterwards.
    for (auto& row : QueryRows(Connection(), SchemasSql()))
        schemas.push_back(std::move(row.front()));
    return schemas;
}

std::string TOracleDBDictionary::GetCurrentSchema() {
    // Connection() is called inside the try as well, so a missing connection is logged at debug
    // level and also ends as an empty schema.
    try {
        TRows rows = QueryRows(Connection(), CurrentSchemaSql());
        return rows.empty() ? std::string() : Trim(rows.front().front());
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("TOracleDBDictionary.GetCurrentSchema " + std::string(e.what()));
        return {};
    }
}

TNameValueList TOracleDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                    const std::string& table) {
    TNameValueList types;
    // Rows come in COLUMN_ID order; without a schema, the columns of every visible table with that
    // name arrive together.
    for (auto& row : QueryRows(Connection(), FieldTypesSql(schema, table)))
        types.Add(row[0], row[1]);
    return types;
}

std::unique_ptr<TTableInfo> TOracleDBDictionary::GetTableInfo(const std::string& schema,
                                                              const std::string& table) {
    TLog::GetLogger().Info("TOracleDBDictionary.GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = schema;
    info->TableName = table;
    // Positions follow ColumnsSql: name, type, character length, precision, scale, nullable flag,
    // default.
    for (const auto& row : QueryRows(Connection(), ColumnsSql(schema, table))) {
        const std::string& column = row[0];
        info->FieldNames.push_back(column);
        info->FieldDBTypes.SetValue(column, ColumnTypeText(row[1], row[2], row[3], row[4]));
        // A NULLABLE flag of "N" means NOT NULL and is stored as "-1"; any other flag is stored as
        // "0".
        info->NotNullFields.SetValue(column, row[5] == "N" ? "-1" : "0");
        info->DefaultValues.SetValue(column, row[6]);
        // KeyKinds holds both columns and indexes: columns get "No" here, and the next pass adds
        // the index names.
        info->KeyKinds.SetValue(column, "No");
    }
    // Each row is one index column; a repeated index name appends its column and sets the same
    // kind again.
    for (const auto& row : QueryRows(Connection(), IndexesSql(schema, table))) {
        AppendIndexColumn(info->IndexColumns, row[1], row[0]);
        // Any uniqueness value other than "UNIQUE" is stored as "NON_UNIQUE".
        info->KeyKinds.SetValue(row[1], row[2] == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
    }
    // Only key columns get an entry, so a column outside the primary key has none at all.
    for (const auto& row : QueryRows(Connection(), PrimaryKeySql(schema, table)))
        info->PrimaryKeyFields.SetValue(row[0], "-1");
    return info;
}

std::string TOracleDBDictionary::GetServerVersion() {
    // Unlike GetCurrentSchema, a failing query is thrown on; an empty result gives an empty
    // version.
    TRows rows = QueryRows(Connection(), ServerVersionSql());
    return rows.empty() ? std::string() : Trim(rows.front().front());
}

}  // namespace quarlen
