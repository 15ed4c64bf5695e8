// The row loop over a convert item: the item's reader feeds its writer, rows
// that fail go to the item's bad-rows file.
#pragma once

#include <exception>
#include <string>

#include "convert/iterative_converter.h"
#include "data/data_writer.h"

namespace quarlen {

class TConvertItem;
class TDataReader;
class TBadFileCreator;

class TGridDataConverter : public TIterativeConverter {
public:
    // Write failures are detailed in the log for this many rows of an item.
    static constexpr int kLoggedWriteErrors = 20;

    void SetConvertItem(TConvertItem* item) { convertItem_ = item; }
    TConvertItem* ConvertItem() const { return convertItem_; }

protected:
    void Init() override;
    void StartConvert() override;
    void DoAfterConvertAll() override;
    void EndConvert() override;
    void Finalize() override;
    void EndAfterFailure() override;
    bool ShouldSkip() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    void CalcTotalRows() override;
    std::int64_t RowLimit() override;
    std::int64_t GetRecordIndex() override;

private:
    void ReadError(const std::exception& e);
    void SetValueError(const std::exception& e, int i, const std::string& value);
    void WriteError(const std::exception& e);
    void WriteFailedRecord(const std::exception& e);
    // A many-to-one run starts its writer with the first item and ends it
    // with the last one.
    bool StartsWriter() const;
    bool EndsWriter() const;
    // Tells the writer how the run ended; a writer that cannot make a
    // complete load visible fails the item.
    void EndWriterWork();
    void ReportNotice(const std::string& text);
    // The writer's counts at the item's start (a many-to-one writer counts
    // from the first item on).
    TWriteReckoning WriterCounts();
    // Sets the rows read against what the writer and the bad-rows file hold.
    void TakeReckoning();

    TConvertItem* convertItem_ = nullptr;
    TDataReader* reader_ = nullptr;
    TDataWriter* writer_ = nullptr;
    TBadFileCreator* badFileCreator_ = nullptr;
    int fieldCount_ = 0;
    std::string value_;
    TWriteReckoning writerAtStart_;
};

}  // namespace quarlen
