/*
 * Turns row counts into a progress bar position, a percent label and a status line with elapsed
 * time, remaining time and rate. Setup stores the views, any of which may be null, and Reset
 * clears them. SetTotal must come before UpdateProgress so that total_ and openTotal_ are set.
 * UpdateProgress redraws only on multiples of step_. With a total of -1 the bar's maximum follows
 * the position instead of a fixed count, and SetFinalPosition settles the bar once a run ends.
 */
#include "convert/progress_monitor.h"

#include <cmath>

#include "base/run_settings.h"
#include "convert/outputer.h"
#include "convert/tick_count.h"

namespace quarlen {

// Below 10000 rows the step is fixed; above that it is a hundredth of the total, rounded up. So
// 150 rows give 10, 5000 give 100, and 12345 give CeilDiv(12345, 100) = 124. An open total of -1
// falls under 100 and gets 1. A positive ceiling from the run settings caps the result; 0 or less
// leaves it uncapped.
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
    return ceiling > 0 && step > ceiling ? ceiling : step;
}

void TGUIProgressMonitor::Setup(IProgressBarView* progressBar, ILabelView* statusLabel,
                                ILabelView* percentLabel, ILabelView* errorLabel) {
    progressBar_ = progressBar;
    statusLabel_ = statusLabel;
    percentLabel_ = percentLabel;
    errorLabel_ = errorLabel;
    if (errorLabel_) {
        errorLabel_->SetColor(TViewColor::Blue);
        errorLabel_->SetShowHint(true);
    }
    if (statusLabel_) statusLabel_->SetShowHint(true);
    // Each Setup puts the unit back to "records", so SetUnit has to come after Setup to last.
    unit_ = "records";
    Reset();
}

void TGUIProgressMonitor::SetTotal(std::int64_t total) {
    // -1 opens the total: the bar's maximum starts at 0 and Position raises it as rows arrive.
    openTotal_ = total == -1;
    if (progressBar_) progressBar_->SetMaximum(openTotal_ ? 0 : total);
    total_ = total;
}

void TGUIProgressMonitor::Position(std::int64_t value) {
    if (!progressBar_) return;
    // Without a known total the bar keeps one step ahead of the position.
    if (openTotal_) progressBar_->SetMaximum(value + 1);
    std::int64_t maximum = progressBar_->Maximum();
    // The clamp keeps the bar within 0..Maximum when a count passes a total that was too low.
    if (value > maximum) value = maximum;
    if (value < 0) value = 0;
    progressBar_->SetPosition(value);
}

// Callers reach this only with total_ > 0, so the division never sees zero; 37 of 200 gives 18.5,
// which llround makes "19 %".
void TGUIProgressMonitor::ShowPercent(std::int64_t done) {
    if (!percentLabel_) return;
    percentLabel_->SetText(
        std::to_string(std::llround(static_cast<double>(done) * 100.0 / total_)) + " %");
}

void TGUIProgressMonitor::UpdateProgress(std::int64_t done) {
    // Counts between steps return at once; 0 always passes, so the first call of a run draws the
    // labels.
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
    if (done > 0 && total_ > 0)
        remaining = elapsed / (static_cast<double>(done) / total_) - elapsed;
    std::string status = std::to_string(done) + " " + unit_ + " / " + totalText + " " + unit_ +
                         "    Elapsed: " + FormatElapsed(false, elapsed) +
                         "    Remaining: " + FormatElapsed(false, remaining);
    // The rate once any time has passed: how fast the run goes is what a
    // user watching a long run wants to know.
    if (elapsed > 0)
        status += "    " +
                  std::to_string(std::llround(static_cast<double>(done) * 1000.0 / elapsed)) + " " +
                  unit_ + "/s";
    SetStatusText(status);
}

void TGUIProgressMonitor::SetFinalPosition(std::int64_t position) {
    Position(position);
    // Position raised an open maximum to position + 1; setting it to the final count fills the bar
    // at the end.
    if (openTotal_ && progressBar_) progressBar_->SetMaximum(position);
    if (total_ > 0) ShowPercent(position);
}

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
    // Unlike SetLabel, this leaves the hint as it was and only extends the visible text.
    if (statusLabel_) statusLabel_->SetText(statusLabel_->Text() + "    " + text);
}

}  // namespace quarlen
