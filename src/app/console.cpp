#include "app/console.h"

#include <unistd.h>

#include <cstdio>

#include "platform/text_file.h"

namespace quarlen {

namespace {

bool gProgressShown = false;

// "\r" goes back to the start of the line, "ESC [K" erases to its end.
const char* const kEraseLine = "\r\x1b[K";

void Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

bool TConsole::IsTerminal() {
    static const bool terminal = ::isatty(STDERR_FILENO) == 1;
    return terminal;
}

void TConsole::WriteText(const std::string& text) {
    ClearProgress();
    Write(text);
}

void TConsole::WriteLine(const std::string& text) { WriteText(WithLineFeeds(text) + "\n"); }

void TConsole::ShowProgress(const std::string& text) {
    if (!IsTerminal()) return;
    Write(kEraseLine + text);
    gProgressShown = true;
}

void TConsole::ClearProgress() {
    if (!gProgressShown) return;
    Write(kEraseLine);
    gProgressShown = false;
}

void TConsoleLogAppender::Append(const std::string& line) {
    if (form_ == TForm::RunLog) {
        TConsole::WriteText(LogLineText(line));
        return;
    }
    // The line starts with its level prefix, which ends at the first tab.
    std::size_t tab = line.find('\t');
    TConsole::WriteLine("quarlen: " + (tab == std::string::npos ? line : line.substr(tab + 1)));
}

}  // namespace quarlen
