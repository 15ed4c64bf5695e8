// The database logon: the connection of one database kind, the SSH tunnel
// it may go through, and its logon settings; the unattended ways to open
// it (a session file's logon section, the command line) and the check
// before a run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "session/logon_option.h"

namespace quarlen {

class TDBConnection;
class TDBLogonOption;
class ISSHTunnel;

class TDBLogon {
public:
    // Creates the connection of the kind, the tunnel (when one is
    // available) and the logon option of the kind.
    explicit TDBLogon(const std::string& kind);
    ~TDBLogon();
    TDBLogon(const TDBLogon&) = delete;
    TDBLogon& operator=(const TDBLogon&) = delete;

    const std::string& Kind() const { return kind_; }
    TDBConnection& GetConnection() const { return *connection_; }
    TDBLogonOption& GetLogonOption() const { return *option_; }
    // Null when no SSH tunnel is available to this program.
    ISSHTunnel* GetSSHConnection() const { return tunnel_.get(); }

    // Where CheckConnection shows why a connection could not be reopened:
    // a message box in the GUI; without a handler the error log.
    std::function<void(const std::string& message)> OnShowMessage;

    // Loads the section, applies it and connects, through the tunnel when
    // the settings ask for one. Failures: "Can not via ini login database "
    // + database + ". At SSH connect: " + reason for the tunnel, and
    // "Can not via ini login database " + database + ". " + reason for the
    // connection (the database is the connection's name, or for Oracle,
    // which has none, its server text: the alias or host:port:SID). The
    // run's oracle_call_timeout among runParams replaces the section's.
    bool LogonFromIni(const std::string& fileName, const std::string& section,
                      const TParamList& runParams = {});
    // The same from the command line, never through a tunnel:
    // "Can not via cmd login database " + database + ". " + reason.
    bool LogonFromParams(const TParamList& params);
    // What the logon form does after applying its settings: closes the
    // connection when open, opens the tunnel when UseSSH (else closes one
    // left open), then the connection. Failures are raised as they are;
    // a tunnel opened for a connection that failed is closed again.
    void Connect();
    // Opens the SSH tunnel towards the database host and port of the
    // connection's server text and points the connection at its local end
    // (127.0.0.1, the local port, the same SID).
    void OpenTunnel();

    // Runs the kind's test query (or, without one, looks at the open state);
    // when the connection is not alive, reopens it. Never raises: a failure
    // goes to OnShowMessage and the result is false.
    bool CheckConnection();
    // Closes the connection and the tunnel.
    void Disconnect();
    bool IsConnected() const;
    std::string GetConnectionName() const;

private:
    bool IsAlive();
    void RouteThroughTunnel();
    void OpenConnection();

    std::string kind_;
    std::unique_ptr<TDBConnection> connection_;
    std::unique_ptr<ISSHTunnel> tunnel_;
    std::unique_ptr<TDBLogonOption> option_;
};

}  // namespace quarlen
