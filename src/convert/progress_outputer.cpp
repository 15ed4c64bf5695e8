/*
 * Connects the converter's notifications to the run page. Each handler reads the shared status
 * object and passes its counts to the owned GUI monitor. Output lines go both to the message list
 * and to the base outputer. OnStartHandler fixes the start tick, total and update step;
 * OnProgressHandler keeps the total current and refreshes the labels. OnEndHandler writes a
 * summary line and any error or stop message. Setup must run first; the views it passes on may be
 * null.
 */
#include "convert/progress_outputer.h"

#include "convert/convert_status.h"
#include "convert/tick_count.h"

namespace quarlen {

TProgressConvertOutputer::TProgressConvertOutputer()
    : monitor_(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressConvertOutputer::Setup(IProgressBarView* progressBar, ILabelView* statusLabel,
                                     IMessageListView* messageList, ILabelView* percentLabel,
                                     ILabelView* errorLabel) {
    messageList_ = messageList;
    monitor_->Setup(progressBar, statusLabel, percentLabel, errorLabel);
}

void TProgressConvertOutputer::Output(const std::string& text) {
    if (messageList_) messageList_->AddLine(text);
    TConvertOutputer::Output(text);
}

void TProgressConvertOutputer::Reset() {
    if (messageList_) messageList_->Clear();
    monitor_->Reset();
}

void TProgressConvertOutputer::OutputReckoning(const std::string& line, bool balanced) {
    Output(line);
    if (!balanced) monitor_->SetErrorText(line);
}

void TProgressConvertOutputer::OnErrorHandler() { Output(status_->ErrorMessage); }

void TProgressConvertOutputer::OnStartHandler() {
    monitor_->SetStartTick(TickCountMs());
    monitor_->SetTotal(status_->TotalRows);
    // The step is chosen once from the starting total; a total corrected later keeps this step.
    monitor_->SetStep(ProgressStepFor(status_->TotalRows));
    // 0 always passes the step check, so the labels show the start of the run at once.
    monitor_->UpdateProgress(0);
}

// A count that turned out too low opens the total (CorrectTotal).
void TProgressConvertOutputer::OnProgressHandler() {
    // Setting the total only when it changed leaves an open bar's grown maximum alone on ordinary
    // updates.
    if (monitor_->Total() != status_->TotalRows) monitor_->SetTotal(status_->TotalRows);
    monitor_->UpdateProgress(status_->ConvertedRows);
}

void TProgressConvertOutputer::OnEndHandler() {
    monitor_->SetTotal(status_->TotalRows);
    monitor_->SetFinalPosition(status_->ConvertedRows);
    std::string line = std::to_string(status_->ConvertedRows) + " " + monitor_->Unit() +
                       ",    Elapsed: " + FormatElapsed(true, status_->ElapsedMs());
    // Source and destination are shown only when both descriptions are known.
    if (!status_->SourceDesc.empty() && !status_->DestDesc.empty())
        line += ".    " + status_->SourceDesc + ",    " + status_->DestDesc;
    line += ".    ";
    if (status_->ErrorRows > 0)
        line += std::to_string(status_->ErrorRows) + " rows can not convert.";
    monitor_->SetStatusText(line);
    Output(line);
    // The error label gets the error notice, the stop message or both joined; when both are empty
    // it keeps its earlier text.
    std::string message =
        status_->ErrorMessage.empty() ? std::string() : "Error, please see log.    ";
    message += status_->StopMessage;
    if (!message.empty()) monitor_->SetErrorText(message);
}

}  // namespace quarlen
