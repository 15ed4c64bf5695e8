// The database sources: one table (with a chosen subset and order of its
// columns) or one query. They build the SQL their reader runs and fill the
// column structure from the database.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "oracle/embed_merge.h"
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
    // The reader's text for `slice`: the rows of the slice's bucket
    // (oracle/slice_condition.h). With embeds, those rows in the order of
    // their key columns, which follow as hidden columns.
    virtual std::string SlicedSql(const TSlice& slice) const = 0;
    // What the reader of `slice` reads beside its rows: the embeds of the
    // item, when the reader is configured for the run (a sample reads the
    // item's rows alone).
    TEmbedReading EmbedReadingFor(const TSlice& slice) const;

protected:
    // The item's rows of `slice` that its children are limited to, a text
    // whose result has the item's columns; "" for every row of a table.
    virtual std::string ItemRowsSql(const TSlice& slice) const = 0;
    // The reader's text for the run with embeds: the item's columns and
    // those after "from" (a condition included), in key order.
    std::string EmbeddingSql(const std::string& columns, const std::string& from,
                             const std::string& prefix) const;
    // Points the item's reader at the text of the configured slice and
    // hands it the embeds when `embedding`.
    void ConfigReaderText(bool embedding);
    // Reads what the slice conditions of the current item need before the
    // first one is made; nothing by default.
    virtual void PrepareSlices() {}

    // The base description, then a header and one "name=ftType" line per column.
    std::string DescriptionWithFieldTypes() const;

    TDBObjectFactory& dbFactory_;
    TDBConvertObjectFactory& convertFactory_;
    std::unique_ptr<TDBHelper> helper_;
    // The reader reads the embeds (ConfigDataReader) or not (a sample).
    bool embedding_ = false;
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
    // The configured text, its rows told apart by ranges of SliceBy when it
    // is a numeric key, else by the hash of SliceBy, or of ROWID without it.
    std::string SlicedSql(const TSlice& slice) const override;

protected:
    std::string ItemRowsSql(const TSlice& slice) const override;
    // Reads the MIN and MAX of SliceBy, once per item.
    void PrepareSlices() override;

public:

    // Sets the schema of the schema options and of the table options.
    void SetSchema(const std::string& schema);
    // "select " + the quoted selected columns joined by "," + " from " +
    // the quoted schema and table: the run's text without embeds.
    std::string GetSelectSql() const;

private:
    // The values SliceBy takes in the table; Numeric when both are numbers,
    // and the table is then cut into ranges of them.
    struct TKeyRange {
        bool Numeric = false;
        std::string Min, Max;
    };

    // The reader reads `columns` (a select list) of the table.
    void ConfigReader(const std::string& columns, bool embedding);
    std::string QualifiedTableName() const;
    // The " where ..." of the slice (oracle/slice_condition.h), or "".
    std::string SliceConditionOf(const TSlice& slice) const;

    std::unique_ptr<TSourceSchemaOptions> schemaOptions_;
    TSourceTableOptions tableOptions_;
    // The select list the reader was configured with.
    std::string columns_;
    // Read by PrepareSlices for the item the reader was configured for.
    std::optional<TKeyRange> keyRange_;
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

    // The reader runs ReaderSql, with the embeds for the run.
    void ConfigDataReader() override;
    // The same without the embeds, for a sample.
    void ConfigDataReaderAllColumns() override;
    // The names and types of the query's result columns.
    void RefreshTableStruct() override;
    // The text when shorter than 85 characters, else its first 80 + " ...".
    std::string GetSourceDescription() const override;
    std::string GetSourceName() const override { return SourceName; }
    void SetItemName(const std::string& name) override;

    bool CanSlice() const override { return !SliceBy.empty(); }
    // The query as a subquery whose rows are told apart by SliceBy.
    std::string SlicedSql(const TSlice& slice) const override;

protected:
    std::string ItemRowsSql(const TSlice& slice) const override;

public:

    // Sql trimmed, without one final ";".
    std::string ReaderSql() const;
    // "<session file name>_<item name>", what the bad-rows file is named after.
    std::string BadFileItemName() const;

private:
    void ConfigQueryReader(bool embedding);

    TSourceQueryOptions queryOptions_;
};

}  // namespace quarlen
