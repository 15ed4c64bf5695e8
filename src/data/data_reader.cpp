/*
 * Implements the base reader's defaults and two filter readers. TFilterDataReader passes each call
 * to its inner reader. TPartColumnDataReader maps each exposed column through a parsed index to an
 * inner column. TPartRowDataReader shifts record indexes so that a window of inner rows reads as
 * rows 1 to its length, with its counts capped by the window.
 */
#include "data/data_reader.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace quarlen {

std::int64_t TDataReader::GetRecordIndex() { return recordIndex_; }

std::string TDataReader::GetPositionText() { return " Row " + std::to_string(GetRecordIndex()); }

bool TDataReader::FieldNamesInFirstRow() { return fieldNamesInFirstRow_; }

std::string TDataReader::GetDescription() {
    return "DataReader class " + ClassName() + "\r\n" + " Desc: " + GetSourceDesc();
}

// Reopen and OpenFirst fall back to a full Open; OpenFirst ignores the count.
void TDataReader::Reopen() { Open(); }

void TDataReader::OpenFirst(int) { Open(); }

void TDataReader::GotoIndex(std::int64_t index) {
    // The HasNext test keeps a short source from looping forever.
    while (GetRecordIndex() < index && HasNext()) Next();
}

std::string TDataReader::FilteredValue(int i) { return GetValue(i); }

TSourceFieldType TDataReader::GetFieldType(int) { return {}; }

bool TDataReader::IsRecordCountUnknown() { return false; }

// These forward the position to the inner reader, so the filter's own recordIndex_ is not used.
std::int64_t TFilterDataReader::GetRecordIndex() { return inner_->GetRecordIndex(); }
std::string TFilterDataReader::GetPositionText() { return inner_->GetPositionText(); }
bool TFilterDataReader::FieldNamesInFirstRow() { return inner_->FieldNamesInFirstRow(); }

std::string TFilterDataReader::GetDescription() {
    return "FilterDataReader class " + ClassName() + "\r\n" + " " + inner_->GetDescription();
}

void TFilterDataReader::Open() { inner_->Open(); }
void TFilterDataReader::Close() { inner_->Close(); }
void TFilterDataReader::GotoIndex(std::int64_t index) { inner_->GotoIndex(index); }
bool TFilterDataReader::HasNext() { return inner_->HasNext(); }
void TFilterDataReader::Next() { inner_->Next(); }
std::string TFilterDataReader::GetFieldName(int i) { return inner_->GetFieldName(i); }
std::string TFilterDataReader::GetValue(int i) { return inner_->GetValue(i); }
std::string TFilterDataReader::FilteredValue(int i) { return inner_->FilteredValue(i); }
TSourceFieldType TFilterDataReader::GetFieldType(int i) { return inner_->GetFieldType(i); }
bool TFilterDataReader::GetTypedValue(int i, TTypedValue& out) {
    return inner_->GetTypedValue(i, out);
}
std::int64_t TFilterDataReader::GetRecordCount() { return inner_->GetRecordCount(); }
std::int64_t TFilterDataReader::GetRowLimit() { return inner_->GetRowLimit(); }
void TFilterDataReader::SetMaxValueBytes(std::uint64_t bytes) { inner_->SetMaxValueBytes(bytes); }
int TFilterDataReader::GetFieldCount() { return inner_->GetFieldCount(); }
std::string TFilterDataReader::GetSourceDesc() { return inner_->GetSourceDesc(); }
std::string TFilterDataReader::GetBadFileName() { return inner_->GetBadFileName(); }

int TPartColumnDataReader::InnerColumn(int i) const {
    const std::string& entry = columns_->at(static_cast<size_t>(i));
    int column = 0;
    // The whole entry must parse as a decimal int: "", "2x" and "-2" throw, and "-1" gives -1; an
    // index past the list makes at throw std::out_of_range.
    auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), column);
    if (error != std::errc() || end != entry.data() + entry.size() || column < -1)
        throw std::runtime_error("Invalid column index \"" + entry + "\" of column " +
                                 std::to_string(i));
    return column;
}

std::string TPartColumnDataReader::GetFieldName(int i) {
    int column = InnerColumn(i);
    // The entry is parsed again on every call, so a bad entry fails at its first use.
    return column < 0 ? std::string() : inner_->GetFieldName(column);
}

std::string TPartColumnDataReader::GetValue(int i) {
    int column = InnerColumn(i);
    return column < 0 ? std::string() : inner_->GetValue(column);
}

std::string TPartColumnDataReader::FilteredValue(int i) {
    int column = InnerColumn(i);
    return column < 0 ? std::string() : inner_->FilteredValue(column);
}

TSourceFieldType TPartColumnDataReader::GetFieldType(int i) {
    int column = InnerColumn(i);
    return column < 0 ? TSourceFieldType() : inner_->GetFieldType(column);
}

bool TPartColumnDataReader::GetTypedValue(int i, TTypedValue& out) {
    int column = InnerColumn(i);
    // A -1 column has no typed form; the loop then takes FilteredValue, which is empty.
    return column >= 0 && inner_->GetTypedValue(column, out);
}

int TPartColumnDataReader::GetFieldCount() { return static_cast<int>(columns_->size()); }

TPartColumnDataReader* TPartColumnDataReaderAdapter::Wrap(TDataReader* reader,
                                                          const std::vector<std::string>* columns) {
    // Destroys the previous reader, so a pointer returned earlier is invalid after this.
    reader_ = std::make_unique<TPartColumnDataReader>(reader, columns);
    return reader_.get();
}

std::int64_t TPartRowDataReader::GetRecordIndex() {
    // Example with startRow 101: inner record 101 reads as 1, and GotoIndex(5) asks the inner
    // reader for 105.
    return inner_->GetRecordIndex() - startRow_ + 1;
}

void TPartRowDataReader::GotoIndex(std::int64_t index) { inner_->GotoIndex(index + startRow_ - 1); }

std::int64_t TPartRowDataReader::GetRecordCount() {
    // Example with startRow 101 and rowCount 100: an inner count of 250 gives 100, 120 gives 20
    // and 50 gives 0; an uncounted inner reader (-1) also gives 0.
    std::int64_t count = std::min(inner_->GetRecordCount() + 1 - startRow_, rowCount_);
    return count < 0 ? 0 : count;
}

// The window's own length, shortened by a limit of the inner reader.
std::int64_t TPartRowDataReader::GetRowLimit() {
    std::int64_t inner = inner_->GetRowLimit();
    if (inner < 0) return rowCount_;
    // Example with startRow 101 and rowCount 100: an inner limit of 150 gives 50, 300 gives 100
    // and 80 gives 0.
    return std::max<std::int64_t>(0, std::min(inner + 1 - startRow_, rowCount_));
}

}  // namespace quarlen
