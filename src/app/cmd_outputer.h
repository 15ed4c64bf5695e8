// The run log of a command-line run together with what its user sees on
// standard error: every run-log line when there is no log file, the error
// lines beside a log file, and on a terminal a live progress line for the
// item under way, cleared when the item ends.
#pragma once

#include <cstdint>
#include <string>

#include "convert/outputer.h"

namespace quarlen {

// "12345 rows  4567 rows/s", plus "  6%  00:00:41 left" when the row count
// (total) is known; elapsedMs is the time since the item started.
std::string ProgressLineText(std::int64_t done, std::int64_t total, double elapsedMs);

class TCmdConvertOutputer : public TLogConvertOutputer {
public:
    // How often the progress line is redrawn.
    static constexpr double kRefreshMs = 250;

    using TLogConvertOutputer::TLogConvertOutputer;

    void Output(const std::string& text) override;
    void OnErrorHandler() override;
    // Beside a log file, a reckoning that does not balance also reaches
    // standard error, as error lines do.
    void OutputReckoning(const std::string& line, bool balanced) override;
    void OnStartHandler() override { nextRefreshMs_ = kRefreshMs; }
    void OnEndHandler() override;
    void OnProgressHandler() override;

private:
    double nextRefreshMs_ = kRefreshMs;
};

}  // namespace quarlen
