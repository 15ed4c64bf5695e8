// The one exception class of the database access layer.
#pragma once

#include <stdexcept>
#include <string>

namespace quarlen {

// A failure of the database or of the client library. The text the user
// reads is the server's message followed by what was being done, for
// example "ORA-00942: table or view does not exist (while executing
// statement)"; each part is kept apart as well.
class EDatabaseError : public std::runtime_error {
public:
    EDatabaseError(std::string action, std::string message, int errorCode = 0,
                   std::string statement = {});

    // What the layer was doing: "logging on", "fetching rows", ...
    const std::string& Action() const { return action_; }
    // The server's (or the client library's) own message, "ORA-nnnnn: ...".
    const std::string& Message() const { return message_; }
    // The Oracle error number, 0 when the failure did not come from Oracle.
    int ErrorCode() const { return errorCode_; }
    // The statement that failed, when one did.
    const std::string& Statement() const { return statement_; }

    EDatabaseError WithStatement(std::string statement) const;

private:
    std::string action_;
    std::string message_;
    int errorCode_;
    std::string statement_;
};

}  // namespace quarlen
