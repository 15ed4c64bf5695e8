// Runs a session: walks its items, converts each through the grid converter
// and reports items, totals and failures through the outputers.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "convert/grid_data_converter.h"

namespace quarlen {

class TTaskSession;
class TConvertSession;
class TConvertOutputer;
class TBatchOutputer;

class TSessionExecutor {
public:
    virtual ~TSessionExecutor() = default;
    virtual void SetSession(TTaskSession* session) = 0;
    // True when every item ran without an exception escaping.
    virtual bool Execute() = 0;
    // Safe to call while Execute runs (from the event handling of the loop).
    virtual void Stop() = 0;
};

class TConvertSessionExecutor : public TSessionExecutor {
public:
    // The session must be a convert session.
    void SetSession(TTaskSession* session) override;
    bool Execute() override;
    // Ends the current item after the record in progress and skips the rest.
    void Stop() override;
    virtual void ConvertItems();

    // Not owned.
    void SetOutputer(TConvertOutputer* outputer) { outputer_ = outputer; }
    void SetBatchOutputer(TBatchOutputer* outputer) { batchOutputer_ = outputer; }

    bool Stopped() const { return stopped_; }
    int ItemCount() const { return itemCount_; }
    std::int64_t TotalConverted() const { return totalConverted_; }
    TGridDataConverter& Converter() { return converter_; }

private:
    void DumpTemplateSession();
    void Output(const std::string& text);
    // Output that also goes to the debug log.
    void OutputLogged(const std::string& text);
    void ItemFailed(const std::exception& e, const std::string& where);
    void OutputReckoning();
    void BatchItemResult(const std::string& result);
    void OutputSummary(const std::string& noun, int attempted,
                       const std::vector<std::string>& failed);

    bool stopped_ = false;
    int itemCount_ = 0;
    std::int64_t totalConverted_ = 0;
    TConvertSession* session_ = nullptr;
    TGridDataConverter converter_;
    TConvertOutputer* outputer_ = nullptr;
    TBatchOutputer* batchOutputer_ = nullptr;
};

}  // namespace quarlen
