// The source side of the row loop: a forward cursor over records whose column
// values are texts, and the filter readers that expose a subset of another
// reader's columns or a window of its rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/typed_value.h"

namespace quarlen {

// Rows read ahead from a source (a sample): each row is a list of texts.
using TSampleRow = std::vector<std::string>;
using TSampleRows = std::vector<TSampleRow>;

// What a source says about the type of a column, so that a writer can store
// its values as the source typed them. Sources without column types answer
// Unknown, and the writer then reads kinds from the values.
enum class TSourceFieldKind {
    Unknown,
    Integer,   // whole numbers only (NUMBER with scale 0)
    Number,    // whole numbers or fractions (NUMBER without precision)
    Float,     // fractions (other NUMBER, FLOAT, BINARY_FLOAT, BINARY_DOUBLE)
    DateTime,  // dates and timestamps, in the reader's date texts
    Binary,    // bytes, as upper-case hexadecimal text
    Text       // characters
};

struct TSourceFieldType {
    TSourceFieldKind Kind = TSourceFieldKind::Unknown;
    std::string TypeName;  // the source's own name of the type, for the run log
};

class TDataReader {
public:
    virtual ~TDataReader() = default;

    // The class name that descriptions show.
    virtual std::string ClassName() const { return "TDataReader"; }

    // 0 before Open, 1 on the first record; each Next adds 1.
    virtual std::int64_t GetRecordIndex();
    // " Row " + the record index.
    virtual std::string GetPositionText();
    virtual bool FieldNamesInFirstRow();
    virtual std::string GetDescription();
    // Opens the source and stands on the first record (record index 1).
    virtual void Open() = 0;
    // Closes the source and forgets the column list and the record count.
    virtual void Close() = 0;
    virtual void Reopen();
    // Opens for reading only the first count records (a sample).
    virtual void OpenFirst(int count);
    // Moves forward with Next until the record index equals index or the
    // records run out; never moves back.
    virtual void GotoIndex(std::int64_t index);
    // True while a current record exists.
    virtual bool HasNext() = 0;
    // Advances one record. A failure that cannot move the cursor must leave
    // the record index unchanged, so that the row loop can tell it apart from
    // a bad record that was skipped.
    virtual void Next() = 0;
    virtual std::string GetFieldName(int i) = 0;
    virtual std::string GetValue(int i) = 0;
    // The value handed to the writer; a reader may substitute (for example
    // store a large object in a file and hand over the file name).
    virtual std::string FilteredValue(int i);
    // The type of column i; Unknown unless the reader knows its columns' types.
    virtual TSourceFieldType GetFieldType(int i);
    // The value of column i as the source typed it (an exact number, a
    // floating-point number, a date), for a writer that stores it without
    // reading its text. False (the default) when the value has no typed
    // form: the row loop then hands over FilteredValue. The text of a typed
    // value (GetValue) is always the one written from it (typed_value.h).
    virtual bool GetTypedValue(int /*i*/, TTypedValue& /*out*/) { return false; }
    // -1 when the records could not be counted. The count is taken apart
    // from the read and may be stale: it serves progress and time left, and
    // never ends the read (see GetRowLimit).
    virtual std::int64_t GetRecordCount() = 0;
    // The number of records the reader yields at most, -1 for all of them
    // (a window of rows asks for a fixed number).
    virtual std::int64_t GetRowLimit() { return -1; }
    // The most bytes the writer takes in one value (0: no limit). A reader
    // that can tell a value's length before reading it fails a longer value
    // without reading it whole.
    virtual void SetMaxValueBytes(std::uint64_t /*bytes*/) {}
    virtual int GetFieldCount() = 0;
    // True means GetRecordCount must not be trusted and the loop reads until
    // HasNext turns false.
    virtual bool IsRecordCountUnknown();
    virtual std::string GetSourceDesc() = 0;
    // Full path of the file that receives the rows that fail.
    virtual std::string GetBadFileName() = 0;

protected:
    std::int64_t recordIndex_ = 0;
    bool fieldNamesInFirstRow_ = false;
};

// Forwards every operation to an inner reader (not owned), except Reopen,
// OpenFirst and IsRecordCountUnknown, which keep the base behaviour.
class TFilterDataReader : public TDataReader {
public:
    explicit TFilterDataReader(TDataReader* inner) : inner_(inner) {}

    std::string ClassName() const override { return "TFilterDataReader"; }
    TDataReader* Inner() const { return inner_; }

    std::int64_t GetRecordIndex() override;
    std::string GetPositionText() override;
    bool FieldNamesInFirstRow() override;
    std::string GetDescription() override;
    void Open() override;
    void Close() override;
    void GotoIndex(std::int64_t index) override;
    bool HasNext() override;
    void Next() override;
    std::string GetFieldName(int i) override;
    std::string GetValue(int i) override;
    std::string FilteredValue(int i) override;
    TSourceFieldType GetFieldType(int i) override;
    bool GetTypedValue(int i, TTypedValue& out) override;
    std::int64_t GetRecordCount() override;
    std::int64_t GetRowLimit() override;
    void SetMaxValueBytes(std::uint64_t bytes) override;
    int GetFieldCount() override;
    std::string GetSourceDesc() override;
    std::string GetBadFileName() override;

protected:
    TDataReader* inner_;
};

// Exposes the inner columns named by a list of 0-based indexes held as
// decimal texts (not owned: the selected-column list of the source options).
// An entry "-1" gives an empty name and empty values.
class TPartColumnDataReader : public TFilterDataReader {
public:
    TPartColumnDataReader(TDataReader* inner, const std::vector<std::string>* columns)
        : TFilterDataReader(inner), columns_(columns) {}

    std::string ClassName() const override { return "TPartColumnDataReader"; }

    std::string GetFieldName(int i) override;
    std::string GetValue(int i) override;
    std::string FilteredValue(int i) override;
    TSourceFieldType GetFieldType(int i) override;
    bool GetTypedValue(int i, TTypedValue& out) override;
    int GetFieldCount() override;

private:
    // The inner column of exposed column i, or -1.
    int InnerColumn(int i) const;

    const std::vector<std::string>* columns_;
};

// Owns the part-column reader it hands out; each Wrap replaces the previous one.
class TPartColumnDataReaderAdapter {
public:
    TPartColumnDataReader* Wrap(TDataReader* reader, const std::vector<std::string>* columns);
    TPartColumnDataReader* Reader() const { return reader_.get(); }

private:
    std::unique_ptr<TPartColumnDataReader> reader_;
};

// A window of the inner reader's rows: startRow is the 1-based inner index of
// the window's first row, rowCount its length. The row loop ends the window
// when the record index passes GetRowLimit; GetRecordCount, made from the
// inner count, only estimates it.
class TPartRowDataReader : public TFilterDataReader {
public:
    TPartRowDataReader(TDataReader* inner, std::int64_t startRow, std::int64_t rowCount)
        : TFilterDataReader(inner), startRow_(startRow), rowCount_(rowCount) {}

    std::string ClassName() const override { return "TPartRowDataReader"; }

    std::int64_t GetRecordIndex() override;
    void GotoIndex(std::int64_t index) override;
    std::int64_t GetRecordCount() override;
    std::int64_t GetRowLimit() override;

private:
    std::int64_t startRow_;
    std::int64_t rowCount_;
};

}  // namespace quarlen
