// The MongoDB connection of the logon: where to connect and as whom, and the
// wire of the current session with the server (none until the first
// Connect, and none again after Disconnect or a failed Connect).
#pragma once

#include <memory>
#include <string>

#include "mongo/bson_document.h"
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
    // Options of the wires this connection opens (tests turn the handshake off).
    TMongoWireOptions WireOptions;

    TMongoConnection();
    ~TMongoConnection();
    TMongoConnection(const TMongoConnection&) = delete;
    TMongoConnection& operator=(const TMongoConnection&) = delete;

    // Opens a new wire to Host:Port for Database. With a user name and a
    // password it authenticates with MONGODB-CR and, when the server refuses
    // that, with SCRAM-SHA-1; when both fail the wire is dropped and the
    // SCRAM-SHA-1 failure is raised as a plain error.
    void Connect();
    // Logs out (when authenticated) and drops the wire. A failed logout is
    // raised, but the wire is dropped all the same: a server that cannot
    // answer a logout would otherwise leave a connection that never closes.
    void Disconnect();
    // Whether there is a wire and the server answers a ping.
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
    // The current wire; EMongoNotConnected without one.
    TMongoWire& RequireWire() const;

private:
    bool HasCredentials() const { return !Username.empty() && !Password.empty(); }
    void Authenticate(TMongoWire& wire) const;

    std::unique_ptr<TMongoWire> wire_;
};

// The "version" of a buildInfo reply text; the whole text when it has none.
std::string ServerVersionOf(const std::string& buildInfoText);

}  // namespace quarlen
