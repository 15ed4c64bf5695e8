// Stand-ins for the database-bound option models, registered under the
// product's role names so that the session object factory builds sessions of
// all four kinds without Oracle or MongoDB. Sources read from an in-memory
// table list; destinations write into an in-memory writer. They write the
// keys of the real models, in the same order, so session files look alike.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/log.h"
#include "data/data_reader.h"
#include "session/item_map_options.h"
#include "session/set_options.h"
#include "support/memory_reader_writer.h"

namespace quarlen::test {

// An appender that keeps the lines it receives, prefix included.
class RecordingAppender : public TLogAppender {
public:
    std::vector<std::string> Lines;
    void Append(const std::string& line) override { Lines.push_back(line); }
};

// Attaches a recording appender to a logger for one scope.
class ScopedRecorder {
public:
    explicit ScopedRecorder(const std::string& logger = "Global")
        : logger_(TLog::GetLogger(logger)) {
        logger_.AddAppender(&appender_);
    }
    ~ScopedRecorder() { logger_.RemoveAppender(&appender_); }
    ScopedRecorder(const ScopedRecorder&) = delete;
    ScopedRecorder& operator=(const ScopedRecorder&) = delete;
    const std::vector<std::string>& Lines() const { return appender_.Lines; }

private:
    TLogger& logger_;
    RecordingAppender appender_;
};

struct FakeTable {
    std::vector<std::string> Columns;
    TSampleRows Rows;
};

// The "database" the fake sources read: table (or query text) -> rows.
std::map<std::string, FakeTable>& FakeTables();

// Registers the fakes as "TableSourceOptions", "QuerySourceOptions",
// "SchemaChoiceOptions", "MongoCollectionDestOptions",
// "MongoCollectionsContainOptions" and "NToNItemMapOptions", and empties FakeTables().
void RegisterSessionFakes();

// A table source: "Columns", "SelectedColumnNames", "MapColumns", then
// "SourceSchema", "ShowViews", "SourceTable".
class FakeTableSourceOptions : public TSourceOptions {
public:
    std::string SourceSchema, SourceTable;
    bool ShowViews = false;
    int RefreshCount = 0;

    std::string ClassName() const override { return "TFakeTableSourceOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::unique_ptr<TDataReader> CreateDataReader() override;
    void ConfigDataReader() override {}
    std::string GetSourceDescription() const override {
        return "Table: " + SourceSchema + "." + SourceTable;
    }
    std::string GetSourceName() const override { return SourceTable; }
    void SetItemName(const std::string& name) override;
    // As a table source names it: "SCHEMA.TABLE" alone, the table in a set.
    std::string EmbedItemName() const override {
        return SetType != "SetType1To1" || SourceSchema.empty() ? SourceTable
                                                                : SourceSchema + "." + SourceTable;
    }

    TMemoryDataReader& MemoryReader() { return static_cast<TMemoryDataReader&>(Reader()); }

protected:
    // The table the reader serves.
    virtual std::string TableKey() const { return SourceTable; }
};

// A query source: the base keys, then "Sql"; its rows are FakeTables()[Sql].
class FakeQuerySourceOptions : public FakeTableSourceOptions {
public:
    std::string Sql;

    std::string ClassName() const override { return "TFakeQuerySourceOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    std::string GetSourceDescription() const override { return "Query: " + Sql; }
    std::string GetSourceName() const override { return "Data"; }
    std::string EmbedItemName() const override { return {}; }

protected:
    std::string TableKey() const override { return Sql; }
};

// The tables of a schema: "SourceSchema", "ShowViews", "SelectedItems".
class FakeSchemaChoiceOptions : public TSourceSetChoiceOptions {
public:
    std::string SourceSchema;
    bool ShowViews = false;
    std::vector<std::string> SelectedItems;

    std::string ClassName() const override { return "TFakeSchemaChoiceOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    std::string GetFirstItem() const override;
    int GetItemCount() const override { return static_cast<int>(SelectedItems.size()); }
    void ApplyItem(TSourceOptions& sourceOptions, int index) override;
    int IndexOfItem(const std::string& name) const override;
    std::vector<std::string> GetItems() const override { return SelectedItems; }
    std::string GetSetName() const override { return "Schema: " + SourceSchema; }
};

// A collection: "Collection", "LoadType", "DestFields"; its writer is a TMemoryDataWriter.
class FakeCollectionDestOptions : public TDestOptions {
public:
    std::string Collection, LoadType;

    std::string ClassName() const override { return "TFakeCollectionDestOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    std::unique_ptr<TDataWriter> CreateWriter() override;
    void ConfigureWriter() override;
    bool NeedRefreshAfterNTo1First() const override { return true; }
    void RefreshAfterNTo1First(const std::vector<std::string>& names) override;
    std::string GetItemDescription() const override { return Collection; }
    std::string GetDestName() const override { return Collection; }

    TMemoryDataWriter& MemoryWriter() { return static_cast<TMemoryDataWriter&>(Writer()); }
};

// The collections of a database: "LoadType".
class FakeCollectionsContainOptions : public TDestSetContainOptions {
public:
    std::string LoadType;

    std::string ClassName() const override { return "TFakeCollectionsContainOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void SetCurrentItem(TDestOptions& destOptions, const TReferableItems& items) override;
    std::string GetContainerName() const override { return "MongoDB: fake"; }
};

// Each chosen table into the collection of the same name; writes no keys.
class FakeNToNItemMapOptions : public TKeylessItemMapOptions {
public:
    std::string ClassName() const override { return "TFakeNToNItemMapOptions"; }
    void SelectItem(int index) override;
};

}  // namespace quarlen::test
