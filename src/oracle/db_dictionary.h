// The database dictionary: what the program asks the catalogue of the
// source database (schemas, tables, views, column types, table details).
// One dictionary exists per database object factory, bound to its
// connection; TOracleDBDictionary gives the Oracle answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/table_struct.h"
#include "dbaccess/db_catalog.h"
#include "platform/object.h"

namespace quarlen {

class TDBConnection;
class TDBHelper;

// A table description. The name=value lists are keyed by column or index name.
class TTableInfo {
public:
    std::string SchemaName;
    std::string TableName;
    std::vector<std::string> FieldNames;  // column order
    TNameValueList FieldDBTypes;      // column=type text ("number(10,2)", "varchar2(20)", "date")
    TNameValueList NotNullFields;     // column="-1" when NOT NULL, else "0"
    TNameValueList PrimaryKeyFields;  // column="-1" for each primary key column
    TNameValueList DefaultValues;     // column=default expression text
    TNameValueList IndexColumns;      // index=its columns joined by ",", catalogue order
    TNameValueList KeyKinds;          // column="No"; index="UNIQUE" or "NON_UNIQUE"
};

// A catalogue name as an SQL string literal: trimmed; a name in double
// quotes loses them and its doubled double quotes become one; single
// quotes are doubled so that no name can change the statement.
std::string CatalogNameLiteral(const std::string& name);

class TDBDictionary : public TObject {
public:
    TDBDictionary();
    ~TDBDictionary() override;

    // The schema chosen in the object browser; empty until set.
    std::string CurrentSchema;

    // Binds the dictionary to a connection (not owned) and creates the
    // helper of the connection's kind.
    void SetConnection(TDBConnection* connection);
    // Fail while no connection is bound.
    TDBConnection& Connection() const;
    TDBHelper& Helper() const;

    // The indexes of the table through the catalogue: KeyKinds[index] =
    // "UNIQUE"/"NON_UNIQUE", IndexColumns[index] = its columns.
    virtual void LoadIndexes(const std::string& schema, const std::string& table,
                             TTableInfo& tableInfo);
    virtual void CompleteTableInfo(const std::string&, const std::string&, TTableInfo&) {}
    virtual std::string NormalizeName(const std::string& name) const { return name; }
    virtual std::string GetConnectionName() const = 0;
    virtual std::vector<std::string> GetSchemas() = 0;
    // Empty when it cannot be found out.
    virtual std::string GetCurrentSchema() = 0;
    virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
    virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
    // column=database type, in column order.
    virtual TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) = 0;
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                                     const std::string& table) = 0;
    // The foreign keys from the table to others and from others to it,
    // through the catalogue (TDBCatalog::GetForeignKeys) with the schema
    // and table as NormalizeName gives them.
    virtual std::vector<TDBForeignKey> GetForeignKeys(const std::string& schema,
                                                      const std::string& table);
    // The single columns of the table's unique indexes, in index order.
    virtual std::vector<std::string> GetUniqueColumns(const std::string& schema,
                                                      const std::string& table);
    // "drop table " + the schema and the table exactly as the catalogue
    // names them (QuoteExactName; no trimming: " EMP" is not EMP).
    virtual std::string GetDropTableSql(const std::string& schema, const std::string& table);
    // The server's product and version for the system information; empty here.
    virtual std::string GetServerVersion() { return {}; }

    // "select * from " + the qualified name.
    std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;
    std::string GetProviderName() const;
    // False for file databases (Access, SQLite, dBase); the object browser
    // shows its schema list only for server databases.
    bool IsServerDatabase() const;
    bool CanQueryRecCount(const std::string& sql) const;

private:
    TDBConnection* connection_ = nullptr;
    std::unique_ptr<TDBHelper> helper_;
};

// The answers the access layer's catalogue gives for every kind.
class TUniDBDictionary : public TDBDictionary {
public:
    // DBConnectionName of the connection.
    std::string GetConnectionName() const override;
    // The catalogue's tables and views of NormalizeName(schema), in catalogue order.
    std::vector<std::string> GetTables(const std::string& schema) override;
    std::vector<std::string> GetViews(const std::string& schema) override;
};

class TOracleDBDictionary : public TUniDBDictionary {
public:
    std::string ClassName() const override { return "TOracleDBDictionary"; }

    // Every user of sys.all_users and PUBLIC, sorted.
    std::vector<std::string> GetSchemas() override;
    // SYS_CONTEXT('USERENV','CURRENT_SCHEMA'), trimmed; empty on any failure.
    std::string GetCurrentSchema() override;
    // From ALL_TAB_COLUMNS; an empty schema gives the columns of every
    // visible table of that name.
    TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) override;
    // Columns, index columns and primary key of the table. A failing query
    // is raised; no half-built description is returned.
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                             const std::string& table) override;
    // "Oracle Database 19c ... 19.0.0.0.0" from PRODUCT_COMPONENT_VERSION.
    std::string GetServerVersion() override;

    // The statements of the operations above.
    static std::string SchemasSql();
    static std::string CurrentSchemaSql();
    static std::string FieldTypesSql(const std::string& schema, const std::string& table);
    static std::string ColumnsSql(const std::string& schema, const std::string& table);
    static std::string IndexesSql(const std::string& schema, const std::string& table);
    static std::string PrimaryKeySql(const std::string& schema, const std::string& table);
    static std::string ServerVersionSql();
};

}  // namespace quarlen
