#include "oracle/sql_window_runner.h"

#include "base/log.h"
#include "dbaccess/db_connection.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Count failures of servers that cannot count this query: the count is then
// left out rather than the rows.
bool IsCountFailure(const std::string& message) {
    return StartsWith(message, "23") ||
           StartsWith(message, "Cannot access field 'count(*)' as type Integer");
}

}  // namespace

TSqlWindowRunner::TSqlWindowRunner(TDBConnection& connection)
    : connection_(connection), query_(connection), script_(connection) {
    script_.SetDataSet(&query_);
    script_.AfterStatement = [this](const std::string&, int64_t rows) { CountAffected(rows); };
}

std::string TSqlWindowRunner::PrepareText(const std::string& text) {
    parser_.SetText(text);
    std::string sql = parser_.Substituted();
    for (const std::string& name : TDefinedValuesParser::MacroNames(sql)) {
        // With no AskValue handler, or when the prompt is cancelled, the macro is replaced by an
        // empty text.
        std::optional<std::string> value = Events.AskValue ? Events.AskValue(name) : std::nullopt;
        sql = TDefinedValuesParser::ReplaceMacro(sql, name, value.value_or(""));
    }
    return sql;
}

bool TSqlWindowRunner::IsQueryText(const std::string& text) {
    const std::string lower = LowerAscii(Trim(text));
    if (!StartsWith(lower, "select") && !StartsWith(lower, "pragma")) return false;
    // "select 1; select 2" starts like a query but splits into two statements, so it goes to the
    // script runner.
    return SplitSqlStatements(text).size() <= 1;
}

bool TSqlWindowRunner::Execute(const std::string& text) {
    TLog::GetLogger().Debug(text);
    total_ = 0;
    query_.Close();
    const std::string sql = PrepareText(text);
    return IsQueryText(sql) ? RunQuery(sql) : RunScript(sql);
}

bool TSqlWindowRunner::RunQuery(const std::string& sql) {
    const std::string lower = LowerAscii(Trim(sql));
    if (StartsWith(lower, "pragma") || lower.find(" pivot") != std::string::npos)
        recordCounting_ = false;
    // The one statement without its terminating ";", which the server refuses.
    std::vector<std::string> statements = SplitSqlStatements(sql);
    const std::string statement = statements.empty() ? Trim(sql) : statements.front();
    try {
        OpenCounted(statement);
        return true;
    } catch (const std::exception& e) {
        // The retry runs with counting off, so a failure in it cannot take this branch again and
        // is reported instead.
        if (recordCounting_ && IsCountFailure(e.what())) {
            recordCounting_ = false;
            return RunQuery(sql);
        }
        query_.Close();
        if (Events.AppendInfo) Events.AppendInfo(e.what(), true);
        return false;
    }
}

void TSqlWindowRunner::OpenCounted(const std::string& sql) {
    query_.SetSQL(sql);
    query_.SetQueryRecCount(recordCounting_);
    try {
        OpenQuery(query_);
    } catch (const std::exception& e) {
        // Only an "Invalid expression" error, compared after trimming, earns one more open; a
        // failure of that second open propagates.
        if (Trim(e.what()) != "Invalid expression") throw;
        OpenQuery(query_);
    }
    // Asking for the count here makes a count failure surface inside RunQuery's try, where the
    // open can be retried without counting.
    if (recordCounting_) query_.RecordCount();
}

bool TSqlWindowRunner::RunScript(const std::string& sql) {
    script_.SetSQL(sql);
    // The rows a script leaves are not counted: its count failures could
    // not be answered by running the one query again.
    recordCounting_ = false;
    query_.SetQueryRecCount(false);
    try {
        script_.Execute();
    } catch (const std::exception& e) {
        if (Events.AppendInfo) Events.AppendInfo(std::string(e.what()) + "\n", true);
        Reconnect();
        return false;
    }
    // True only when a statement of the script left query_ open with fields, that is, a result set
    // for the window.
    return query_.Active() && query_.FieldCount() > 0;
}

void TSqlWindowRunner::CountAffected(int64_t rows) {
    // Example: a total of 900 plus 250 gives 1150, which crosses 1000, so Progress reports 1150.
    // Zero and negative counts are ignored.
    if (rows <= 0) return;
    const int64_t before = total_;
    total_ += rows;
    // Each thousand passed is shown, also when one statement passes it
    // without landing on it.
    if (total_ / 1000 != before / 1000 && Events.Progress) Events.Progress(total_);
}

void TSqlWindowRunner::Reconnect() {
    // A "DBF" connection is left as it is; any other is closed and opened again after a failed
    // script.
    if (connection_.ProviderName == "DBF") return;
    connection_.Close();
    connection_.Open();
}

}  // namespace quarlen
