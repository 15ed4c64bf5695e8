#include "convert/iterative_converter.h"

#include "base/log.h"
#include "convert/pending_events.h"

namespace quarlen {

bool TIterativeConverter::Execute() {
    // A skipped item reports no rows, and a failure before the loop names
    // no loop step of the previous item.
    status_.ConvertedRows = 0;
    status_.ErrorRows = 0;
    status_.Reckoning.Clear();
    processedCount_ = 0;
    rowsRead_ = 0;
    destinationLost_ = false;
    step_ = "";
    try {
        Init();
        if (!ShouldSkip()) {
            StartConvert();
            RunLoop();
            EndConvert();
        }
    } catch (...) {
        FinalizeAfterFailure();
        throw;
    }
    Finalize();
    return true;
}

void TIterativeConverter::FinalizeAfterFailure() {
    // The failure that ended the item is the one to report; a second one
    // while cleaning up only goes to the log.
    try {
        EndAfterFailure();
        Finalize();
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(std::string("Finalize after a failure: ") + e.what());
    }
}

void TIterativeConverter::RunLoop() {
    processedCount_ = 0;
    rowsRead_ = 0;
    step_ = "HasNext";
    try {
        while (HasNext() && !ShouldStop()) {
            step_ = "ConvertOneRecord";
            ++rowsRead_;
            ConvertOneRecord();
            step_ = "DoAfterConvertSome";
            DoAfterConvertSome(false);
            step_ = "Next";
            Next();
            ++processedCount_;
            step_ = "HasNext";
        }
    } catch (...) {
        FlushAfterFailure();
        throw;
    }
    DoAfterConvertAll();
}

// The rows handed to the writer before the failure are still written: a
// writer that sends in batches holds them until the flush. The failure that
// ended the loop stays the one reported.
void TIterativeConverter::FlushAfterFailure() {
    try {
        DoAfterConvertAll();
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(std::string("Flush after a failure: ") + e.what());
    }
}

void TIterativeConverter::StartConvert() {
    stopped_ = false;
    loggedRowErrors_ = 0;
    CalcTotalRows();
    status_.Start();
}

void TIterativeConverter::EndConvert() {
    if (!stopped_ && status_.StopMessage.empty()) status_.UpdateTotal(rowsRead_);
    status_.Finish();
}

bool TIterativeConverter::ShouldStop() {
    if (stopped_) return true;
    if (ErrorsExceeded()) {
        status_.StopMessage =
            "Maxinum error count (" + std::to_string(ErrorsToAllow) + ") exceeded. ";
        TLog::GetLogger().Info(status_.StopMessage);
        status_.FireStopMessage();
        return true;
    }
    std::int64_t limit = RowLimit();
    return limit >= 0 && GetRecordIndex() > limit;
}

bool TIterativeConverter::ErrorsExceeded() const {
    return ErrorsToAllow > 0 && CountedErrorRows() > ErrorsToAllow;
}

void TIterativeConverter::LetEventsIn() { ProcessPendingEvents(); }

void TIterativeConverter::DoAfterConvertSome(bool afterLast) {
    std::int64_t converted = GetRecordIndex() - status_.ErrorRows - (afterLast ? 1 : 0);
    status_.ConvertedRows = converted < 0 ? 0 : converted;
    status_.CorrectTotal(rowsRead_);
    status_.FireProgress();
    LetEventsIn();
}

void TIterativeConverter::ReportError(const std::exception& e) {
    status_.ErrorMessage = "On record index " + std::to_string(GetRecordIndex()) + ", " + e.what();
    status_.FireError();
    TLog::GetLogger().Error(e.what());
}

void TIterativeConverter::EndForLostDestination(const std::exception& e) {
    // The pending events carry the stop request, if one came.
    LetEventsIn();
    if (stopped_) return;
    stopped_ = true;
    destinationLost_ = true;
    status_.StopMessage = e.what();
    TLog::GetLogger().Error(status_.StopMessage);
    status_.FireStopMessage();
}

void TIterativeConverter::ReportRowError(const std::string& text, const std::exception& e) {
    status_.ErrorMessage = text + "\r\n" + e.what();
    status_.FireError();
    if (loggedRowErrors_ < kLoggedRowErrors) {
        ++loggedRowErrors_;
        TLog::GetLogger().Error(e.what());
    }
}

}  // namespace quarlen
