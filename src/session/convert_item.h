// The working set of one source-to-destination item of a run. The session
// owns one convert item and re-points it at each item in turn (ConfigOne);
// the converter prepares it, and it hands out the reader and the writer.
#pragma once

#include <memory>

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

private:
    void PrepareDestination();
    void ConfigDataReaderWithConvertRowsSelectOptions();

    TDataReader* dataReader_ = nullptr;
    TDataWriter* dataWriter_ = nullptr;
    std::unique_ptr<TPartRowDataReader> rowWindow_;
    std::unique_ptr<TBadFileCreator> badFileCreator_;
};

}  // namespace quarlen
