// The row loop: read a record, hand it on, count it, and stop on a user
// request, on the error allowance or at the end of a row window. The row
// count only feeds the progress: every row the source yields is read.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "convert/convert_status.h"

namespace quarlen {

class TIterativeConverter {
public:
    virtual ~TIterativeConverter() = default;

    // Init, then (unless the item is skipped) StartConvert, the loop and
    // EndConvert; Finalize always runs. Whatever a step raises escapes.
    bool Execute();
    // Ends the loop before the next record.
    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_; }
    // True when the loop of the last item ended because its destination was lost.
    bool DestinationLost() const { return destinationLost_; }

    TConvertStatus& Status() { return status_; }
    const TConvertStatus& Status() const { return status_; }
    // 0 means no limit.
    std::int64_t ErrorsToAllow = 0;
    bool NeedDebugOnRecordLevel = false;
    // Records that went through the loop in the current item.
    std::int64_t ProcessedCount() const { return processedCount_; }
    // Records handed to ConvertOneRecord in the current item.
    std::int64_t RowsRead() const { return rowsRead_; }
    // The loop step under way, for the failure report.
    std::string Step() const { return step_; }

protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void DoAfterConvertAll() {}
    virtual void EndConvert();
    virtual void Finalize() {}
    // Called when the item failed, before Finalize: the writer learns it.
    virtual void EndAfterFailure() {}
    virtual bool ShouldSkip() { return false; }
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual void CalcTotalRows() = 0;
    // The records the source is to yield at most; -1: all of them.
    virtual std::int64_t RowLimit() { return -1; }
    virtual std::int64_t GetRecordIndex() = 0;

    // The records of the item, one after the other until the source ends or
    // the loop stops; then the last batch and the account.
    virtual void RunLoop();
    // Lets pending events (a stop request) in after every record.
    virtual void LetEventsIn();
    // The failed rows the error allowance is measured against.
    virtual std::int64_t CountedErrorRows() const { return status_.ErrorRows; }
    // For a loop that read its records elsewhere (in slices).
    void SetRowsRead(std::int64_t rows) { rowsRead_ = rows; }

    // Tested before every record.
    bool ShouldStop();
    // More row errors than the item allows (0 allows any number).
    bool ErrorsExceeded() const;
    // Counts the rows done and lets pending events (a stop request) in.
    void DoAfterConvertSome(bool afterLast);

    // An error of the item as a whole.
    void ReportError(const std::exception& e);
    // An error of one row; only the first few reach the error log.
    void ReportRowError(const std::string& text, const std::exception& e);
    // Ends the loop before the next record because the destination is
    // lost; the reason becomes the item's stop message. A stop request that
    // caused the loss stays a plain stop.
    void EndForLostDestination(const std::exception& e);

    static constexpr int kLoggedRowErrors = 5;

private:
    void FlushAfterFailure();
    void FinalizeAfterFailure();

    TConvertStatus status_;
    bool stopped_ = false;
    bool destinationLost_ = false;
    int loggedRowErrors_ = 0;
    std::int64_t processedCount_ = 0;
    std::int64_t rowsRead_ = 0;
    const char* step_ = "";
};

}  // namespace quarlen
