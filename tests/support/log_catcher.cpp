/*
 * Attaches an in-memory appender to the global logger for as long as the catcher lives, and splits
 * run log files into entries by their time stamps.
 */
#include "support/log_catcher.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "support/test_env.h"

namespace quarlen::test {

LogCatcher::LogCatcher(TLogLevel level) {
    appender_.SetLevel(level);
    TLog::GetLogger().AddAppender(&appender_);
}

LogCatcher::~LogCatcher() { TLog::GetLogger().RemoveAppender(&appender_); }

std::vector<std::string> LogCatcher::Lines() const {
    std::vector<std::string> lines;
    // Drops everything up to the first tab; a line without a tab stays whole, because npos plus
    // one wraps to 0.
    for (const auto& line : appender_.Lines()) lines.push_back(line.substr(line.find('\t') + 1));
    return lines;
}

// Counts exact matches against the whole line once the time stamp is gone.
size_t LogCatcher::Count(const std::string& line) const {
    std::vector<std::string> lines = Lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> RunLogEntries(const std::filesystem::path& file) {
    // Static, so the pattern is compiled once for all calls.
    static const std::regex prefix(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] )");
    std::vector<std::string> entries;
    std::string text = ReadFileBytes(file);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        std::smatch match;
        // A line without a stamp continues the previous entry; "[stamp] a" followed by "b" gives
        // the single entry "a\nb".
        if (std::regex_search(line, match, prefix))
            entries.push_back(match.suffix());
        else if (!entries.empty())
            entries.back() += "\n" + line;
        else
            throw std::runtime_error("run log starts without a time stamp: " + line);
        // When the text ends with a newline, start reaches size and the loop stops without an
        // empty trailing entry.
        start = end + 1;
    }
    return entries;
}

}  // namespace quarlen::test
