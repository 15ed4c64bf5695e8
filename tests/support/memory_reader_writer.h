// An in-memory reader and writer for tests of the row loop: rows held in
// lists, faults injected per record and column, and every call that matters
// recorded in order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/data_reader.h"
#include "data/data_writer.h"

namespace quarlen::test {

// Calls of the reader and writer in the order they happened ("Open",
// "BeforeWork", "Write", ...), shared by a reader and a writer.
using TCallLog = std::vector<std::string>;

class TMemoryDataReader : public TDataReader {
public:
    TMemoryDataReader(std::vector<std::string> fieldNames, TSampleRows rows);

    std::string ClassName() const override { return "TMemoryDataReader"; }

    std::vector<std::string> FieldNames;
    TSampleRows Rows;
    // What GetRecordCount answers instead of the number of rows.
    std::optional<std::int64_t> ReportedCount;
    bool CountUnknown = false;
    std::string SourceDesc = "From Memory: rows";
    std::string BadFileName;
    TCallLog* Calls = nullptr;

    // Faults; they hit a full Open only, not the sample read of OpenFirst.
    // FilteredValue of (record index, column) fails when FailValue says so.
    std::function<bool(std::int64_t record, int column)> FailValue;
    // Next from record fails; with NextAdvancesOnFailure the cursor still moves.
    std::function<bool(std::int64_t record)> FailNext;
    bool NextAdvancesOnFailure = true;
    // What the row loop said the writer takes in one value.
    std::uint64_t MaxValueBytes = 0;
    bool FailOpen = false;
    std::string FailOpenMessage = "cannot open the rows";

    void SetFieldNamesInFirstRow(bool on) { fieldNamesInFirstRow_ = on; }
    bool IsOpen() const { return open_; }
    int OpenCount = 0;
    int CloseCount = 0;
    int NextCount = 0;

    void Open() override;
    void OpenFirst(int count) override;
    void Close() override;
    bool HasNext() override;
    void Next() override;
    std::string GetFieldName(int i) override;
    std::string GetValue(int i) override;
    std::string FilteredValue(int i) override;
    std::int64_t GetRecordCount() override;
    int GetFieldCount() override { return static_cast<int>(FieldNames.size()); }
    bool IsRecordCountUnknown() override { return CountUnknown; }
    void SetMaxValueBytes(std::uint64_t bytes) override { MaxValueBytes = bytes; }
    std::string GetSourceDesc() override { return SourceDesc; }
    std::string GetBadFileName() override { return BadFileName; }

private:
    void Record(const std::string& call);

    bool open_ = false;
    bool sampling_ = false;
};

class TMemoryDataWriter : public TDataWriter {
public:
    explicit TMemoryDataWriter(std::vector<std::string> fieldNames = {});

    std::string ClassName() const override { return "TMemoryDataWriter"; }

    std::vector<std::string> FieldNames;
    // Every record written, values in column order.
    std::vector<std::vector<std::string>> Written;
    std::string DestDesc = "To Memory: records";
    TCallLog* Calls = nullptr;

    // Faults: SetValue of (column, value) or Write of a whole record fails.
    std::function<bool(int column, const std::string& value)> FailSetValue;
    std::function<bool(const std::vector<std::string>& record)> FailWrite;
    // Write of the record fails with EDestinationLost "destination lost at
    // record " + its first value, as a writer whose connection went away.
    std::function<bool(const std::vector<std::string>& record)> LoseDestination;
    bool FailBeforeWork = false;
    bool FailAfterWork = false;

    int BeforeWorkCount = 0;
    int AfterWorkCount = 0;
    // How each run ended, as EndWork was told; EndWork raises when FailEndWork.
    std::vector<TWorkEnd> Ends;
    bool FailEndWork = false;
    // What MaxValueBytes answers.
    std::uint64_t MaxValue = 0;

    // When set, the writer counts as a destination does: a record written
    // is acknowledged, unless Unacknowledged says the destination never
    // confirmed it; a failing record for which FateUnknown says so is of
    // unknown fate (and still a failed row).
    bool KeepsReckoning = false;
    std::function<bool(const std::vector<std::string>& record)> Unacknowledged;
    std::function<bool(const std::vector<std::string>& record)> FateUnknown;

    // Above 0, records are buffered and sent this many at a time; a batch
    // with failing records writes the others and fails as a whole.
    int BatchSize = 0;

    std::vector<std::string> GetFieldNames() override { return FieldNames; }
    void BeforeWork() override;
    void AfterWork() override;
    void EndWork(TWorkEnd end) override;
    std::uint64_t MaxValueBytes() override { return MaxValue; }
    void BeginRecord() override;
    void SetValue(int i, const std::string& text) override;
    void Write() override;
    std::string GetDestDesc() override { return DestDesc; }
    bool IsBatchMode() override { return BatchSize > 0; }
    std::string GetBatchBadRows() override { return batchBadRows_; }
    std::string GetBatchErrorText() override { return batchErrorText_; }
    int GetBatchErrorCount() override { return batchErrorCount_; }
    void FlushBatch() override { SendBatch(); }
    std::optional<TWriteReckoning> GetReckoning() override;

private:
    void Record(const std::string& call);
    void SendBatch();
    // Counts a record the destination took (stored) or refused.
    void Reckon(const std::vector<std::string>& record, bool stored);

    std::vector<std::string> current_;
    std::vector<std::vector<std::string>> pending_;
    std::string batchBadRows_;
    std::string batchErrorText_;
    int batchErrorCount_ = 0;
    TWriteReckoning reckoning_;
};

// A reader of n rows with columns "ID" (1..n) and "NAME" ("name1".."namen").
TMemoryDataReader NumberedRowsReader(int rowCount);

}  // namespace quarlen::test
