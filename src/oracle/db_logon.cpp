/*
 * Opens and keeps one database connection, optionally routed through an SSH tunnel, using logon
 * settings loaded from a session file's section or from the command line. The constructor creates
 * the connection, the tunnel and the option for one kind. Both logon methods then have the option
 * apply its settings to the connection and the tunnel. They close the connection, open or drop the
 * tunnel, and open the connection. A tunnel rewrites the connection's server text to its local
 * end, so a reconnect through it needs the option applied again. Failures are raised again with a
 * prefix naming the database.
 */
#include "oracle/db_logon.h"

#include <charconv>
#include <stdexcept>

#include "base/log.h"
#include "dbaccess/db_connection.h"
#include "dbaccess/db_query.h"
#include "oracle/db_helper.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "oracle/ssh_tunnel.h"

namespace quarlen {

namespace {

// The pieces of a host:port:sid server text; only ParseDirectAddress fills it, and it sets Port to
// 1521 unless the text names a port.
struct TDirectAddress {
    std::string Host;
    int Port = 0;
    std::string Sid;
};

// The host, port and SID of a direct server text host:port:sid (an empty
// port is the listener's default).
TDirectAddress ParseDirectAddress(const std::string& server) {
    size_t first = server.find(':');
    size_t second = first == std::string::npos ? first : server.find(':', first + 1);
    // Exactly two colons are required: with fewer, second stays npos, and a third colon makes the
    // last find succeed. For example "db:1521:ORCL" passes, while "ALIAS" throws.
    if (second == std::string::npos || server.find(':', second + 1) != std::string::npos)
        throw std::runtime_error("An SSH tunnel needs a TCP/IP connection (host:port:SID); \"" +
                                 server + "\" is not one.");
    // For "db::ORCL", first is 2 and second is 3, so the port text below is empty and 1521 stays.
    TDirectAddress address{server.substr(0, first), 1521, server.substr(second + 1)};
    std::string port = server.substr(first + 1, second - first - 1);
    if (!port.empty()) {
        auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.Port);
        // The whole text must be digits in 1..65535: "15x" stops from_chars early, and "70000"
        // parses but is out of range.
        if (error != std::errc() || end != port.data() + port.size() || address.Port <= 0 ||
            address.Port > 65535)
            throw std::runtime_error("Invalid port \"" + port + "\" in \"" + server + "\".");
    }
    return address;
}

// "Can not via ini login database " + the database text + ". ". An Oracle
// connection has no database name of its own: its server text (a net
// service alias, or host:port:SID) is what the user gave as the database.
std::string LogonFailurePrefix(const std::string& how, const TDBConnection& connection) {
    const std::string& database =
        connection.Database.empty() ? connection.Server : connection.Database;
    return "Can not via " + how + " login database " + database + ". ";
}

}  // namespace

TDBLogon::TDBLogon(const std::string& kind)
    : kind_(kind),
      connection_(TDBObjectFactory::CreateConnection(kind)),
      tunnel_(CreateSSHTunnel()),
      option_(TDBObjectFactory::CreateLogonOption(kind)) {
    // Runs after every member is built, so the option works on the new connection before any
    // settings are loaded.
    option_->PrepareConnection(*connection_);
}

TDBLogon::~TDBLogon() {
    // No exception may leave the destructor, so a failed close is only logged at debug level.
    try {
        Disconnect();
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("TDBLogon.Destroy " + std::string(e.what()));
    }
}

bool TDBLogon::LogonFromIni(const std::string& fileName, const std::string& section,
                            const TParamList& runParams) {
    option_->LoadFromIni(fileName, section);
    option_->LoadCallTimeoutFromParams(runParams);
    option_->ApplyToConnections(*connection_, tunnel_.get());
    std::string prefix = LogonFailurePrefix("ini", *connection_);
    connection_->Close();
    // The steps of Connect are spelled out here so that a tunnel failure and a connection failure
    // get different messages.
    try {
        RouteThroughTunnel();
    } catch (const std::exception& e) {
        throw std::runtime_error(prefix + "At SSH connect: " + e.what());
    }
    try {
        OpenConnection();
    } catch (const std::exception& e) {
        throw std::runtime_error(prefix + e.what());
    }
    option_->AfterConnect(*connection_);
    return connection_->Connected();
}

bool TDBLogon::LogonFromParams(const TParamList& params) {
    option_->LoadFromParams(params);
    // The command line carries no SSH settings, so a UseSSH left from an earlier load is cleared,
    // and RouteThroughTunnel closes any tunnel left open.
    option_->UseSSH = false;
    option_->ApplyToConnections(*connection_, tunnel_.get());
    std::string prefix = LogonFailurePrefix("cmd", *connection_);
    try {
        Connect();
    } catch (const std::exception& e) {
        throw std::runtime_error(prefix + e.what());
    }
    option_->AfterConnect(*connection_);
    return connection_->Connected();
}

void TDBLogon::Connect() {
    connection_->Close();
    RouteThroughTunnel();
    OpenConnection();
}

void TDBLogon::RouteThroughTunnel() {
    if (option_->UseSSH)
        OpenTunnel();
    else if (tunnel_)
        // A tunnel of an earlier logon must not outlive it.
        tunnel_->Disconnect();
}

void TDBLogon::OpenConnection() {
    try {
        connection_->Open();
    } catch (...) {
        // The tunnel opened for this attempt is closed so a failed logon leaves no forwarded port
        // behind; the exception is then raised again unchanged.
        if (tunnel_) tunnel_->Disconnect();
        throw;
    }
}

void TDBLogon::OpenTunnel() {
    if (!tunnel_) throw std::runtime_error("SSH tunnels are not available in this program.");
    // The tunnel reaches the database listener from the SSH server; the
    // connection then goes to the tunnel's local end with the same SID.
    TDirectAddress address = ParseDirectAddress(connection_->Server);
    tunnel_->Connect(address.Host, address.Port);
    connection_->Server = "127.0.0.1:" + std::to_string(tunnel_->LocalPort()) + ":" + address.Sid;
    connection_->SpecificOptions.SetValue("Direct", "True");
}

bool TDBLogon::IsAlive() {
    if (!connection_->Connected()) return false;
    std::string testSql = TDBObjectFactory::CreateDBHelper(kind_)->GetTestSql();
    // A kind without a test query relies on the open flag alone.
    if (testSql.empty()) return true;
    try {
        TDBQuery query(*connection_);
        query.SetSQL(testSql);
        query.Open();
        // Any failure of the test query counts as a dead connection.
        return true;
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("TDBLogon.CheckConnection " + std::string(e.what()));
        return false;
    }
}

bool TDBLogon::CheckConnection() {
    if (IsAlive()) return true;
    try {
        // Through a tunnel the route is worked out again from the settings.
        if (option_->UseSSH) option_->ApplyToConnections(*connection_, tunnel_.get());
        Connect();
    } catch (const std::exception& e) {
        if (OnShowMessage)
            OnShowMessage(e.what());
        else
            TLog::GetLogger().Error(e.what());
    }
    // Reports the state after the reopen attempt, so it is false when that attempt failed.
    return connection_->Connected();
}

void TDBLogon::Disconnect() {
    connection_->Close();
    if (tunnel_) tunnel_->Disconnect();
}

bool TDBLogon::IsConnected() const { return connection_->Connected(); }

std::string TDBLogon::GetConnectionName() const { return option_->GetConnectionName(*connection_); }

}  // namespace quarlen
