/*
 * Builds the exception's readable text from action and message while keeping each part.
 * WithStatement copies an error with the statement attached and leaves the text unchanged.
 */
#include "dbaccess/db_error.h"

namespace quarlen {

namespace {

std::string FullText(const std::string& action, const std::string& message) {
    // Action "logging on" turns message M into "M (while logging on)"; an empty action leaves M
    // alone.
    return action.empty() ? message : message + " (while " + action + ")";
}

}  // namespace

EDatabaseError::EDatabaseError(std::string action, std::string message, int errorCode,
                               std::string statement)
    : std::runtime_error(FullText(action, message)),
      action_(std::move(action)),
      message_(std::move(message)),
      errorCode_(errorCode),
      statement_(std::move(statement)) {}

EDatabaseError EDatabaseError::WithStatement(std::string statement) const {
    return EDatabaseError(action_, message_, errorCode_, std::move(statement));
}

}  // namespace quarlen
