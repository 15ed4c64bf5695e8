/*
 * Drives the on-screen progress. The monitor maps counts onto a progress bar and labels, redrawing
 * only on multiples of its step. The progress outputer feeds it from the status's start, progress
 * and end notifications and mirrors each line into the message list. The batch outputers follow
 * the items of a multi-item run: one as a bar of items done, the other as cells in the item grid's
 * row, found by source name.
 */
#include "convert/progress.h"

#include <cmath>

#include "app/application.h"
#include "convert/convert_status.h"
#include "convert/tick_count.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

// Rounds up for positive values, so CeilDiv(12345, 100) is 124.
std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) { return (value + divisor - 1) / divisor; }

}  // namespace

// Worked values: 50 rows give step 1, 500 give 10, 9999 give 100, and 12345 give 124, which is
// about a hundred updates in all.
std::int64_t ProgressStepFor(std::int64_t totalRows) {
    std::int64_t step = 1;
    if (totalRows < 100)
        step = 1;
    else if (totalRows < 1000)
        step = 10;
    else if (totalRows <= 9999)
        step = 100;
    else
        step = CeilDiv(totalRows, 100);
    std::int64_t ceiling = ProgressStepCeiling();
    // A ceiling of 0 or less leaves the step uncapped.
    return ceiling > 0 && step > ceiling ? ceiling : step;
}

TViewColor BatchResultColor(const std::string& result) {
    if (result == "Failed") return TViewColor::Red;
    if (result == "Partly") return TViewColor::Purple;
    if (result == "Success") return TViewColor::Green;
    return TViewColor::Olive;
}

void TGUIProgressMonitor::Setup(IProgressBarView* progressBar, ILabelView* statusLabel, ILabelView* percentLabel,
                                ILabelView* errorLabel) {
    progressBar_ = progressBar;
    statusLabel_ = statusLabel;
    percentLabel_ = percentLabel;
    errorLabel_ = errorLabel;
    // The blue colour is set only here; Reset clears the text but not the colour.
    if (errorLabel_) {
        errorLabel_->SetColor(TViewColor::Blue);
        errorLabel_->SetShowHint(true);
    }
    if (statusLabel_) statusLabel_->SetShowHint(true);
    unit_ = "records";
    Reset();
}

void TGUIProgressMonitor::SetTotal(std::int64_t total) {
    // A total of -1 means unknown: the bar starts at maximum 0, and Position then grows it.
    openTotal_ = total == -1;
    if (progressBar_) progressBar_->SetMaximum(openTotal_ ? 0 : total);
    total_ = total;
}

void TGUIProgressMonitor::Position(std::int64_t value) {
    if (!progressBar_) return;
    // Without a known total the bar keeps one step ahead of the position.
    if (openTotal_) progressBar_->SetMaximum(value + 1);
    std::int64_t maximum = progressBar_->Maximum();
    // Clamping keeps a count past a known total at the bar's end.
    if (value > maximum) value = maximum;
    if (value < 0) value = 0;
    progressBar_->SetPosition(value);
}

void TGUIProgressMonitor::ShowPercent(std::int64_t done) {
    if (!percentLabel_) return;
    // Callers reach this only with a positive total; 250 of 1000 shows "25 %".
    percentLabel_->SetText(std::to_string(std::llround(static_cast<double>(done) * 100.0 / total_)) + " %");
}

void TGUIProgressMonitor::UpdateProgress(std::int64_t done) {
    // Counts between steps are dropped: with step 100, a count of 250 draws nothing, while 300
    // redraws. SetStep keeps step_ at 1 or more.
    if (done % step_ != 0) return;
    Position(done);
    std::string totalText;
    if (total_ > 0) {
        ShowPercent(done);
        totalText = std::to_string(total_);
    } else {
        totalText = "> " + std::to_string(done);
    }
    double elapsed = TickCountMs() - startTick_;
    // Without a known total there is nothing to extrapolate from.
    double remaining = 0;
    // The remaining time is the elapsed time scaled up by the fraction done. For example, 30 s for
    // 250 of 1000 rows gives 30 / 0.25 - 30 = 90 s.
    if (done > 0 && total_ > 0) remaining = elapsed / (static_cast<double>(done) / total_) - elapsed;
    SetStatusText(std::to_string(done) + " " + unit_ + " / " + totalText + " " + unit_ +
                  "    Elapsed: " + FormatElapsed(false, elapsed) + "    Remaining: " + FormatElapsed(false, remaining));
}

void TGUIProgressMonitor::SetFinalPosition(std::int64_t position) {
    Position(position);
    // With an open total, the maximum is set to the final count so the bar ends full.
    if (openTotal_ && progressBar_) progressBar_->SetMaximum(position);
    if (total_ > 0) ShowPercent(position);
}

// The unit, step and total are kept; only the positions and texts are cleared.
void TGUIProgressMonitor::Reset() {
    if (progressBar_) progressBar_->SetPosition(0);
    SetLabel(statusLabel_, "");
    SetLabel(percentLabel_, "");
    SetLabel(errorLabel_, "");
}

void TGUIProgressMonitor::SetLabel(ILabelView* label, const std::string& text) {
    if (!label) return;
    label->SetText(text);
    label->SetHint(text);
}

void TGUIProgressMonitor::SetErrorText(const std::string& text) { SetLabel(errorLabel_, text); }

void TGUIProgressMonitor::SetStatusText(const std::string& text) { SetLabel(statusLabel_, text); }

void TGUIProgressMonitor::AppendStatus(const std::string& text) {
    // The hint is left as it was, holding the text from before the append.
    if (statusLabel_) statusLabel_->SetText(statusLabel_->Text() + "    " + text);
}

TProgressConvertOutputer::TProgressConvertOutputer() : monitor_(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressConvertOutputer::Setup(IProgressBarView* progressBar, ILabelView* statusLabel,
                                     IMessageListView* messageList, ILabelView* percentLabel,
                                     ILabelView* errorLabel) {
    messageList_ = messageList;
    monitor_->Setup(progressBar, statusLabel, percentLabel, errorLabel);
}

// Each line goes both to the on-screen list and, through the base class, to LogFile.
void TProgressConvertOutputer::Output(const std::string& text) {
    if (messageList_) messageList_->AddLine(text);
    TConvertOutputer::Output(text);
}

void TProgressConvertOutputer::Reset() {
    if (messageList_) messageList_->Clear();
    monitor_->Reset();
}

void TProgressConvertOutputer::OnErrorHandler() { Output(status_->ErrorMessage); }

// The total must be set before UpdateProgress(0) so that the percent and status text use it.
// Because 0 is a multiple of every step, this first update always draws.
void TProgressConvertOutputer::OnStartHandler() {
    monitor_->SetStartTick(TickCountMs());
    monitor_->SetTotal(status_->TotalRows);
    monitor_->SetStep(ProgressStepFor(status_->TotalRows));
    monitor_->UpdateProgress(0);
}

// The bar follows converted rows, so failed rows do not advance it.
void TProgressConvertOutputer::OnProgressHandler() { monitor_->UpdateProgress(status_->ConvertedRows); }

void TProgressConvertOutputer::OnEndHandler() {
    // The total is set again because the loop corrects TotalRows from the rows read, so it may
    // differ from the one given at the start.
    monitor_->SetTotal(status_->TotalRows);
    monitor_->SetFinalPosition(status_->ConvertedRows);
    std::string line = std::to_string(status_->ConvertedRows) + " " + monitor_->Unit() +
                       ",    Elapsed: " + FormatElapsed(true, status_->ElapsedMs());
    if (!status_->SourceDesc.empty() && !status_->DestDesc.empty())
        line += ".    " + status_->SourceDesc + ",    " + status_->DestDesc;
    line += ".    ";
    if (status_->ErrorRows > 0) line += std::to_string(status_->ErrorRows) + " rows can not convert.";
    monitor_->SetStatusText(line);
    Output(line);
    // When an error message was set, the error label points to the log and then adds the stop
    // message. When neither is set, the label is left unchanged.
    std::string message = status_->ErrorMessage.empty() ? std::string() : "Error, please see log.    ";
    message += status_->StopMessage;
    if (!message.empty()) monitor_->SetErrorText(message);
}

TProgressBatchOutputer::TProgressBatchOutputer() : monitor_(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressBatchOutputer::Setup(IProgressBarView* progressBar, ILabelView* statusLabel,
                                   const std::string& unitText, ILabelView* percentLabel, ILabelView* errorLabel) {
    monitor_->Setup(progressBar, statusLabel, percentLabel, errorLabel);
    monitor_->SetUnit(unitText);
    // Item progress redraws on every item until SetItemCount raises the step for more than 1000
    // items.
    monitor_->SetStep(1);
}

void TProgressBatchOutputer::Start() {
    monitor_->Reset();
    monitor_->SetStartTick(TickCountMs());
    sourceName_.clear();
    destName_.clear();
    doneCount_ = 0;
    converted_ = 0;
}

void TProgressBatchOutputer::SetItemCount(int count) {
    monitor_->SetTotal(count);
    itemTotal_ = count;
    // For example, 2500 items give a step of 25.
    if (count > 1000) monitor_->SetStep(CeilDiv(count, 100));
}

void TProgressBatchOutputer::SetSourceName(const std::string& name) {
    // A new source clears the destination, so the bar waits until this item's destination is
    // named.
    sourceName_ = name;
    destName_.clear();
    converted_ = 0;
}

void TProgressBatchOutputer::SetResult(const std::string& result) {
    // Every result except "Failed" counts as done, so "Partly" items advance the bar too.
    if (result != "Failed") ++doneCount_;
    Refresh();
}

void TProgressBatchOutputer::SetConverted(std::int64_t converted) {
    converted_ = converted;
    Refresh();
}

void TProgressBatchOutputer::SetDestName(const std::string& name) {
    destName_ = name;
    Refresh();
}

void TProgressBatchOutputer::Refresh() {
    // The bar moves only once both names of the current item are known.
    if (!sourceName_.empty() && !destName_.empty()) monitor_->UpdateProgress(doneCount_);
}

// The text is appended to whatever status text the last refresh left.
void TProgressBatchOutputer::SetTotal(std::int64_t total) { monitor_->AppendStatus("Total Records: " + std::to_string(total)); }

void TProgressBatchOutputer::ShowMessage(const std::string& text) { monitor_->SetErrorText(text); }

void TGridBatchOutputer::SetGrid(IBatchGridView* grid) {
    grid_ = grid;
    currentRow_ = -1;
    if (!grid_) return;
    int result = grid_->ColumnOf(TBatchGridColumn::Result);
    if (result >= 0) grid_->SetColorRule(result, BatchResultColor);
}

void TGridBatchOutputer::SetSourceName(const std::string& name) {
    currentRow_ = -1;
    int column = grid_ ? grid_->ColumnOf(TBatchGridColumn::SourceName) : -1;
    if (column < 0) return;
    // An exact match wins over a case-insensitive ASCII one, and the first matching row is taken.
    // With no match, currentRow_ stays -1 and later cell updates are ignored.
    for (int row = 0; row < grid_->RowCount() && currentRow_ < 0; ++row)
        if (grid_->CellText(row, column) == name) currentRow_ = row;
    for (int row = 0; row < grid_->RowCount() && currentRow_ < 0; ++row)
        if (SameTextAscii(grid_->CellText(row, column), name)) currentRow_ = row;
}

void TGridBatchOutputer::SetCurrentCell(TBatchGridColumn column, const std::string& text) {
    if (!grid_ || currentRow_ < 0) return;
    int index = grid_->ColumnOf(column);
    if (index >= 0) grid_->SetCellText(currentRow_, index, text);
}

void TGridBatchOutputer::SetResult(const std::string& result) { SetCurrentCell(TBatchGridColumn::Result, result); }

void TGridBatchOutputer::SetConverted(std::int64_t converted) {
    SetCurrentCell(TBatchGridColumn::Converted, std::to_string(converted));
}

void TGridBatchOutputer::SetDestName(const std::string& name) {
    if (!grid_ || currentRow_ < 0) return;
    int column = grid_->ColumnOf(TBatchGridColumn::DestName);
    if (column < 0) return;
    // In a choice column the name is added to the list once, if it is missing, before the cell is
    // set to it.
    if (grid_->IsChoiceColumn(column)) {
        std::vector<std::string> choices = grid_->Choices(column);
        bool known = false;
        for (const std::string& choice : choices) known = known || choice == name;
        if (!known) grid_->AddChoice(column, name);
    }
    grid_->SetCellText(currentRow_, column, name);
}

// Clears only the result and converted cells of every row; the names are kept.
void TGridBatchOutputer::Start() {
    if (!grid_) return;
    int result = grid_->ColumnOf(TBatchGridColumn::Result);
    int converted = grid_->ColumnOf(TBatchGridColumn::Converted);
    for (int row = 0; row < grid_->RowCount(); ++row) {
        if (result >= 0) grid_->SetCellText(row, result, "");
        if (converted >= 0) grid_->SetCellText(row, converted, "");
    }
}

}  // namespace quarlen
