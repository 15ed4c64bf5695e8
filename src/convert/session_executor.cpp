/*
 * Runs each item of a convert session in turn through the grid converter, reporting to an optional
 * run outputer and an optional batch outputer. Execute checks for a session, starts the batch
 * outputer and attaches the run outputer to the converter's status for as long as ConvertItems
 * runs. Any exception that escapes becomes a run-log line and an error-log entry. ConvertItems
 * configures each item, converts it when the session asks for it, writes its reckoning and type
 * report, sorts it into succeeded or failed (partly) and adds up converted rows. Stop ends the
 * loop between items.
 */
#include "convert/session_executor.h"

#include <stdexcept>

#include "base/log.h"
#include "base/run_settings.h"
#include "convert/batch_outputer.h"
#include "convert/outputer.h"
#include "convert/pending_events.h"
#include "convert/type_report.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "session/convert_item.h"
#include "session/convert_session.h"

namespace quarlen {

namespace {

TLogger& Log() { return TLog::GetLogger(); }

// The converter's notifications reach the outputer only while a run is under
// way, so an outputer freed after the run is never called.
class TAttachedOutputer {
public:
    // With a null outputer nothing is attached, but the destructor still clears the status
    // notifications.
    TAttachedOutputer(TConvertOutputer* outputer, TConvertStatus& status) : status_(status) {
        if (!outputer) return;
        outputer->SetStatus(&status);
        outputer->Attach();
    }
    ~TAttachedOutputer() { status_.ClearNotifications(); }
    TAttachedOutputer(const TAttachedOutputer&) = delete;
    TAttachedOutputer& operator=(const TAttachedOutputer&) = delete;

private:
    TConvertStatus& status_;
};

// The types the item's fields were stored as, after its reckoning; the
// counts start anew for the next item either way.
void OutputTypeReport(TConvertSession& session, TGridDataConverter& converter,
                      TConvertOutputer* outputer) {
    // Taken before the outputer check, so the take happens whether or not anything is printed.
    std::vector<TFieldTypeCounts> fields = converter.TakeFieldTypes();
    if (!outputer) return;
    std::string name = session.GetSourceName();
    if (name.empty()) name = session.GetItemDescription();
    for (const std::string& line : TypeReportLines(name, fields)) outputer->Output(line);
}

}  // namespace

void TConvertSessionExecutor::SetSession(TTaskSession* session) {
    // A null session is accepted and clears the converter's item; any other kind of task session
    // throws.
    auto* convertSession = dynamic_cast<TConvertSession*>(session);
    if (session && !convertSession)
        throw std::logic_error("TConvertSessionExecutor needs a convert session");
    session_ = convertSession;
    converter_.SetConvertItem(session_ ? &session_->ConvertItem() : nullptr);
}

bool TConvertSessionExecutor::Execute() {
    if (IsGUIMode()) DumpTemplateSession();
    bool result = false;
    try {
        if (!session_) throw std::logic_error("TConvertSessionExecutor.Execute: no session");
        itemCount_ = session_->ItemCount();
        if (batchOutputer_) {
            batchOutputer_->Start();
            batchOutputer_->SetItemCount(itemCount_);
        }
        // The attachment lives inside the try, so its destructor clears the notifications before
        // the catch runs, whether ConvertItems returns or throws.
        TAttachedOutputer attached(outputer_, converter_.Status());
        ConvertItems();
        result = true;
    } catch (const std::exception& e) {
        try {
            Output(e.what());
        } catch (const std::exception&) {
            // The run log itself failed: the error log below still has it.
        }
        Log().Error(std::string("In TConvertSessionExecutor.Execute, ") + e.what());
    }
    // Reached on both the success and the failure path.
    TExceptionStat::Report("Convert Has Exception.");
    return result;
}

void TConvertSessionExecutor::DumpTemplateSession() {
    try {
        // The path is the user data folder plus "recent." and the session's DefaultExt. A failed
        // writability check is only logged, and every exception is caught here, so the dump never
        // stops the run.
        std::string path = (UserDataFolder() / ("recent." + session_->DefaultExt)).string();
        std::string failure = CheckFileWritable(path);
        if (!failure.empty()) {
            Log().Debug("Cannot create template session file \"" + path + "\": " + failure);
            return;
        }
        session_->WriteToFile(path);
        Log().Debug(ReadTextFile(path));
    } catch (const std::exception& e) {
        Log().Debug(std::string("Cannot dump session file: ") + e.what());
    }
}

void TConvertSessionExecutor::Output(const std::string& text) {
    if (outputer_) outputer_->Output(text);
}

void TConvertSessionExecutor::OutputLogged(const std::string& text) {
    Output(text);
    Log().Debug(text);
}

void TConvertSessionExecutor::ConvertItems() {
    const std::string noun =
        TConvertTypeOptions::ItemNoun(session_->ConvertTypeOptions().SourceType);
    std::vector<std::string> failed, succeeded;
    totalConverted_ = 0;
    int attempted = 0;
    OutputLogged("Start Convert");
    // stopped_ is checked before each item, so a Stop ends the loop after the current item;
    // attempted counts every item entered, including those that fail to configure.
    for (int i = 0; i < itemCount_ && !stopped_; ++i) {
        ++attempted;
        std::string name;
        try {
            session_->ConfigOne(i);
            name = session_->GetItemDescription();
        } catch (const std::exception& e) {
            ItemFailed(e, "ConvertSession.ConfigOne(" + std::to_string(i) + ")");
            // Without a configured item there is no description to name it by.
            failed.push_back("Item on index: " + std::to_string(i));
            continue;
        }
        // An item the session skips writes no reckoning and, with partly false below, counts as a
        // success.
        bool converted = session_->ShouldConvertItem();
        if (converted) {
            try {
                converter_.Execute();
            } catch (const std::exception& e) {
                // The converter's current step, when it has one, names the likely cause better
                // than the exception text.
                std::string reason = converter_.Step().empty() ? e.what() : converter_.Step();
                Log().Debug("MaybeExceptReason: " + reason +
                            " , DataIndex: " + std::to_string(converter_.ProcessedCount()) + ". ");
                ItemFailed(e, "GridDataConverter.Execute");
                OutputReckoning();
                OutputTypeReport(*session_, converter_, outputer_);
                failed.push_back(name);
                // A stop request may be what ended the item (a wait it broke).
                ProcessPendingEvents();
                // Skips AfterConvertOne and the row total for this item; ItemFailed has already
                // set its batch result.
                continue;
            }
            OutputReckoning();
            OutputTypeReport(*session_, converter_, outputer_);
        }
        try {
            session_->AfterConvertOne(i);
        } catch (const std::exception& e) {
            Log().Debug("ConvertSession.AfterConvertOne(" + std::to_string(i) + "): " + e.what());
        }
        // Only converted items add rows, and only after AfterConvertOne has run.
        if (converted) totalConverted_ += converter_.Status().ConvertedRows;
        const TConvertStatus& status = converter_.Status();
        // A stop, any error row or an unbalanced reckoning makes the item partly failed. For
        // example, 14 read, 12 acknowledged and 1 rejected leaves 1 unaccounted, so it lands in
        // failed even though the converter returned.
        bool partly = converted && (converter_.Stopped() || status.ErrorRows > 0 ||
                                    !status.Reckoning.Balanced());
        (partly ? failed : succeeded).push_back(name);
        BatchItemResult(partly ? "Partly" : "Success");
        // Without a destination the items left would only fail row by row.
        if (converted && converter_.DestinationLost()) break;
    }
    // Cleared so the next Execute starts fresh; a Stop only affects the run it came in.
    stopped_ = false;
    OutputLogged("Total Convert Records: " + std::to_string(totalConverted_));
    OutputLogged("End Convert");
    // A single-item run gets no summary.
    if (itemCount_ > 1) OutputSummary(noun, attempted, failed);
    if (batchOutputer_) batchOutputer_->SetTotal(totalConverted_);
    // The names include items the session skipped, since those count as succeeded.
    session_->SourceSetOptions().ItemsSucceeded(succeeded);
}

void TConvertSessionExecutor::OutputSummary(const std::string& noun, int attempted,
                                            const std::vector<std::string>& failed) {
    // failed holds configuration failures, converter exceptions and partly converted items, so 5
    // attempted with 2 failed prints "Succeeded 3".
    int failedCount = static_cast<int>(failed.size());
    OutputLogged("Total " + std::to_string(itemCount_) + " " + noun);
    OutputLogged("Converted " + std::to_string(attempted) + " " + noun);
    OutputLogged("Succeeded " + std::to_string(attempted - failedCount) + " " + noun);
    OutputLogged("Failed (partly) " + std::to_string(failedCount) + " " + noun);
    if (failedCount == 0) return;
    OutputLogged("Failed (partly) " + noun + ":");
    for (const std::string& name : failed) OutputLogged(name);
}

// The item's account goes to the run log (and the run page) after its other
// lines, under the source's short name (the table); an item that never
// reached its loop has none.
void TConvertSessionExecutor::OutputReckoning() {
    const TRowReckoning& reckoning = converter_.Status().Reckoning;
    if (!reckoning.Taken || !outputer_) return;
    std::string name = session_->GetSourceName();
    if (name.empty()) name = session_->GetItemDescription();
    outputer_->OutputReckoning(reckoning.Line(name), reckoning.Balanced());
}

void TConvertSessionExecutor::ItemFailed(const std::exception& e, const std::string& where) {
    std::string message = e.what();
    Output("Convert Failed");
    Output("ConvertSessionExecutor.Convert " + where + " Exception");
    Output(message);
    // Only this exact message, after trimming, adds the hint about closing the data file.
    if (Trim(message) == "I/O error 32")
        Output("Please close data file if it is opened in other application.");
    BatchItemResult("Failed");
    Log().Error("In " + where + ", " + message);
}

void TConvertSessionExecutor::BatchItemResult(const std::string& result) {
    if (!batchOutputer_) return;
    std::string sourceName, destName;
    // An item that failed to configure may have no names to show.
    try {
        sourceName = session_->GetSourceName();
        destName = session_->GetDestName();
    } catch (const std::exception& e) {
        Log().Debug(std::string("BatchItemResult: ") + e.what());
    }
    batchOutputer_->SetSourceName(sourceName);
    batchOutputer_->SetResult(result);
    // A failed item shows no converted count; Success and Partly show the converter's count for
    // the item.
    if (result != "Failed") batchOutputer_->SetConverted(converter_.Status().ConvertedRows);
    batchOutputer_->SetDestName(destName);
}

void TConvertSessionExecutor::Stop() {
    // The flag is set before the converter is stopped, so the item loop stops at its next check
    // even if the converter returns normally.
    stopped_ = true;
    converter_.Stop();
    Output("Stopped");
}

}  // namespace quarlen
