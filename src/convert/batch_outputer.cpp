/*
 * Reports a multi-item run in two ways: one outputer drives a GUI progress monitor with the count
 * of items finished, the other writes each item's result, converted count and destination into the
 * grid row whose source-name cell matches the item. Both expect Start first, then for each item
 * SetSourceName before SetResult, SetConverted and SetDestName, because those calls act on the
 * item that SetSourceName chose. The progress outputer moves the bar only once both a source name
 * and a destination name are known. The grid outputer ignores calls while it has no grid or no
 * matching row.
 */
#include "convert/batch_outputer.h"

#include "convert/tick_count.h"
#include "platform/text_codec.h"

namespace quarlen {

TViewColor BatchResultColor(const std::string& result) {
    if (result == "Failed") return TViewColor::Red;
    if (result == "Partly") return TViewColor::Purple;
    if (result == "Success") return TViewColor::Green;
    // Any other text, an empty cell included, is olive.
    return TViewColor::Olive;
}

TProgressBatchOutputer::TProgressBatchOutputer()
    : monitor_(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressBatchOutputer::Setup(IProgressBarView* progressBar, ILabelView* statusLabel,
                                   const std::string& unitText, ILabelView* percentLabel,
                                   ILabelView* errorLabel) {
    monitor_->Setup(progressBar, statusLabel, percentLabel, errorLabel);
    monitor_->SetUnit(unitText);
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
    // Above 1000 items the monitor's step becomes CeilDiv(count, 100). At 1000 or fewer, the step
    // stays as it was set before.
    if (count > 1000) monitor_->SetStep(CeilDiv(count, 100));
}

void TProgressBatchOutputer::SetSourceName(const std::string& name) {
    sourceName_ = name;
    // A new item clears the destination name, so Refresh leaves the bar alone until this item's
    // destination is set.
    destName_.clear();
    converted_ = 0;
}

void TProgressBatchOutputer::SetResult(const std::string& result) {
    // Every result except "Failed" counts as done, "Partly" included. Failed items are never
    // counted, so the bar can stop short of the item count.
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
    // doneCount_ is the bar's position, not the converted row count.
    if (!sourceName_.empty() && !destName_.empty()) monitor_->UpdateProgress(doneCount_);
}

void TProgressBatchOutputer::SetTotal(std::int64_t total) {
    // Adds to the status text instead of replacing it.
    monitor_->AppendStatus("Total Records: " + std::to_string(total));
}

void TProgressBatchOutputer::ShowMessage(const std::string& text) { monitor_->SetErrorText(text); }

void TGridBatchOutputer::SetGrid(IBatchGridView* grid) {
    grid_ = grid;
    // Forgets the row so that later calls cannot write into a row of a previous grid.
    currentRow_ = -1;
    if (!grid_) return;
    int result = grid_->ColumnOf(TBatchGridColumn::Result);
    if (result >= 0) grid_->SetColorRule(result, BatchResultColor);
}

void TGridBatchOutputer::SetSourceName(const std::string& name) {
    currentRow_ = -1;
    int column = grid_ ? grid_->ColumnOf(TBatchGridColumn::SourceName) : -1;
    if (column < 0) return;
    // An exact match is looked for first over all rows; only if none is found does an ASCII
    // case-insensitive pass run. The first matching row wins, so with duplicate names the topmost
    // row is used.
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

void TGridBatchOutputer::SetResult(const std::string& result) {
    SetCurrentCell(TBatchGridColumn::Result, result);
}

void TGridBatchOutputer::SetConverted(std::int64_t converted) {
    SetCurrentCell(TBatchGridColumn::Converted, std::to_string(converted));
}

void TGridBatchOutputer::SetDestName(const std::string& name) {
    if (!grid_ || currentRow_ < 0) return;
    int column = grid_->ColumnOf(TBatchGridColumn::DestName);
    if (column < 0) return;
    if (grid_->IsChoiceColumn(column)) {
        std::vector<std::string> choices = grid_->Choices(column);
        bool known = false;
        for (const std::string& choice : choices) known = known || choice == name;
        // A destination name that is not yet among the column's choices is added before it is set,
        // so the cell can hold it.
        if (!known) grid_->AddChoice(column, name);
    }
    grid_->SetCellText(currentRow_, column, name);
}

void TGridBatchOutputer::Start() {
    if (!grid_) return;
    int result = grid_->ColumnOf(TBatchGridColumn::Result);
    int converted = grid_->ColumnOf(TBatchGridColumn::Converted);
    // Clears only the Result and Converted cells of every row; source and destination names stay.
    for (int row = 0; row < grid_->RowCount(); ++row) {
        if (result >= 0) grid_->SetCellText(row, result, "");
        if (converted >= 0) grid_->SetCellText(row, converted, "");
    }
}

}  // namespace quarlen
