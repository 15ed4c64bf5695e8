// A connection to an Oracle database through the OCI client library.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

namespace quarlen {

namespace oci {
class TOciSession;
}

class TDBQuery;

// Provider options by name, names compared without regard to case.
class TProviderOptions {
public:
    // "" for an option never set.
    std::string Value(const std::string& name) const;
    void SetValue(const std::string& name, std::string value);

private:
    struct TLessNoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, std::string, TLessNoCase> values_;
};

// The settings of a connection and its open state. Options read:
// - "Direct": "True" (any case) makes Server a host:port:sid text from which
//   a connect descriptor is built; otherwise Server is a net service alias
//   (or any connect string the client understands);
// - "ConnectMode": "cmNormal" (or empty), "cmSysDBA" or "cmSysOper";
// - "CallTimeout": milliseconds one round trip may take (empty: no limit);
// - "UseUnicode" and "CharLength" are kept for the logon settings: the
//   client always works in AL32UTF8 and sizes its buffers for it.
// Right after logon the session's formats are set so that values arrive as
// the rest of the program reads them: dates "YYYY-MM-DDTHH:MI:SS",
// timestamps with milliseconds, "." as decimal separator, time-zone-aware
// timestamps as UTC instants.
class TDBConnection {
public:
    TDBConnection();
    ~TDBConnection();
    TDBConnection(const TDBConnection&) = delete;
    TDBConnection& operator=(const TDBConnection&) = delete;

    std::string ProviderName = "Oracle";
    std::string Username;
    std::string Password;
    std::string Server;
    // Replaces the port of a direct Server text when above 0 (the local end
    // of an SSH tunnel).
    int Port = 0;
    // Stays empty for Oracle: the database travels in the server text.
    std::string Database;
    TProviderOptions SpecificOptions;

    // Loads the client library, logs on and sets the session formats. Does
    // nothing when already open; a failure leaves nothing open.
    void Open();
    // Closes the queries still open on the connection, then logs off.
    void Close();
    bool Connected() const { return session_ != nullptr; }

    // What the client receives: the alias, or for a direct connection
    // (DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=h)(PORT=p))(CONNECT_DATA=(SID=s))).
    std::string ConnectString() const;

    // The OCI session of the open connection, for the queries.
    oci::TOciSession& Session() const;

private:
    friend class TDBQuery;
    void Register(TDBQuery* query) { openQueries_.insert(query); }
    void Unregister(TDBQuery* query) { openQueries_.erase(query); }

    std::unique_ptr<oci::TOciSession> session_;
    std::set<TDBQuery*> openQueries_;
};

// The statement that gives a new session the formats described above.
extern const char* const kSessionFormatsSql;

}  // namespace quarlen
