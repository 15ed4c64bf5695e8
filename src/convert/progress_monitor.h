// Progress monitors: how many rows pass between two updates, and the
// monitor that drives a progress bar and its labels.
#pragma once

#include <cstdint>
#include <string>

#include "convert/progress_views.h"

namespace quarlen {

// value / divisor rounded up, for positive numbers.
inline std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) {
    return (value + divisor - 1) / divisor;
}

// How many rows pass between two progress updates for a total, at most the
// run's progress step ceiling.
std::int64_t ProgressStepFor(std::int64_t totalRows);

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

}  // namespace quarlen
