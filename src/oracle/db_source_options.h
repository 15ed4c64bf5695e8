// The database sources: one table (with a chosen subset and order of its
// columns) or one query. They build the SQL their reader runs and fill the
// column structure from the database.
#pragma once

#include <memory>
#include <string>

#include "oracle/source_part_options.h"
#include "session/source_options.h"

namespace quarlen {

class TDBConvertObjectFactory;
class TDBHelper;
class TDBObjectFactory;
class TDBReader;
class TDBTableStruct;

// The process-wide factories that the source options created by name read
// through. The application installs them at start-up and clears them (null)
// before it frees them; a missing one is an error.
void InstallApplicationDBFactories(TDBObjectFactory* dbFactory,
                                   TDBConvertObjectFactory* convertFactory);
TDBObjectFactory& ApplicationDBObjectFactory();
TDBConvertObjectFactory& ApplicationDBConvertObjectFactory();

// The part shared by table and query sources: the factories they read
// through, the typed reader and the typed structure.
class TDBSourceOptions : public TSourceOptions {
public:
    TDBSourceOptions(TDBObjectFactory& dbFactory, TDBConvertObjectFactory& convertFactory);
    ~TDBSourceOptions() override;

    std::unique_ptr<TTableStruct> CreateTableStruct() override;
    std::unique_ptr<TDataReader> CreateDataReader() override;

    TDBReader& DBReader();
    TDBTableStruct& DBTableStruct();
    TDBObjectFactory& DBFactory() const { return dbFactory_; }

    // A reader of the configured reader's source and kind, on a new
    // connection with the logon of the source's, reading SlicedSql(slice).
    std::unique_ptr<TDataReader> CreateSliceReader(const TSlice& slice) override;
    // The reader's text for `slice`: the rows whose ORA_HASH of the slicing
    // expression falls into the slice's bucket.
    virtual std::string SlicedSql(const TSlice& slice) const = 0;

protected:
    // " where ORA_HASH(<expression>, <buckets - 1>) = <bucket>"; "" for the whole source.
    static std::string SliceCondition(const std::string& expression, const TSlice& slice);

    // The base description, then a header and one "name=ftType" line per column.
    std::string DescriptionWithFieldTypes() const;

    TDBObjectFactory& dbFactory_;
    TDBConvertObjectFactory& convertFactory_;
};

class TTableSourceOptions : public TDBSourceOptions {
public:
    // Takes the process-wide factories of the application object.
    TTableSourceOptions();
    TTableSourceOptions(TDBObjectFactory& dbFactory, TDBConvertObjectFactory& convertFactory);
    ~TTableSourceOptions() override;

    std::string ClassName() const override { return "TTableSourceOptions"; }

    TSourceSchemaOptions& SchemaOptions() { return *schemaOptions_; }
    TSourceTableOptions& TableOptions() { return tableOptions_; }
    const TSourceTableOptions& TableOptions() const { return tableOptions_; }

    // The base keys, then "SourceSchema", "ShowViews", then "SourceTable".
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    // The base description, the column data types and the database types.
    std::string GetDescription() const override;

    // "select * from <schema.table>".
    void ConfigDataReaderAllColumns() override;
    // "select <selected columns> from <schema.table>".
    void ConfigDataReader() override;
    // Clears the structure, fills it from the catalogue and, once the
    // columns are known, restricts it to the selected columns.
    void RefreshTableStruct() override;
    // The reader itself: the column choice is already in its SQL.
    TDataReader* DataReader() override;
    // "DB: " + connection name + ", Table: " + [schema + "."] + table.
    std::string GetSourceDescription() const override;
    // The trimmed table name.
    std::string GetSourceName() const override;
    // The table, the source name and the item name become name.
    void SetItemName(const std::string& name) override;
    // "SCHEMA.TABLE" (just the table without a schema) for a one-table
    // session; in a set of tables the table as the item map names it.
    std::string EmbedItemName() const override;

    bool CanSlice() const override { return true; }
    // The configured text, its rows told apart by SliceBy or else ROWID.
    std::string SlicedSql(const TSlice& slice) const override;

    // Sets the schema of the schema options and of the table options.
    void SetSchema(const std::string& schema);
    // "select " + the quoted selected columns joined by "," + " from " +
    // the quoted schema and table.
    virtual std::string GetSelectSql();

private:
    void ConfigReader(const std::string& sql);
    std::string QualifiedTableName() const;

    std::unique_ptr<TSourceSchemaOptions> schemaOptions_;
    TSourceTableOptions tableOptions_;
    std::unique_ptr<TDBHelper> helper_;
    // The text the reader was configured with, before any slice condition.
    std::string wholeSql_;
};

class TQuerySourceOptions : public TDBSourceOptions {
public:
    TQuerySourceOptions();
    TQuerySourceOptions(TDBObjectFactory& dbFactory, TDBConvertObjectFactory& convertFactory);

    std::string ClassName() const override { return "TQuerySourceOptions"; }

    TSourceQueryOptions& QueryOptions() { return queryOptions_; }
    const TSourceQueryOptions& QueryOptions() const { return queryOptions_; }

    // The base keys, then "Sql".
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;

    // The reader runs ReaderSql (for all columns as well).
    void ConfigDataReader() override;
    // The names and types of the query's result columns.
    void RefreshTableStruct() override;
    // The text when shorter than 85 characters, else its first 80 + " ...".
    std::string GetSourceDescription() const override;
    std::string GetSourceName() const override { return SourceName; }
    void SetItemName(const std::string& name) override;

    bool CanSlice() const override { return !SliceBy.empty(); }
    // The query as a subquery whose rows are told apart by SliceBy.
    std::string SlicedSql(const TSlice& slice) const override;

    // Sql trimmed, without one final ";".
    std::string ReaderSql() const;
    // "<session file name>_<item name>", what the bad-rows file is named after.
    std::string BadFileItemName() const;

private:
    TSourceQueryOptions queryOptions_;
};

}  // namespace quarlen
