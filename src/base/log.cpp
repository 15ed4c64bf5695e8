/*
 * Implements the logger registry, the level-filtered fan-out to appenders, and the two
 * process-wide memory logs for debug output and session errors. Loggers are created by lowered
 * name on first request and never removed. TDebugHelper and TExceptionStat each own one memory
 * appender and attach it to "Global". Registry lookups, appender list changes, logging and memory
 * log reads take the one recursive mutex.
 */
#include "base/log.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/date_time.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"

namespace quarlen {

namespace {

// The slices of a run log from threads of their own: one line is appended
// at a time, and the appender lists and the registry change under the same
// lock. Recursive, because an appender may log in turn.
std::recursive_mutex& LogMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

const char* LogLevelPrefix(std::uint8_t level) {
    switch (level) {
        case 1:
            return "[info]\t";
        case 2:
            return "[warn]\t";
        case 3:
            return "[error]\t";
        case 4:
            return "[fatal]\t";
        default:
            return "[debug]\t";
    }
}

void TFileLogAppender::Append(const std::string& line) { AppendLogLine(fileName_, line); }

void TMemoryLogAppender::Append(const std::string& line) {
    lines_.push_back(FormatLogTime(Now()) + "\t" + line);
    // A zero size means no limit. Otherwise the trim, which joins and measures the whole text,
    // runs once every 1001 appends.
    if (maxSize_ == 0) return;
    if (appendCount_ < 1000) {
        ++appendCount_;
        return;
    }
    appendCount_ = 0;
    TrimToMaxSize();
}

void TMemoryLogAppender::TrimToMaxSize() {
    std::string text = GetText();
    size_t length = Utf8Length(text);
    if (length <= maxSize_) return;
    // Keep the last MaxSize - 6 characters: skip the first length - (MaxSize - 6).
    size_t skip = length - (maxSize_ - 6);
    size_t byte = Utf8Left(text, skip).size();
    // The kept tail, which may start in the middle of a line, replaces every line as one entry.
    lines_.assign(1, "......" + text.substr(byte));
}

std::string TMemoryLogAppender::GetText() const {
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) text += "\r\n";
        text += lines_[i];
    }
    return text;
}

void TLogger::AddAppender(TLogAppender* appender) {
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    appenders_.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    appenders_.erase(std::remove(appenders_.begin(), appenders_.end(), appender), appenders_.end());
}

void TLogger::Log(std::uint8_t level, const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    // The threshold compares the level value itself; only the prefix of an
    // unknown value falls back to debug.
    for (TLogAppender* appender : appenders_)
        if (level >= static_cast<std::uint8_t>(appender->Level()))
            appender->Append(LogLevelPrefix(level) + text);
}

namespace {

std::map<std::string, std::unique_ptr<TLogger>>& LoggerRegistry() {
    static std::map<std::string, std::unique_ptr<TLogger>> registry;
    return registry;
}

std::unique_ptr<TMemoryLogAppender>& DebugLog() {
    static std::unique_ptr<TMemoryLogAppender> log;
    return log;
}

std::unique_ptr<TMemoryLogAppender>& ErrorLog() {
    static std::unique_ptr<TMemoryLogAppender> log;
    return log;
}

std::function<void(const std::string&, const std::string&)>& Reporter() {
    static std::function<void(const std::string&, const std::string&)> reporter;
    return reporter;
}

}  // namespace

TLogger& TLog::GetLogger() { return GetLogger("Global"); }

TLogger& TLog::GetLogger(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    // The returned reference stays valid for the whole process, because no logger is ever erased
    // from the registry.
    auto& slot = LoggerRegistry()[LowerAscii(name)];
    if (!slot) slot = std::make_unique<TLogger>();
    return *slot;
}

void TDebugHelper::Install() {
    if (DebugLog()) return;
    DebugLog() = std::make_unique<TMemoryLogAppender>(kMaxSize);
    // Only lines logged through the "Global" logger reach the debug log.
    TLog::GetLogger().AddAppender(DebugLog().get());
}

void TDebugHelper::Uninstall() {
    if (!DebugLog()) return;
    TLog::GetLogger().RemoveAppender(DebugLog().get());
    DebugLog().reset();
}

std::string TDebugHelper::GetLog() { return DebugLog() ? DebugLog()->GetText() : std::string(); }

void TDebugHelper::Clear() {
    if (DebugLog()) DebugLog()->Clear();
}

void TExceptionStat::Start() {
    if (ErrorLog()) return;
    ErrorLog() = std::make_unique<TMemoryLogAppender>(kMaxSize);
    // The level is set before the log is attached, so no lower-level line reaches it in between.
    ErrorLog()->SetErrorLevel();
    TLog::GetLogger().AddAppender(ErrorLog().get());
}

void TExceptionStat::Stop() {
    if (!ErrorLog()) return;
    TLog::GetLogger().RemoveAppender(ErrorLog().get());
    ErrorLog().reset();
}

bool TExceptionStat::HasException() { return ErrorLog() && !ErrorLog()->GetText().empty(); }

void TExceptionStat::Clear() {
    if (ErrorLog()) ErrorLog()->Clear();
}

void TExceptionStat::Report(const std::string& message) {
    // With nothing logged, nothing is cleared either. With no reporter installed, the errors are
    // still cleared.
    if (!HasException()) return;
    if (Reporter()) Reporter()(message, ErrorLog()->GetText());
    Clear();
}

void TExceptionStat::SetReporter(
    std::function<void(const std::string&, const std::string&)> reporter) {
    Reporter() = std::move(reporter);
}

}  // namespace quarlen
