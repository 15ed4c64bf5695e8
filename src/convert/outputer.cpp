/*
 * Formats elapsed times and turns a run's status notifications into log lines. Attach binds the
 * outputer's handlers to the status's callback slots. The log outputer writes the error, stop and
 * end-of-item lines through Output, which appends to LogFile only when one is set.
 */
#include "convert/outputer.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "convert/convert_status.h"
#include "platform/text_file.h"

namespace quarlen {

std::string FormatElapsed(bool withMillis, double ms) {
    // A negative or NaN span shows as zero, because the negated comparison is true for NaN as
    // well.
    if (!(ms > 0)) ms = 0;
    // Rounding the whole span (not the seconds alone) keeps 59.6 s from
    // showing as "00:00:60".
    auto total =
        static_cast<std::int64_t>(withMillis ? std::floor(ms) : std::round(ms / 1000) * 1000);
    // A worked case without milliseconds: 59 600 ms rounds to 60 000, which splits into 0 hours, 1
    // minute and 0 seconds, giving 00:01:00.
    std::int64_t hours = total / 3600000;
    std::int64_t minutes = total % 3600000 / 60000;
    std::int64_t seconds = total % 60000 / 1000;
    std::int64_t millis = total % 1000;
    char text[64];
    // Precision on an integer sets its minimum digit count, so each field is zero-padded, and more
    // than 99 hours simply widens the first field.
    if (withMillis)
        std::snprintf(text, sizeof text, "%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64 ".%.3" PRId64,
                      hours, minutes, seconds, millis);
    else
        std::snprintf(text, sizeof text, "%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64, hours, minutes,
                      seconds);
    return text;
}

void TOutputer::Output(const std::string& text) {
    if (!LogFile.empty()) AppendLogLine(LogFile, text);
}

void TConvertOutputer::Attach() {
    // SetStatus must come first. The lambdas capture this, so the outputer has to outlive any
    // later firing of these slots.
    if (!status_) throw std::logic_error("TConvertOutputer.Attach: no status");
    status_->OnError = [this] { OnErrorHandler(); };
    status_->OnStopMessage = [this] { OnStopMessageHandler(); };
    status_->OnStart = [this] { OnStartHandler(); };
    status_->OnEnd = [this] { OnEndHandler(); };
    status_->OnProgress = [this] { OnProgressHandler(); };
}

// The balanced flag is ignored here, so every reckoning line goes to the log the same way.
void TConvertOutputer::OutputReckoning(const std::string& line, bool) { Output(line); }

void TLogConvertOutputer::OnErrorHandler() { Output(status_->ErrorMessage); }

void TLogConvertOutputer::OnStopMessageHandler() { Output(status_->StopMessage); }

void TLogConvertOutputer::OnEndHandler() {
    // The descriptions are logged only when both are set.
    if (!status_->SourceDesc.empty() && !status_->DestDesc.empty()) {
        Output(status_->SourceDesc);
        Output(status_->DestDesc);
    }
    std::string line = std::to_string(status_->ConvertedRows) + " records" +
                       "    Elapsed: " + FormatElapsed(true, status_->ElapsedMs());
    if (status_->ErrorRows > 0)
        line += ".  " + std::to_string(status_->ErrorRows) + " rows can not convert.";
    Output(line);
}

}  // namespace quarlen
