// Progress of a run on screen: monitors that drive a progress bar and labels,
// the progress outputer of the run page, and the batch outputers that follow
// the items of a multi-item run. The widgets are reached through the small
// view interfaces below, which the user interface implements.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/outputer.h"

namespace quarlen {

enum class TViewColor { Default, Blue, Red, Purple, Green, Olive };

class IProgressBarView {
public:
    virtual ~IProgressBarView() = default;
    virtual void SetMaximum(std::int64_t maximum) = 0;
    virtual std::int64_t Maximum() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;
};

class ILabelView {
public:
    virtual ~ILabelView() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetHint(const std::string& hint) = 0;
    virtual void SetShowHint(bool show) = 0;
    virtual void SetColor(TViewColor color) = 0;
};

class IMessageListView {
public:
    virtual ~IMessageListView() = default;
    virtual void AddLine(const std::string& line) = 0;
    virtual void Clear() = 0;
};

enum class TBatchGridColumn { SourceName, Result, Converted, DestName };

// A grid with one row per item of the session.
class IBatchGridView {
public:
    using TColorRule = std::function<TViewColor(const std::string& cellText)>;

    virtual ~IBatchGridView() = default;
    virtual int RowCount() const = 0;
    // -1 when the grid has no such column.
    virtual int ColumnOf(TBatchGridColumn column) const = 0;
    virtual std::string CellText(int row, int column) const = 0;
    virtual void SetCellText(int row, int column, const std::string& text) = 0;
    // A column whose cells pick from a list of choices.
    virtual bool IsChoiceColumn(int column) const = 0;
    virtual std::vector<std::string> Choices(int column) const = 0;
    virtual void AddChoice(int column, const std::string& choice) = 0;
    // How the cells of a column are coloured from their text.
    virtual void SetColorRule(int column, TColorRule rule) = 0;
};

// How many rows pass between two progress updates for a total, at most the
// application's progress step ceiling.
std::int64_t ProgressStepFor(std::int64_t totalRows);
// The colour of a result cell: "Failed" red, "Partly" purple, "Success" green, else olive.
TViewColor BatchResultColor(const std::string& result);

class TProgressMonitor {
public:
    virtual ~TProgressMonitor() = default;

    virtual void SetTotal(std::int64_t total) = 0;
    virtual void UpdateProgress(std::int64_t done) = 0;
    virtual void SetFinalPosition(std::int64_t position) = 0;
    virtual void Reset() = 0;
    virtual void SetErrorText(const std::string& text) = 0;
    virtual void SetStatusText(const std::string& text) = 0;

    // 0 (or less) gives 1.
    void SetStep(std::int64_t step) { step_ = step > 0 ? step : 1; }
    std::int64_t Step() const { return step_; }
    void SetStartTick(double tick) { startTick_ = tick; }
    double StartTick() const { return startTick_; }

protected:
    double startTick_ = 0;
    std::int64_t step_ = 1;
};

class TMockProgressMonitor : public TProgressMonitor {
public:
    void SetTotal(std::int64_t) override {}
    void UpdateProgress(std::int64_t) override {}
    void SetFinalPosition(std::int64_t) override {}
    void Reset() override {}
    void SetErrorText(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
};

class TGUIProgressMonitor : public TProgressMonitor {
public:
    // The views are not owned; any of them may be null.
    void Setup(IProgressBarView* progressBar, ILabelView* statusLabel, ILabelView* percentLabel,
               ILabelView* errorLabel);

    void SetTotal(std::int64_t total) override;
    // Only on multiples of the step.
    void UpdateProgress(std::int64_t done) override;
    void SetFinalPosition(std::int64_t position) override;
    void Reset() override;
    void SetErrorText(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void AppendStatus(const std::string& text);

    void SetUnit(std::string unit) { unit_ = std::move(unit); }
    const std::string& Unit() const { return unit_; }
    std::int64_t Total() const { return total_; }
    bool IsOpenTotal() const { return openTotal_; }

private:
    void Position(std::int64_t value);
    void ShowPercent(std::int64_t done);
    static void SetLabel(ILabelView* label, const std::string& text);

    IProgressBarView* progressBar_ = nullptr;
    ILabelView* statusLabel_ = nullptr;
    ILabelView* percentLabel_ = nullptr;
    ILabelView* errorLabel_ = nullptr;
    std::string unit_ = "records";
    std::int64_t total_ = 0;
    bool openTotal_ = false;
};

// Drives the run page: progress bar, labels and message list.
class TProgressConvertOutputer : public TConvertOutputer {
public:
    TProgressConvertOutputer();

    void Setup(IProgressBarView* progressBar, ILabelView* statusLabel, IMessageListView* messageList,
               ILabelView* percentLabel, ILabelView* errorLabel);
    TGUIProgressMonitor& Monitor() { return *monitor_; }

    void Output(const std::string& text) override;
    void Reset() override;

    void OnErrorHandler() override;
    void OnStopMessageHandler() override {}
    void OnStartHandler() override;
    void OnEndHandler() override;
    void OnProgressHandler() override;

private:
    std::unique_ptr<TGUIProgressMonitor> monitor_;
    IMessageListView* messageList_ = nullptr;
};

// Follows the items of a multi-item run.
class TBatchOutputer {
public:
    virtual ~TBatchOutputer() = default;
    virtual void SetSourceName(const std::string& name) = 0;
    virtual void SetResult(const std::string& result) = 0;
    virtual void SetConverted(std::int64_t converted) = 0;
    virtual void SetDestName(const std::string& name) = 0;
    virtual void Start() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void SetTotal(std::int64_t total) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

// Items done against the item count, on a progress bar.
class TProgressBatchOutputer : public TBatchOutputer {
public:
    TProgressBatchOutputer();

    // unitText is the item noun ("tables").
    void Setup(IProgressBarView* progressBar, ILabelView* statusLabel, const std::string& unitText,
               ILabelView* percentLabel, ILabelView* errorLabel);
    TGUIProgressMonitor& Monitor() { return *monitor_; }

    void SetSourceName(const std::string& name) override;
    void SetResult(const std::string& result) override;
    void SetConverted(std::int64_t converted) override;
    void SetDestName(const std::string& name) override;
    void Start() override;
    void SetItemCount(int count) override;
    void SetTotal(std::int64_t total) override;
    void ShowMessage(const std::string& text) override;

    int DoneCount() const { return doneCount_; }
    std::int64_t Converted() const { return converted_; }

private:
    void Refresh();

    std::unique_ptr<TGUIProgressMonitor> monitor_;
    std::string sourceName_;
    std::string destName_;
    std::int64_t converted_ = 0;
    int itemTotal_ = 0;
    int doneCount_ = 0;
};

// Writes each item's result into its row of the session's item grid.
class TGridBatchOutputer : public TBatchOutputer {
public:
    // Also installs the result-cell colouring.
    void SetGrid(IBatchGridView* grid);
    // -1 when no row matched the last source name.
    int CurrentRow() const { return currentRow_; }

    void SetSourceName(const std::string& name) override;
    void SetResult(const std::string& result) override;
    void SetConverted(std::int64_t converted) override;
    void SetDestName(const std::string& name) override;
    void Start() override;
    void SetItemCount(int) override {}
    void SetTotal(std::int64_t) override {}
    void ShowMessage(const std::string&) override {}

private:
    void SetCurrentCell(TBatchGridColumn column, const std::string& text);

    IBatchGridView* grid_ = nullptr;
    int currentRow_ = -1;
};

}  // namespace quarlen
