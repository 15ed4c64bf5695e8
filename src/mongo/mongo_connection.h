// The MongoDB connection of the logon: where to connect and as whom, and the
// wire of the current session with the server (none until the first
// Connect, and none again after Disconnect or a failed Connect).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mongo/bson_document.h"
#include "mongo/dns_resolver.h"
#include "mongo/mongo_wire.h"

namespace quarlen {

class TMongoConnection {
public:
    std::string Host;
    int Port = 0;
    std::string Database;
    std::string Username;
    std::string Password;  // clear text; only ever handed to authentication
    // Rows a writer sends in one batch insert; 1 sends each row on its own.
    int BatchSize = 1000;
    // Further servers (host, port) tried in order when Host:Port cannot be
    // reached (the hosts of a connection string after the first).
    std::vector<std::pair<std::string, int>> MoreHosts;
    // The database the user is defined in; empty: Database.
    std::string AuthSource;
    // "MONGODB-CR", "SCRAM-SHA-1" or "SCRAM-SHA-256"; empty: chosen from what
    // the server offers for the user (see Authenticate).
    std::string AuthMechanism;
    // The replica set to find the primary of: servers that are not its
    // writable primary are passed over. Empty: the first server that answers.
    std::string ReplicaSet;
    // A mongodb:// or mongodb+srv:// connection string; when set, Connect
    // takes the servers, the database, the user, the password (when the
    // string has one), the authentication and TLS options from it.
    std::string Uri;
    // Answers the DNS look-ups of mongodb+srv:// strings; none: the system's.
    IDnsResolver* Resolver = nullptr;
    // Options of the wires this connection opens (tests turn the handshake off).
    TMongoWireOptions WireOptions;

    TMongoConnection();
    ~TMongoConnection();
    TMongoConnection(const TMongoConnection&) = delete;
    TMongoConnection& operator=(const TMongoConnection&) = delete;

    // Opens a new wire to Host:Port for Database (or to the first of
    // MoreHosts that answers). With a user name and a password it
    // authenticates: with AuthMechanism when set; else with MONGODB-CR on a
    // server whose wire version is below 3 (older than SCRAM), otherwise with
    // SCRAM-SHA-256 when the handshake's saslSupportedMechs offers it and
    // SCRAM-SHA-1 when it does not. A failure drops the wire and is raised
    // as a plain error.
    void Connect();
    // Logs out (when authenticated) and drops the wire. A failed logout is
    // raised, but the wire is dropped all the same: a server that cannot
    // answer a logout would otherwise leave a connection that never closes.
    void Disconnect();
    // Connects again (and authenticates) when the wire of the last Connect
    // has been closed since, by a server that went away or a failed
    // transfer; nothing otherwise (never connected, or disconnected on
    // purpose). A failed dial raises, and the next call tries again.
    void RedialIfClosed();
    // Whether there is a wire (dialled again when closed) and the server
    // answers a ping.
    bool IsConnected();

    // Reads the command text as JSON, runs it and answers the reply as JSON
    // text. Without a wire: EMongoNotConnected "MongoWire: not connected".
    std::string RunCommand(const std::string& commandText);
    // The same, answering the reply document.
    IBSONDocumentPtr RunCommandDocument(const std::string& commandText);
    // The buildInfo reply as JSON text.
    std::string GetBuildInfo();

    // The current wire, or nullptr.
    TMongoWire* Wire() const { return wire_.get(); }
    // The current wire, dialled again when closed (RedialIfClosed);
    // EMongoNotConnected without one.
    TMongoWire& RequireWire();

private:
    bool HasCredentials() const { return !Username.empty() && !Password.empty(); }
    void ApplyUri();
    void Authenticate(TMongoWire& wire) const;
    void AuthenticateWith(TMongoWire& wire, const std::string& mechanism) const;
    std::unique_ptr<TMongoWire> OpenWire() const;

    std::unique_ptr<TMongoWire> wire_;
    // Connect succeeded and no Disconnect came since.
    bool wanted_ = false;
};

// The "version" of a buildInfo reply text; the whole text when it has none.
std::string ServerVersionOf(const std::string& buildInfoText);

}  // namespace quarlen
