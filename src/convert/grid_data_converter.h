// The row loop over a convert item: the item's reader feeds its writer, rows
// that fail go to the item's bad-rows file.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "convert/iterative_converter.h"
#include "convert/embed_binding.h"
#include "data/data_writer.h"
#include "data/document_writer.h"

namespace quarlen {

class TConvertItem;
class TDataReader;
class TBadFileCreator;
class TSliceBoard;
class TSliceConverter;

class TGridDataConverter : public TIterativeConverter {
public:
    // Write failures are detailed in the log for this many rows of an item.
    static constexpr int kLoggedWriteErrors = 20;

    void SetConvertItem(TConvertItem* item) { convertItem_ = item; }
    TConvertItem* ConvertItem() const { return convertItem_; }
    // The types the current item's fields were stored as, over all its
    // slices; counting starts anew for the next item.
    std::vector<TFieldTypeCounts> TakeFieldTypes();

protected:
    void Init() override;
    // The item's records, read by one stream or by the item's slices.
    void RunLoop() override;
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

    // Takes the reader, the writer and the bad-rows file the loop works with.
    void Bind(TDataReader* reader, TDataWriter* writer, TBadFileCreator* badFileCreator);
    // Opens the bound reader and starts the bad-rows file.
    void OpenReader();
    // Right after the reader opened (the item's columns reach the bad-rows
    // file and the writer).
    virtual void AfterReaderOpen();
    // Tells the run where the failed rows of the item are.
    virtual void ReportBadFile();
    TDataReader* Reader() const { return reader_; }
    TDataWriter* Writer() const { return writer_; }
    TBadFileCreator* BadFile() const { return badFileCreator_; }

private:
    // The item read by its slices side by side, each in a thread of its own,
    // this thread reporting their sum until every one has ended.
    void RunSlices();
    // The slices' row errors and their sum so far reach the outputers; a
    // stop request reaches the slices.
    void ReportSlices(TSliceBoard& board);
    // The item's account, counts and bad rows are those of its slices added
    // up; the first slice that failed fails the item.
    void GatherSlices(const std::vector<std::unique_ptr<TSliceConverter>>& slices);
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
    // The reader's related rows, handed to the writer.
    TEmbedBinding embeds_;
    // The typed value of the current column, when the reader offers one.
    TTypedValue typedValue_;
    TWriteReckoning writerAtStart_;
    // How many slices read the current item (1: the loop of this thread).
    int sliceCount_ = 1;
    // The type report's counts of the item's slices, added up.
    std::vector<TFieldTypeCounts> sliceFieldTypes_;
};

}  // namespace quarlen
