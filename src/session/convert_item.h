// The working set of one source-to-destination item of a run. The session
// owns one convert item and re-points it at each item in turn (ConfigOne);
// the converter prepares it, and it hands out the reader and the writer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/slice.h"

namespace quarlen {

class TConvertTypeOptions;
class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TDataReader;
class TDataWriter;
class TPartRowDataReader;
class TBadFileCreator;
struct TSourceFieldType;
struct TEmbedSpec;

// The column types of an open reader, one per column in order.
std::vector<TSourceFieldType> FieldTypesOf(TDataReader& reader);

class TConvertItem {
public:
    TConvertItem();
    ~TConvertItem();

    TConvertTypeOptions* ConvertTypeOptions = nullptr;
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;
    bool MultiItem = false;
    // The embeds of the item being prepared (TEmbedOptions::EmbedsOf the
    // source's EmbedItemName), set by TConvertSession::ConfigOne; empty when
    // the item embeds nothing, null only before the first ConfigOne.
    const std::vector<TEmbedSpec>* Embeds = nullptr;
    // The part of every item this run reads (partition=K/N); whole by default.
    TSlice Partition;

    // The reader of the current item, possibly wrapped in a row window.
    TDataReader* DataReader() const { return dataReader_; }
    TDataWriter* DataWriter() const { return dataWriter_; }
    TBadFileCreator& BadFileCreator() { return *badFileCreator_; }

    // Prepares source and destination, wraps the reader for a row window and
    // gives the writer the source's structure and sample.
    void Prepare();
    // Right after the reader opened: the bad-rows file learns the reader's
    // columns, and the column counts are checked.
    void DoAfterDataReaderOpen();
    void CheckColumnCount();
    bool ShouldConvert() const { return true; }
    int GetErrorsToAllow() const;
    // How many slices read the item side by side: the item's own value of
    // ItemParallel or else the session's Parallel, or 1 where slices cannot
    // be read apart (a query without a slicing expression, a row window, a
    // many-to-one run); `why` then tells the reason.
    int SliceCount(std::string* why) const;

private:
    // A partition reads its part of every item, or the item fails before
    // anything is written.
    void CheckPartition() const;
    void PrepareDestination();
    void ConfigDataReaderWithConvertRowsSelectOptions();

    TDataReader* dataReader_ = nullptr;
    TDataWriter* dataWriter_ = nullptr;
    std::unique_ptr<TPartRowDataReader> rowWindow_;
    std::unique_ptr<TBadFileCreator> badFileCreator_;
};

}  // namespace quarlen
