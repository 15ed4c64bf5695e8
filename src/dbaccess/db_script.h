// The script runner: a text of several statements run one after another.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarlen {

class EDatabaseError;
class TDBConnection;
class TDBQuery;

// The statements of a script, each trimmed, without its terminating ";".
// A ";" outside string literals, quoted names and comments ends a statement;
// a line holding only "/" ends the statement before it. A PL/SQL block
// (BEGIN, DECLARE, CREATE [OR REPLACE] FUNCTION/PROCEDURE/PACKAGE/TRIGGER/
// TYPE/LIBRARY) ends only at such a "/" line or at the end of the text, and
// keeps its own semicolons. Statements holding only comments are dropped.
std::vector<std::string> SplitSqlStatements(std::string_view script);

// True for a statement that returns rows: SELECT, WITH or "(".
bool IsQueryStatement(std::string_view statement);

class TDBScript {
public:
    explicit TDBScript(TDBConnection& connection);
    ~TDBScript();
    TDBScript(const TDBScript&) = delete;
    TDBScript& operator=(const TDBScript&) = delete;

    const std::string& SQL() const { return sql_; }
    void SetSQL(std::string sql) { sql_ = std::move(sql); }

    // The query that receives the rows of each query statement (not owned);
    // without one the script uses a query of its own.
    void SetDataSet(TDBQuery* query) { dataSet_ = query; }
    TDBQuery& DataSet();

    // Told of each failing statement before its error is raised.
    std::function<void(const std::string& statement, const EDatabaseError& error)> OnError;
    // Told of each statement that ran, with the rows it changed.
    std::function<void(const std::string& statement, int64_t rowsAffected)> AfterStatement;

    // Runs the statements in order; the rows of the last query stay open in
    // the data set. The first failing statement stops the run: its error
    // carries the statement text.
    void Execute();

private:
    TDBConnection& connection_;
    std::string sql_;
    TDBQuery* dataSet_ = nullptr;
    std::unique_ptr<TDBQuery> ownDataSet_;
};

}  // namespace quarlen
