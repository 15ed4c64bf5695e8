// The destination side of the row loop: a sink that receives one record at a
// time as indexed texts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_reader.h"

namespace quarlen {

class TTableStruct;

// What a writer's destination confirmed of the rows handed to Write since
// BeforeWork. The row loop sets it against the rows it read, so that no row
// is lost without the item saying so.
struct TWriteReckoning {
    // Rows the destination confirmed as stored.
    std::int64_t Acknowledged = 0;
    // Rows that may or may not be stored (the connection was lost while they
    // were on their way, or the server's reply did not add up). They are also
    // among the failed rows the writer reports, so they reach the bad-rows file.
    std::int64_t UnknownFate = 0;

    void MarkAcknowledged(std::int64_t rows) { Acknowledged += rows; }
    void MarkUnknownFate(std::int64_t rows) { UnknownFate += rows; }
    void Clear() { Acknowledged = UnknownFate = 0; }
};

// How a run of the writer ended: every row was handed over and the errors
// stayed within the allowance; the user stopped it; or it failed (a read or
// write failure that ended it, or more row errors than allowed).
enum class TWorkEnd { Complete, Stopped, Failed };

// Raised by Write or FlushBatch when the destination can take no more rows
// (its connection was lost). The rows it reports have failed like any; the
// row loop then ends the run with this message instead of reading on and
// failing every row that is left.
class EDestinationLost : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDataWriter {
public:
    virtual ~TDataWriter() = default;

    // The class name that descriptions show.
    virtual std::string ClassName() const { return "TDataWriter"; }

    // Destination field names in column order.
    virtual std::vector<std::string> GetFieldNames() = 0;
    // Called once before the first record of a run.
    virtual void BeforeWork() {}
    // Called once after the last record of a run.
    virtual void AfterWork() {}
    // Called when a run ends, however it ended (after AfterWork when it
    // completed). A writer that loads into a place of its own makes the
    // load visible on Complete, raising when it cannot, and throws it away
    // otherwise; it may be told Failed again after a Complete that raised.
    virtual void EndWork(TWorkEnd /*end*/) {}
    virtual void BeginRecord() {}
    virtual void SetValue(int i, const std::string& text);
    // A value the reader typed (data_reader.h, GetTypedValue). A writer that
    // stores typed values overrides it; the default hands over its text.
    virtual void SetTypedValue(int i, const TTypedValue& value);
    virtual void Write() {}
    // True when records are buffered and sent in batches.
    virtual bool IsBatchMode() { return false; }
    // The rows of a failed batch, as the text of a bad-rows file.
    virtual std::string GetBatchBadRows() { return ""; }
    virtual std::string GetBatchErrorText() { return ""; }
    virtual int GetBatchErrorCount() { return 0; }
    // Sends what remains buffered.
    virtual void FlushBatch() {}
    virtual std::string GetDestDesc() { return ""; }
    virtual bool NeedInitBySourceTableStruct() { return true; }
    virtual void InitBySourceTableStruct(TTableStruct& tableStruct);
    virtual bool NeedReadSourceSample() { return false; }
    virtual void ReadSourceSample(const TSampleRows& rows);
    // The source's column types, one per column in order, given once the
    // reader of an item is open; a writer may store values by them.
    virtual void SetSourceFieldTypes(const std::vector<TSourceFieldType>& types);
    // The writer's counts since BeforeWork. None (the default): the writer
    // keeps no count, and the row loop takes every row that did not fail as
    // stored.
    virtual std::optional<TWriteReckoning> GetReckoning() { return std::nullopt; }
    // The most bytes one value may take at the destination; 0: no limit.
    virtual std::uint64_t MaxValueBytes() { return 0; }

    // Where the writer tells the run something that is worth a line of the
    // run log but is no error; set by the row loop.
    std::function<void(const std::string&)> OnNotice;

    // "DataWriter class " + class name + "\r\n" + " Desc: " + GetDestDesc().
    std::string GetDescription();
    // Number of entries of GetFieldNames().
    int GetFieldCount();
};

}  // namespace quarlen
