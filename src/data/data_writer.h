// The destination side of the row loop: a sink that receives one record at a
// time as indexed texts.
#pragma once

#include <string>
#include <vector>

#include "data/data_reader.h"

namespace quarlen {

class TTableStruct;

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
    virtual void BeginRecord() {}
    virtual void SetValue(int i, const std::string& text);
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

    // "DataWriter class " + class name + "\r\n" + " Desc: " + GetDestDesc().
    std::string GetDescription();
    // Number of entries of GetFieldNames().
    int GetFieldCount();
};

}  // namespace quarlen
