/*
 * Extends the run-log outputer so that the user of a command-line run sees output on standard
 * error. With no log file, every run-log line is copied there. Beside a log file, only the error
 * message and a reckoning that does not balance are copied, each prefixed "quarlen: ". On a
 * terminal, one progress line is redrawn at most once per kRefreshMs of item time and is cleared
 * before the base class writes the item's end.
 */
#include "app/cmd_outputer.h"

#include <cmath>

#include "app/console.h"
#include "convert/convert_status.h"
#include "platform/text_file.h"

namespace quarlen {

// Example: done 12345, total 200000, elapsedMs 2700 gives rate 4572.2 and "4572 rows/s". The
// integer percent 1234500/200000 is 6, and the time left is 187655/4572.2 s, about 41 s.
std::string ProgressLineText(std::int64_t done, std::int64_t total, double elapsedMs) {
    const double seconds = elapsedMs / 1000;
    // With no elapsed time the rate is 0, which avoids a division by zero and leaves out the
    // time-left part.
    const double rate = seconds > 0 ? done / seconds : 0;
    std::string text =
        std::to_string(done) + " rows  " + std::to_string(std::llround(rate)) + " rows/s";
    // Once done passes a stale total, the percent and time left are dropped rather than shown
    // above 100% or negative.
    if (total > 0 && done <= total) {
        text += "  " + std::to_string(done * 100 / total) + "%";
        if (rate > 0) text += "  " + FormatElapsed(false, (total - done) / rate * 1000) + " left";
    }
    return text;
}

void TCmdConvertOutputer::Output(const std::string& text) {
    TLogConvertOutputer::Output(text);
    if (LogFile.empty()) TConsole::WriteText(LogLineText(text));
}

void TCmdConvertOutputer::OnErrorHandler() {
    TLogConvertOutputer::OnErrorHandler();
    if (!LogFile.empty()) TConsole::WriteLine("quarlen: " + status_->ErrorMessage);
}

void TCmdConvertOutputer::OutputReckoning(const std::string& line, bool balanced) {
    TLogConvertOutputer::OutputReckoning(line, balanced);
    if (!balanced && !LogFile.empty()) TConsole::WriteLine("quarlen: " + line);
}

void TCmdConvertOutputer::OnEndHandler() {
    TConsole::ClearProgress();
    TLogConvertOutputer::OnEndHandler();
}

void TCmdConvertOutputer::OnProgressHandler() {
    if (!TConsole::IsTerminal()) return;
    const double elapsed = status_->ElapsedMs();
    // Throttles redraws, since progress events can come far more often than a terminal needs.
    if (elapsed < nextRefreshMs_) return;
    nextRefreshMs_ = elapsed + kRefreshMs;
    TConsole::ShowProgress(ProgressLineText(status_->ConvertedRows, status_->TotalRows, elapsed));
}

}  // namespace quarlen
