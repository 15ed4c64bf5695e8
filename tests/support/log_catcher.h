// Reading what a run logged: the lines that reach logger "Global" while a
// catcher lives, and the entries of a run log file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"

namespace quarlen::test {

class LogCatcher {
public:
    explicit LogCatcher(TLogLevel level);
    ~LogCatcher();
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    // The lines with their level prefix, without the time stamp.
    std::vector<std::string> Lines() const;
    size_t Count(const std::string& line) const;

private:
    TMemoryLogAppender appender_;
};

// The entries of a run log without their "[yyyy-mm-dd hh:mm:ss:zzz] "
// prefix; an entry whose text holds line breaks spans several lines (joined
// here by "\n", the only line end of a log file).
std::vector<std::string> RunLogEntries(const std::filesystem::path& file);

}  // namespace quarlen::test
