// How a run reports itself: outputers turn the notifications of the
// converter's status into lines of a run log or of the run page.
#pragma once

#include <string>

namespace quarlen {

class TConvertStatus;

// "hh:mm:ss.zzz" with milliseconds, else "hh:mm:ss" with the seconds rounded.
std::string FormatElapsed(bool withMillis, double ms);

class TOutputer {
public:
    virtual ~TOutputer() = default;

    // May be empty: then lines go nowhere but to the outputer's own view.
    std::string LogFile;

    virtual void Attach() = 0;
    virtual void Reset() {}
    // Appends the text to LogFile with the log-line time prefix.
    virtual void Output(const std::string& text);
};

class TConvertOutputer : public TOutputer {
public:
    void SetStatus(TConvertStatus* status) { status_ = status; }
    TConvertStatus* Status() const { return status_; }

    // Puts the handlers below into the status's notification slots.
    void Attach() override;
    // The account of an item's rows, once its loop ended; a line that does
    // not balance is an error the user must see.
    virtual void OutputReckoning(const std::string& line, bool balanced);

    virtual void OnErrorHandler() = 0;
    virtual void OnStopMessageHandler() = 0;
    virtual void OnStartHandler() = 0;
    virtual void OnEndHandler() = 0;
    virtual void OnProgressHandler() = 0;

protected:
    TConvertStatus* status_ = nullptr;
};

// The run log of an unattended run.
class TLogConvertOutputer : public TConvertOutputer {
public:
    explicit TLogConvertOutputer(std::string logFile = {}) { LogFile = std::move(logFile); }

    void OnErrorHandler() override;
    void OnStopMessageHandler() override;
    void OnStartHandler() override {}
    void OnEndHandler() override;
    void OnProgressHandler() override {}
};

}  // namespace quarlen
