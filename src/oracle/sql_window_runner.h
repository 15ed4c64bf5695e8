// What the SQL window does with the text it runs, without the window: the
// DEFINE values and "&&" references, the macro prompts, the choice between
// one query (whose rows the window shows) and a script of statements, the
// retries a failed open earns, the affected-row totals, and the reconnect
// after a failed script statement. The window supplies the prompts and the
// message panel through the events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dbaccess/db_query.h"
#include "dbaccess/db_script.h"
#include "oracle/defined_values_parser.h"

namespace quarlen {

class TDBConnection;

struct TSqlRunEvents {
    // The value of a macro; std::nullopt when the user cancelled the prompt.
    std::function<std::optional<std::string>(const std::string& name)> AskValue;
    // A line (or an error, in red) for the message panel.
    std::function<void(const std::string& text, bool error)> AppendInfo;
    // The affected total reached another thousand: show it and let the
    // window process pending events.
    std::function<void(int64_t total)> Progress;
};

class TSqlWindowRunner {
public:
    // The provider name decides whether a failed script reconnects ("DBF" never does).
    explicit TSqlWindowRunner(TDBConnection& connection);

    TSqlRunEvents Events;
    // Opens the query; a seam for the tests of the retry after a failed open.
    std::function<void(TDBQuery& query)> OpenQuery = [](TDBQuery& query) { query.Open(); };

    TDBQuery& Query() { return query_; }
    // Whether the record count of a query is asked from the server.
    bool RecordCounting() const { return recordCounting_; }
    void SetRecordCounting(bool on) { recordCounting_ = on; }
    // Rows changed by the statements of the last run.
    int64_t AffectedTotal() const { return total_; }

    // Runs the text; true when it left rows to show in the query.
    bool Execute(const std::string& text);
    // The text after DEFINE substitution and the macro prompts.
    std::string PrepareText(const std::string& text);
    // Whether the text goes to the query (one SELECT or PRAGMA statement)
    // rather than to the script runner.
    static bool IsQueryText(const std::string& text);

private:
    bool RunQuery(const std::string& sql);
    void OpenCounted(const std::string& sql);
    bool RunScript(const std::string& sql);
    void CountAffected(int64_t rows);
    void Reconnect();

    TDBConnection& connection_;
    TDBQuery query_;
    TDBScript script_;
    TDefinedValuesParser parser_;
    bool recordCounting_ = false;
    int64_t total_ = 0;
};

}  // namespace quarlen
