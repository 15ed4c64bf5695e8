// Runs a text of one or more SQL statements on a connection (the object
// browser's "Drop table" and other one-off statements).
#pragma once

#include <memory>
#include <string>

namespace quarlen {

class TDBConnection;
class TDBScript;

class TSqlExecutor {
public:
    virtual ~TSqlExecutor() = default;
    // True when every statement ran; the first failing statement stops the
    // run and its error is raised.
    virtual bool Execute(const std::string& sql) = 0;
};

// Runs its statements on the connection it was made for (not owned).
class TUniSqlExecutor : public TSqlExecutor {
public:
    explicit TUniSqlExecutor(TDBConnection& connection);
    ~TUniSqlExecutor() override;

    // Logs the text at debug level, then runs it through the script runner
    // (statements split as the runner does). The runner's error (an
    // EDatabaseError naming the failing statement) is raised as it is.
    bool Execute(const std::string& sql) override;

private:
    std::unique_ptr<TDBScript> script_;
};

}  // namespace quarlen
