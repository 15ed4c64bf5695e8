// The database logon settings: the generic part every database kind shares
// (user, Unicode switch, SSH tunnel settings) and the Oracle settings
// (protocol, server, port, database, connect mode). They are remembered per
// connection under "Software\Corvane\OracleList", kept in the "SourceDB"
// section of session files and read from the oracle_ parameters of the
// command line.
#pragma once

#include <memory>
#include <string>

#include "session/logon_option.h"

namespace quarlen {

class TDBConnection;
class ISSHTunnel;
class ISSHTunnelOption;

// user + "@" + server + ":" + port + ":" + database, each part and its
// separator only when set (the port when above 0), without a trailing ":":
// "scott@dbhost:1521:ORCL", "scott@ORCL".
std::string DBConnectionName(const TDBConnection& connection);

// True for "true" in any letter case and for a non-zero integer text.
bool TextToBool(const std::string& text);

class TDBLogonOption : public TLogonOption {
public:
    TDBLogonOption();
    ~TDBLogonOption() override;

    std::string UseUnicode = "False";  // "True"/"False"; any text from the command line
    bool UseSSH = false;
    // The longest one round trip to the server may take, in seconds
    // ("CallTimeout", oracle_call_timeout); -1 when not set, 0 for no limit.
    // Clients older than 18c run without it.
    int CallTimeout = -1;
    // Null when no SSH tunnel is available to this program.
    std::unique_ptr<ISSHTunnelOption> SSHOption;
    std::string Username;

    // "Software\Corvane\" + kind + "List", with "PostgreSQL" spelled
    // "Postgres" and "SQL Server" "SqlServer".
    std::string GetRegistryKey() const override;
    // Adds "UseUnicode" and "UseSSH"; the SSH values only when UseSSH.
    void LoadFromRegistry(const std::string& name) override;
    void SaveToRegistry(const std::string& name) override;
    // "CallTimeout" is written only when set.
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    // oracle_call_timeout, when given, replaces the call timeout; a value
    // that is not a whole number of seconds from 0 to 86400 is refused.
    void LoadCallTimeoutFromParams(const TParamList& params);
    // "DBType: Oracle, UseSSH: 0, UseUnicode: True": never the password.
    std::string GetLogDescription() const override;

    virtual void LoadFromConnection(const TDBConnection& connection) = 0;
    virtual void ApplyToConnection(TDBConnection& connection) const = 0;
    virtual std::string GetDBTypeName() const = 0;
    // UseSSH = the tunnel is open; the SSH settings from the tunnel; then LoadFromConnection.
    virtual void LoadFromConnections(const TDBConnection& connection, const ISSHTunnel* tunnel);
    // The SSH settings into the tunnel; then ApplyToConnection and the call timeout.
    virtual void ApplyToConnections(TDBConnection& connection, ISSHTunnel* tunnel) const;
    virtual void PrepareConnection(TDBConnection&) {}
    virtual void AfterConnect(TDBConnection&) {}
    virtual std::string GetConnectionName(const TDBConnection& connection) const;
};

inline constexpr const char* kOciConnect = "OCI Connect";
inline constexpr const char* kTcpIpConnect = "TCP/IP Connect";
inline constexpr const char* kDefaultOraclePort = "1521";

class TOracleDBLogonOption : public TDBLogonOption {
public:
    std::string Protocol = kOciConnect;     // kOciConnect or kTcpIpConnect
    std::string Server;                     // TCP/IP only
    std::string Port = kDefaultOraclePort;  // TCP/IP only
    // The alias (OCI) or the SID (TCP/IP); may hold a whole host:port:sid text.
    std::string Database;
    // "Normal", "SYSDBA" or "SYSOPER", compared without regard to case.
    std::string Mode = "Normal";

    std::string ClassName() const override { return "TOracleDBLogonOption"; }
    std::string GetTypeName() const override { return "Oracle"; }
    std::string GetDBTypeName() const override { return "Oracle"; }
    // Username, then Password, then Database must be set; server and port are not checked.
    bool Validate() override;
    void LoadFromRegistry(const std::string& name) override;
    void SaveToRegistry(const std::string& name) override;
    // Missing keys read as empty texts, "Port" as "1521".
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    // oracle_username, oracle_password, oracle_database, oracle_mode (lower-cased)
    // and oracle_unicode (lower-cased), each falling back to the plain name
    // taken as given; UseUnicode "False" when neither is given. The database
    // text decides the route: host:port:sid connects directly, anything else
    // goes to the client as it is (so Protocol becomes OCI Connect and a
    // server or port of an earlier load is forgotten).
    void LoadFromParams(const TParamList& params) override;
    // oracle_username, oracle_password (in clear), oracle_database
    // (GetDatabaseText), oracle_mode, oracle_unicode.
    std::string GetCmdLineParams() const override;

    // Database alone for OCI Connect; else Server:Port:Database.
    std::string GetDatabaseText() const;
    // A text without ":" is an OCI alias; else host:port:sid for TCP/IP.
    void ParseDatabaseText(const std::string& text);

    void LoadFromConnection(const TDBConnection& connection) override;
    void ApplyToConnection(TDBConnection& connection) const override;
};

}  // namespace quarlen
