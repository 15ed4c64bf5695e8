// Base of a single source (one table, one query): which columns are
// converted, a sample of the source's rows, the column structure, and the
// reader handed to a run. Concrete sources build their SQL and reader.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/data_reader.h"
#include "data/slice.h"
#include "session/embed_options.h"
#include "session/data_convert_model.h"

namespace quarlen {

class TTableStruct;
class TPartColumnDataReaderAdapter;

class TSourceOptions : public TDataConvertModel {
public:
    static constexpr int kSampleRowCount = 10;

    TSourceOptions();
    ~TSourceOptions() override;

    std::string SetType = "SetType1To1";
    std::string SourceName, ItemName;
    // The session file the item runs from (empty for a session never saved);
    // a query's bad-rows file is named after it.
    std::string SessionFileName;
    bool MapColumns = false;
    // 0-based positions in OriginColumns, as decimal texts, in output order.
    std::vector<std::string> SelectedColumnIndexes;
    std::vector<std::string> SelectedColumnNames;
    std::vector<std::string> OriginColumns;
    TSampleRows SampleRows;
    // What the rows of a slice are told apart by: a column of a table (empty:
    // the row's address), the expression of a query (empty: a query is not
    // sliced). Saved as "SliceBy" when set.
    std::string SliceBy;
    // The part of the source the run reads (a partition of several
    // processes); set before PrepareConvert.
    TSlice Slice;
    // The related tables the run embeds into each document, set by the
    // convert item before PrepareConvert (the session keeps them in its
    // embed options, not here).
    std::vector<TEmbedSpec> Embeds;

    int SelectedColumnCount() const { return static_cast<int>(SelectedColumnIndexes.size()); }
    int OriginColumnCount() const { return static_cast<int>(OriginColumns.size()); }

    // "Columns" (1-based positions), "SelectedColumnNames", "MapColumns".
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    // The same selected indexes and names (as texts) and the same MapColumns.
    bool SameAs(const TDataConvertModel& other) const override;
    // Reads a sample of at most ten rows and the source's column names.
    void Refresh() override;
    std::string GetDescription() const override;

    virtual std::unique_ptr<TTableStruct> CreateTableStruct();
    // The reader for a run: the source's reader, or a column-picking reader over it.
    virtual TDataReader* DataReader();
    virtual std::unique_ptr<TDataReader> CreateDataReader() = 0;
    virtual void ConfigDataReader() = 0;
    virtual void ConfigDataReaderAllColumns() { ConfigDataReader(); }
    virtual void RefreshTableStruct();
    virtual std::vector<std::string> GetSelectedColumnNames() const;
    virtual void CheckSelectedColumns();
    virtual bool CompareColumnNames() const { return true; }
    virtual void BeforePrepareConvert() {}
    virtual int IndexOfOriginColumn(const std::string& name) const;
    virtual void UpdateTableStruct() { RefreshTableStruct(); }
    virtual std::string GetSourceDescription() const = 0;
    virtual std::string GetSourceName() const = 0;
    virtual void SetItemName(const std::string& name) = 0;
    // The name the session keeps the item's embeds under (TEmbedOptions):
    // "" for a query; tables say how they are named.
    virtual std::string EmbedItemName() const { return {}; }

    // Whether slices of this source can be read apart (a table always, a
    // query when SliceBy names its expression).
    virtual bool CanSlice() const { return false; }
    // A new reader of `slice` of the configured source, on a connection of
    // its own; only when CanSlice.
    virtual std::unique_ptr<TDataReader> CreateSliceReader(const TSlice& slice);

    // Sample, checked selection, structure and reader configuration before a run.
    void PrepareConvert();

    // Selection helpers.
    void SelectAllColumns();
    bool IsColumnSelected(int column) const;
    int SelectionPosition(int column) const;
    void ClearSelection();
    void AddSelectedColumn(int column, const std::string& name);
    void ClearSelectionUnlessMapped();

    TDataReader& Reader();
    TTableStruct& TableStruct();

protected:
    // The reader and the structure are created on first use, because the
    // concrete class decides what they are.
    std::unique_ptr<TDataReader> reader_;
    std::unique_ptr<TTableStruct> tableStruct_;
    std::unique_ptr<TPartColumnDataReaderAdapter> columnPicker_;
};

}  // namespace quarlen
