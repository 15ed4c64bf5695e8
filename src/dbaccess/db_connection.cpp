/*
 * Holds the settings of an Oracle connection and turns them into an open OCI session. Open checks
 * the provider and derives the connect string, session mode and call timeout from the fields and
 * SpecificOptions. It then logs on and runs kSessionFormatsSql before keeping the session. Queries
 * that hold open result sets register in openQueries_, and Close closes them before the session is
 * released, so no statement outlives its session. TProviderOptions keeps options in a map ordered
 * by case-insensitive comparison, so "direct" and "Direct" name the same option.
 */
#include "dbaccess/db_connection.h"

#include <strings.h>

#include <charconv>
#include <vector>

#include "dbaccess/db_error.h"
#include "dbaccess/db_query.h"
#include "dbaccess/oci_session.h"
#include "dbaccess/oci_statement.h"

namespace quarlen {

// The statement fixes dates and timestamps to a text with a literal T, gives timestamps three
// fractional digits, uses "." as decimal separator and sets the session time zone to +00:00.
const char* const kSessionFormatsSql =
    "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD\"T\"HH24:MI:SS' "
    "NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD\"T\"HH24:MI:SS.FF3' "
    "NLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM' "
    "NLS_NUMERIC_CHARACTERS = '.,' TIME_ZONE = '+00:00'";

namespace {

constexpr const char* kDefaultPort = "1521";

// strcasecmp ignores letter case, so "TRUE", "true" and "True" all match "True".
bool SameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Empty parts are kept: "h::s" gives {"h", "", "s"}, "h" gives {"h"} and "" gives {""}.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Host and SID go into the descriptor as they are: characters that would
// change its structure are refused.
void CheckDescriptorPart(const std::string& part, const char* what, const std::string& server) {
    // Parentheses, equals signs and blanks would change the nesting of the descriptor, so a part
    // holding any of them is refused, as is an empty part.
    if (part.empty() || part.find_first_of("()= \t\r\n") != std::string::npos) {
        throw EDatabaseError("building the connect descriptor", "The server text \"" + server +
                                                                    "\" has no usable " + what +
                                                                    " (host:port:sid expected)");
    }
}

oci::ub4 SessionMode(const std::string& connectMode) {
    // An unknown mode throws here, before any session is created.
    if (connectMode.empty() || SameText(connectMode, "cmNormal")) return oci::OCI_DEFAULT;
    if (SameText(connectMode, "cmSysDBA")) return oci::OCI_SYSDBA;
    if (SameText(connectMode, "cmSysOper")) return oci::OCI_SYSOPER;
    throw EDatabaseError("logging on", "Unknown ConnectMode \"" + connectMode +
                                           "\" (cmNormal, cmSysDBA or cmSysOper)");
}

// Milliseconds; an empty or unreadable text is no limit.
oci::ub4 CallTimeoutMs(const std::string& text) {
    oci::ub4 milliseconds = 0;
    // from_chars reads leading digits and stops at the first other character: "1500" gives 1500
    // and "15s" gives 15. For "", "abc" or "-5" it reads nothing and milliseconds stays 0.
    std::from_chars(text.data(), text.data() + text.size(), milliseconds);
    return milliseconds;
}

}  // namespace

bool TProviderOptions::TLessNoCase::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string TProviderOptions::Value(const std::string& name) const {
    // The lookup compares through TLessNoCase, so an option set as "CallTimeout" is found as
    // "calltimeout".
    auto found = values_.find(name);
    return found == values_.end() ? std::string() : found->second;
}

void TProviderOptions::SetValue(const std::string& name, std::string value) {
    values_[name] = std::move(value);
}

TDBConnection::TDBConnection() = default;

TDBConnection::~TDBConnection() { Close(); }

std::string TDBConnection::ConnectString() const {
    // Only "True", in any case, selects the direct form; any other value returns Server unchanged.
    if (!SameText(SpecificOptions.Value("Direct"), "True")) return Server;
    std::vector<std::string> parts = Split(Server, ':');
    if (parts.size() != 3) {
        throw EDatabaseError(
            "building the connect descriptor",
            "The server text \"" + Server + "\" of a direct connection is not host:port:sid");
    }
    // A Port above 0 wins, then the text's own port, then 1521. For "db1:1522:ORCL", Port 0 gives
    // 1522 and Port 30001 gives 30001; "db1::ORCL" gives 1521.
    std::string port = Port > 0 ? std::to_string(Port) : parts[1].empty() ? kDefaultPort : parts[1];
    CheckDescriptorPart(parts[0], "host", Server);
    CheckDescriptorPart(parts[2], "SID", Server);
    // The port must be digits only, so a text such as "15x1" fails before any logon.
    if (port.find_first_not_of("0123456789") != std::string::npos) {
        throw EDatabaseError(
            "building the connect descriptor",
            "The server text \"" + Server + "\" has no usable port (host:port:sid expected)");
    }
    return "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=" + parts[0] + ")(PORT=" + port +
           "))(CONNECT_DATA=(SID=" + parts[2] + ")))";
}

oci::TOciSession& TDBConnection::Session() const {
    if (!session_) throw EDatabaseError("using the connection", "The connection is not open");
    return *session_;
}

void TDBConnection::Open() {
    // An open connection is kept as it is; settings changed since then take effect only after
    // Close and Open.
    if (session_) return;
    if (!SameText(ProviderName, "Oracle")) {
        throw EDatabaseError("opening the connection", "The provider \"" + ProviderName +
                                                           "\" is not supported; only Oracle is");
    }
    oci::TLogonSettings settings{ConnectString(), Username, Password,
                                 SessionMode(SpecificOptions.Value("ConnectMode")),
                                 CallTimeoutMs(SpecificOptions.Value("CallTimeout"))};
    // The new session stays in a local pointer until the formats statement has run. If logon or
    // that statement throws, the local pointer destroys the session and session_ stays null.
    auto session = std::make_unique<oci::TOciSession>(oci::LoadOciApi(), settings);
    // The formats are set before any query can run, so every value read later follows them.
    oci::TOciStatement formats(*session, kSessionFormatsSql);
    formats.Execute(1);
    session_ = std::move(session);
}

void TDBConnection::Close() {
    // Closing a query unregisters it, so walk a copy.
    std::set<TDBQuery*> queries = openQueries_;
    for (TDBQuery* query : queries) query->Close();
    session_.reset();
}

}  // namespace quarlen
