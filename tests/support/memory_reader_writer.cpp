/*
 * In-memory reader and writer doubles that log their calls into an optional shared Calls list and
 * fail on demand through flags and predicates. The reader walks Rows with a 1-based recordIndex_
 * that HasNext checks against the row count. OpenFirst enters sampling mode, where FailNext and
 * FailValue are ignored. The writer gathers SetValue texts into current_, and Write either stores
 * that record or, when BatchSize is positive, queues it for SendBatch. Reckon tallies acknowledged
 * and unknown-fate records for GetReckoning.
 */
#include "support/memory_reader_writer.h"

#include <stdexcept>

namespace quarlen::test {

TMemoryDataReader::TMemoryDataReader(std::vector<std::string> fieldNames, TSampleRows rows)
    : FieldNames(std::move(fieldNames)), Rows(std::move(rows)) {}

// Calls may be null, in which case nothing is recorded.
void TMemoryDataReader::Record(const std::string& call) {
    if (Calls) Calls->push_back(call);
}

void TMemoryDataReader::Open() {
    Record("Open");
    ++OpenCount;
    // OpenCount rises even when Open fails, and a failed Open leaves open_, sampling_ and
    // recordIndex_ as they were.
    if (FailOpen) throw std::runtime_error(FailOpenMessage);
    open_ = true;
    sampling_ = false;
    recordIndex_ = 1;
}

void TMemoryDataReader::OpenFirst(int) {
    Record("OpenFirst");
    open_ = true;
    sampling_ = true;
    recordIndex_ = 1;
}

void TMemoryDataReader::Close() {
    Record("Close");
    ++CloseCount;
    open_ = false;
    recordIndex_ = 0;
}

bool TMemoryDataReader::HasNext() {
    // Index 0 after Close, or one past Rows.size() after the last Next, ends iteration; an empty
    // Rows never has a current record.
    return open_ && recordIndex_ >= 1 && recordIndex_ <= std::int64_t(Rows.size());
}

void TMemoryDataReader::Next() {
    ++NextCount;
    // With NextAdvancesOnFailure the index moves before the throw, so a failure at record 3
    // reports "after record 4".
    if (!sampling_ && FailNext && FailNext(recordIndex_)) {
        if (NextAdvancesOnFailure) ++recordIndex_;
        throw std::runtime_error("cannot fetch after record " + std::to_string(recordIndex_));
    }
    ++recordIndex_;
}

std::string TMemoryDataReader::GetFieldName(int i) { return FieldNames.at(static_cast<size_t>(i)); }

// The injected failure is checked first, then the bounds check in GetValue.
std::string TMemoryDataReader::FilteredValue(int i) {
    if (!sampling_ && FailValue && FailValue(recordIndex_, i))
        throw std::runtime_error("cannot read column " + std::to_string(i) + " of record " +
                                 std::to_string(recordIndex_));
    return GetValue(i);
}

std::string TMemoryDataReader::GetValue(int i) {
    if (!HasNext()) throw std::runtime_error("no current record");
    // recordIndex_ is 1-based, hence the minus one; at() throws for a column past the end of the
    // row.
    return Rows[static_cast<size_t>(recordIndex_ - 1)].at(static_cast<size_t>(i));
}

std::int64_t TMemoryDataReader::GetRecordCount() {
    // ReportedCount lets a test report a count that differs from the real number of rows.
    return ReportedCount ? *ReportedCount : static_cast<std::int64_t>(Rows.size());
}

TMemoryDataWriter::TMemoryDataWriter(std::vector<std::string> fieldNames)
    : FieldNames(std::move(fieldNames)) {}

void TMemoryDataWriter::Record(const std::string& call) {
    if (Calls) Calls->push_back(call);
}

void TMemoryDataWriter::BeforeWork() {
    Record("BeforeWork");
    ++BeforeWorkCount;
    // The reckoning restarts at each BeforeWork, before the injected failure can throw.
    reckoning_.Clear();
    if (FailBeforeWork) throw std::runtime_error("cannot start writing");
}

void TMemoryDataWriter::AfterWork() {
    Record("AfterWork");
    ++AfterWorkCount;
    if (FailAfterWork) throw std::runtime_error("cannot finish writing");
}

void TMemoryDataWriter::EndWork(TWorkEnd end) {
    Ends.push_back(end);
    // The end is recorded even when EndWork then fails.
    if (FailEndWork) throw std::runtime_error("cannot make the load visible");
}

void TMemoryDataWriter::BeginRecord() { current_.clear(); }

void TMemoryDataWriter::SetValue(int i, const std::string& text) {
    if (FailSetValue && FailSetValue(i, text))
        throw std::runtime_error("cannot set column " + std::to_string(i) + " to " + text);
    // Growing current_ lets columns be set in any order; any gaps stay empty strings.
    if (current_.size() <= static_cast<size_t>(i)) current_.resize(static_cast<size_t>(i) + 1);
    current_[static_cast<size_t>(i)] = text;
}

void TMemoryDataWriter::Write() {
    if (BatchSize > 0) {
        // Batched records meet FailWrite only when the batch is sent; a partial batch stays
        // pending until later Writes fill it.
        pending_.push_back(current_);
        if (static_cast<int>(pending_.size()) >= BatchSize) SendBatch();
        return;
    }
    bool fails = FailWrite && FailWrite(current_);
    // The record is reckoned before either throw, so a record whose destination is lost has
    // already been counted as stored.
    Reckon(current_, !fails);
    if (fails)
        throw std::runtime_error("cannot write record " +
                                 (current_.empty() ? std::string() : current_[0]));
    if (LoseDestination && LoseDestination(current_))
        throw EDestinationLost("destination lost at record " +
                               (current_.empty() ? std::string() : current_[0]));
    Written.push_back(current_);
}

void TMemoryDataWriter::Reckon(const std::vector<std::string>& record, bool stored) {
    // A stored record counts as acknowledged unless Unacknowledged picks it; a refused record
    // counts as unknown fate only when FateUnknown picks it, otherwise it counts as neither.
    if (stored && !(Unacknowledged && Unacknowledged(record))) reckoning_.MarkAcknowledged(1);
    if (!stored && FateUnknown && FateUnknown(record)) reckoning_.MarkUnknownFate(1);
}

std::optional<TWriteReckoning> TMemoryDataWriter::GetReckoning() {
    if (!KeepsReckoning) return std::nullopt;
    return reckoning_;
}

// Good rows are written, and each bad row becomes a line of quoted, comma-separated fields, with
// lines joined by CRLF; {"1","a"} gives "1","a" with each field in quotes. The throw comes only
// after the whole batch has been processed and pending_ cleared.
void TMemoryDataWriter::SendBatch() {
    batchBadRows_.clear();
    batchErrorCount_ = 0;
    for (const auto& record : pending_) {
        bool stored = !FailWrite || !FailWrite(record);
        Reckon(record, stored);
        if (stored) {
            Written.push_back(record);
            continue;
        }
        ++batchErrorCount_;
        if (!batchBadRows_.empty()) batchBadRows_ += "\r\n";
        for (size_t i = 0; i < record.size(); ++i)
            batchBadRows_ += (i ? ",\"" : "\"") + record[i] + "\"";
    }
    pending_.clear();
    if (batchErrorCount_ == 0) return;
    batchErrorText_ = "Batch failed: " + std::to_string(batchErrorCount_) + " rows";
    throw std::runtime_error("batch refused");
}

// Row i holds "i" and "namei", so 3 gives rows 1/name1 through 3/name3; zero or a negative count
// gives no rows.
TMemoryDataReader NumberedRowsReader(int rowCount) {
    TSampleRows rows;
    for (int i = 1; i <= rowCount; ++i)
        rows.push_back({std::to_string(i), "name" + std::to_string(i)});
    return TMemoryDataReader({"ID", "NAME"}, std::move(rows));
}

}  // namespace quarlen::test
