// The batch outputers that follow the items of a multi-item run: on a
// progress bar, and in the rows of the session's item grid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convert/progress_monitor.h"
#include "convert/progress_views.h"

namespace quarlen {

// The colour of a result cell: "Failed" red, "Partly" purple, "Success" green, else olive.
TViewColor BatchResultColor(const std::string& result);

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
