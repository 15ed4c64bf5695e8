// Named loggers that fan lines out to appenders, each with its own level
// threshold. Loggers live in a process-wide registry; appenders belong to
// whoever attached them and must be detached before they are freed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quarlen {

enum class TLogLevel : std::uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// "[debug]\t" ... "[fatal]\t"; an unknown level value gets the debug prefix.
const char* LogLevelPrefix(std::uint8_t level);

class TLogAppender {
public:
    virtual ~TLogAppender() = default;
    TLogLevel Level() const { return level_; }
    void SetLevel(TLogLevel level) { level_ = level; }
    void SetDebugLevel() { level_ = TLogLevel::Debug; }
    void SetInfoLevel() { level_ = TLogLevel::Info; }
    void SetErrorLevel() { level_ = TLogLevel::Error; }
    // Receives the line with its level prefix already in front.
    virtual void Append(const std::string& line) = 0;

private:
    TLogLevel level_ = TLogLevel::Debug;
};

// Each line opens, appends to and closes the file; an empty name writes nothing.
class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(std::string fileName) : fileName_(std::move(fileName)) {}
    const std::string& FileName() const { return fileName_; }
    void Append(const std::string& line) override;

private:
    std::string fileName_;
};

// A rolling in-memory log. The size is checked only every 1000 appends, so
// between checks the text may grow past MaxSize.
class TMemoryLogAppender : public TLogAppender {
public:
    explicit TMemoryLogAppender(size_t maxSize = 0) : maxSize_(maxSize) {}
    void Append(const std::string& line) override;
    std::string GetText() const;
    void Clear() { lines_.clear(); }
    const std::vector<std::string>& Lines() const { return lines_; }
    size_t MaxSize() const { return maxSize_; }

private:
    void TrimToMaxSize();

    std::vector<std::string> lines_;
    size_t maxSize_;
    int appendCount_ = 0;
};

class TLogger {
public:
    void AddAppender(TLogAppender* appender);
    void RemoveAppender(TLogAppender* appender);
    void Log(std::uint8_t level, const std::string& text);
    void Log(TLogLevel level, const std::string& text) {
        Log(static_cast<std::uint8_t>(level), text);
    }
    void Debug(const std::string& text) { Log(TLogLevel::Debug, text); }
    void Info(const std::string& text) { Log(TLogLevel::Info, text); }
    void Error(const std::string& text) { Log(TLogLevel::Error, text); }

private:
    std::vector<TLogAppender*> appenders_;
};

// The registry of named loggers; names are compared without regard to case.
class TLog {
public:
    static TLogger& GetLogger();  // "Global"
    static TLogger& GetLogger(const std::string& name);
};

// The process-wide debug memory log: 524288 characters, attached to "Global".
class TDebugHelper {
public:
    static constexpr size_t kMaxSize = 524288;
    // Creates and attaches the log on first call; later calls do nothing.
    static void Install();
    // Detaches and frees it (process end).
    static void Uninstall();
    static std::string GetLog();
    static void Clear();
};

// The error statistics of a GUI session: an error-level memory log of 1024
// characters on "Global". While it is stopped nothing is ever reported.
class TExceptionStat {
public:
    static constexpr size_t kMaxSize = 1024;
    static void Start();
    static void Stop();
    static bool HasException();
    static void Clear();
    // Shows the error report (through the installed reporter) when an error
    // was logged, then clears the statistics.
    static void Report(const std::string& message);
    // The GUI installs what "show the error report" means; the command line has none.
    static void SetReporter(
        std::function<void(const std::string& message, const std::string& log)> reporter);
};

}  // namespace quarlen
