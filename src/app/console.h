// Standard error of a command-line run: the lines its user must see, and,
// when standard error is a terminal, one live progress line that every
// other line clears first. Nothing of the progress line reaches a file or a
// stream that is not a terminal.
#pragma once

#include <string>

#include "base/log.h"

namespace quarlen {

class TConsole {
public:
    // Whether standard error is a terminal; asked once per process.
    static bool IsTerminal();
    // Clears the progress line, then writes text as it is.
    static void WriteText(const std::string& text);
    // The same for text with its line ends made line feeds, and one more.
    static void WriteLine(const std::string& text);
    // Replaces the progress line; nothing when standard error is not a terminal.
    static void ShowProgress(const std::string& text);
    static void ClearProgress();
};

// Copies a logger's lines to standard error. Brief: "quarlen: " and the
// message without its level prefix, for the error lines beside a log file;
// RunLog: the line as the run log would hold it, time stamp first, for a
// run without a log file.
class TConsoleLogAppender : public TLogAppender {
public:
    enum class TForm { Brief, RunLog };
    explicit TConsoleLogAppender(TForm form) : form_(form) {}
    void Append(const std::string& line) override;

private:
    TForm form_;
};

}  // namespace quarlen
