#include "mongo/mongo_connection.h"

#include <algorithm>
#include <regex>
#include <stdexcept>
#include <tuple>

#include "base/log.h"
#include "mongo/json.h"
#include "mongo/mongo_auth.h"
#include "mongo/mongo_uri.h"

namespace quarlen {

namespace {

// The command text goes to the debug log; the "pwd" of createUser and
// updateUser must not go with it.
std::string MaskCommandPasswords(const std::string& text) {
    static const std::regex pwd(
        R"re((["']?pwd["']?\s*:\s*)("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'))re", std::regex::icase);
    return std::regex_replace(text, pwd, "$1\"****\"");
}

// The first wire version of servers that speak SCRAM-SHA-1 (MongoDB 3.0).
constexpr std::int32_t kScramWireVersion = 3;

// SCRAM-SHA-256 when the server offers it for the user, else SCRAM-SHA-1.
// MONGODB-CR only for a server whose wire version predates SCRAM: a missing
// mechanism list is no reason to fall back to the weaker exchange (anyone
// between client and server could strip it).
std::string NegotiatedMechanism(const TMongoWire& wire) {
    if (wire.MaxWireVersion() < kScramWireVersion) return "MONGODB-CR";
    const auto& offered = wire.SaslSupportedMechs();
    bool sha256 = std::find(offered.begin(), offered.end(), "SCRAM-SHA-256") != offered.end();
    return sha256 ? "SCRAM-SHA-256" : "SCRAM-SHA-1";
}

}  // namespace

TMongoConnection::TMongoConnection() = default;

TMongoConnection::~TMongoConnection() = default;

void TMongoConnection::Connect() {
    wire_.reset();
    wanted_ = false;
    if (!Uri.empty()) ApplyUri();
    auto wire = OpenWire();
    if (HasCredentials()) {
        // The user is defined in AuthSource; the wire returns to Database after.
        wire->SetNamespace(AuthSource.empty() ? Database : AuthSource);
        Authenticate(*wire);
        wire->SetNamespace(Database);
    }
    wire_ = std::move(wire);
    wanted_ = true;
}

void TMongoConnection::RedialIfClosed() {
    if (!wanted_ || (wire_ && wire_->Connected())) return;
    TLog::GetLogger().Info("The connection to MongoDB was closed; connecting again to " + Host +
                           ":" + std::to_string(Port));
    try {
        Connect();
    } catch (...) {
        // The next use tries again.
        wanted_ = true;
        throw;
    }
}

void TMongoConnection::ApplyUri() {
    TSystemDnsResolver system;
    TMongoUri uri = ParseMongoUri(Uri, Resolver ? *Resolver : system);
    std::tie(Host, Port) = uri.Hosts.front();
    MoreHosts.assign(uri.Hosts.begin() + 1, uri.Hosts.end());
    if (!uri.Database.empty()) Database = uri.Database;
    if (!uri.Username.empty()) Username = uri.Username;
    if (uri.Password) Password = *uri.Password;
    AuthSource = uri.AuthSource;
    AuthMechanism = uri.AuthMechanism;
    // A mechanism without a user would quietly connect unauthenticated.
    if (!AuthMechanism.empty() && Username.empty())
        throw EMongoUriError("authMechanism '" + AuthMechanism + "' needs a user name");
    ReplicaSet = uri.ReplicaSet;
    WireOptions.Tls = uri.Tls;
    // The string's time limits win over those of the logon settings.
    if (uri.ConnectTimeoutMs >= 0) WireOptions.ConnectTimeoutMs = uri.ConnectTimeoutMs;
    if (uri.SocketTimeoutMs >= 0) WireOptions.SocketTimeoutMs = uri.SocketTimeoutMs;
}

// The servers are tried in order; when none answers, the failure of each is
// reported.
std::unique_ptr<TMongoWire> TMongoConnection::OpenWire() const {
    TMongoWireOptions options = WireOptions;
    if (HasCredentials() && AuthMechanism.empty())
        options.SaslSupportedMechsFor =
            (AuthSource.empty() ? Database : AuthSource) + "." + Username;
    std::vector<std::pair<std::string, int>> hosts = {{Host, Port}};
    hosts.insert(hosts.end(), MoreHosts.begin(), MoreHosts.end());
    std::string failures;
    for (const auto& [host, port] : hosts) {
        auto wire = std::make_unique<TMongoWire>(Database, options);
        try {
            wire->Open(host, port);
            if (ReplicaSet.empty() || (wire->SetName() == ReplicaSet && wire->IsWritablePrimary()))
                return wire;
            throw EMongoConnectFailed("\"" + host + ":" + std::to_string(port) +
                                      "\" is not the primary of the replica set '" + ReplicaSet +
                                      "'");
        } catch (const EMongoConnectFailed& e) {
            if (hosts.size() == 1) throw;
            failures += (failures.empty() ? "" : "; ") + std::string(e.what());
        }
    }
    throw EMongoConnectFailed(failures);
}

void TMongoConnection::Authenticate(TMongoWire& wire) const {
    try {
        AuthenticateWith(wire, AuthMechanism.empty() ? NegotiatedMechanism(wire) : AuthMechanism);
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    }
}

void TMongoConnection::AuthenticateWith(TMongoWire& wire, const std::string& mechanism) const {
    if (mechanism == "SCRAM-SHA-256") return AuthenticateScramSha256(wire, Username, Password);
    if (mechanism == "SCRAM-SHA-1") return AuthenticateScramSha1(wire, Username, Password);
    if (mechanism == "MONGODB-CR") return AuthenticateCR(wire, Username, Password);
    throw EMongoAuthenticationFailed("unsupported authentication mechanism '" + mechanism + "'");
}

void TMongoConnection::Disconnect() {
    wanted_ = false;
    if (!wire_) return;
    std::unique_ptr<TMongoWire> wire = std::move(wire_);
    // A closed wire has no session left to log out of.
    if (HasCredentials() && wire->Connected()) Logout(*wire);
}

bool TMongoConnection::IsConnected() {
    try {
        RedialIfClosed();
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(std::string("TMongoConnection.IsConnected: ") + e.what());
        return false;
    }
    return wire_ && wire_->Ping();
}

TMongoWire& TMongoConnection::RequireWire() {
    RedialIfClosed();
    if (!wire_) throw EMongoNotConnected("MongoWire: not connected");
    return *wire_;
}

IBSONDocumentPtr TMongoConnection::RunCommandDocument(const std::string& commandText) {
    TLog::GetLogger().Debug("RunCommand: " + MaskCommandPasswords(commandText));
    TMongoWire& wire = RequireWire();
    return wire.RunCommand(JsonToBson(commandText));
}

std::string TMongoConnection::RunCommand(const std::string& commandText) {
    return BsonToJson(*RunCommandDocument(commandText));
}

std::string TMongoConnection::GetBuildInfo() { return RunCommand("{ \"buildInfo\" : 1 }"); }

std::string ServerVersionOf(const std::string& buildInfoText) {
    const TVariant* version = JsonToBson(buildInfoText)->Find("version");
    return version && version->Type() == VT_BSTR ? version->AsString() : buildInfoText;
}

}  // namespace quarlen
