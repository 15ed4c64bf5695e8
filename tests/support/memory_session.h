// Sessions over in-memory tables for tests of the executor: a catalogue of
// named tables (each a prototype reader with its rows and faults), source,
// source-set and destination options over it, and a session object factory
// that builds the product's session kinds with these options.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/product_session_object_factory.h"
#include "session/dest_options.h"
#include "session/set_options.h"
#include "session/source_options.h"
#include "support/memory_reader_writer.h"

namespace quarlen::test {

// The tables the memory sources read, by name, and the tables a many-table
// session walks (in order). Cleared by each test that fills it.
class TMemoryCatalogue {
public:
    static std::map<std::string, TMemoryDataReader>& Tables();
    static std::vector<std::string>& SetTables();
    static void Clear();
    static TMemoryDataReader& AddTable(const std::string& name, TMemoryDataReader table);
    // A table of `rows` numbered rows whose bad rows go to "<name>_bad.csv" in `badFileFolder`.
    static TMemoryDataReader& AddNumberedTable(const std::string& name, int rows,
                                               const std::filesystem::path& badFileFolder);
};

// Puts the process-wide run state a test depends on into a known shape (a
// fixed clock, an empty catalogue, empty exports converted) and undoes it,
// including the GUI hooks a test may have set, when the test ends.
class ScopedRunState {
public:
    ScopedRunState();
    ~ScopedRunState();
    ScopedRunState(const ScopedRunState&) = delete;
    ScopedRunState& operator=(const ScopedRunState&) = delete;
};

// A table of the catalogue: the reader takes the table's rows, columns and
// faults whenever it is configured.
class TMemoryTableSourceOptions : public TSourceOptions {
public:
    std::string ClassName() const override { return "TMemoryTableSourceOptions"; }
    bool SameAs(const TDataConvertModel& other) const override;
    std::unique_ptr<TDataReader> CreateDataReader() override;
    void ConfigDataReader() override;
    std::string GetSourceDescription() const override {
        return "DB: memory, Table: MEM." + tableName_;
    }
    std::string GetSourceName() const override { return tableName_; }
    void SetItemName(const std::string& name) override { tableName_ = name; }

    TMemoryDataReader& MemoryReader() { return static_cast<TMemoryDataReader&>(Reader()); }

private:
    std::string tableName_;
};

class TMemoryTableSetChoiceOptions : public TSourceSetChoiceOptions {
public:
    std::string ClassName() const override { return "TMemoryTableSetChoiceOptions"; }
    void SaveToIni(TIniFile&, const std::string&) override {}
    void LoadFromIni(const TIniFile&, const std::string&) override {}
    bool SameAs(const TDataConvertModel& other) const override {
        return other.ClassName() == ClassName();
    }
    std::string GetFirstItem() const override;
    int GetItemCount() const override {
        return static_cast<int>(TMemoryCatalogue::SetTables().size());
    }
    void ApplyItem(TSourceOptions& sourceOptions, int index) override;
    int IndexOfItem(const std::string& name) const override;
    std::vector<std::string> GetItems() const override { return TMemoryCatalogue::SetTables(); }
    std::string GetSetName() const override { return "MEM"; }
};

// A collection held in memory: its writer is a TMemoryDataWriter that keeps
// every record across the items of a run.
class TMemoryCollectionDestOptions : public TDestOptions {
public:
    std::string CollectionName = "target";

    std::string ClassName() const override { return "TMemoryCollectionDestOptions"; }
    void SaveToIni(TIniFile&, const std::string&) override {}
    void LoadFromIni(const TIniFile&, const std::string&) override {}
    std::unique_ptr<TDataWriter> CreateWriter() override;
    void ConfigureWriter() override;
    bool NeedRefreshAfterNTo1First() const override { return true; }
    void RefreshAfterNTo1First(const std::vector<std::string>& names) override;
    std::string GetItemDescription() const override { return "Collection: " + CollectionName; }
    std::string GetDestName() const override { return CollectionName; }

    TMemoryDataWriter& MemoryWriter() { return static_cast<TMemoryDataWriter&>(Writer()); }
};

// The product's session kinds, with the memory options in place of the
// Oracle tables and MongoDB collections.
class TMemorySessionObjectFactory : public TRARiRezezSessionObjectFactory {
public:
    TMemorySessionObjectFactory();
};

// A session of the kind over the catalogue; for a one-table kind the source is table.
std::unique_ptr<TConvertSession> NewMemorySession(TMemorySessionObjectFactory& factory,
                                                  const std::string& kind,
                                                  const std::string& table = {});
TMemoryTableSourceOptions& MemorySource(TConvertSession& session);
TMemoryCollectionDestOptions& MemoryDest(TConvertSession& session);

}  // namespace quarlen::test
