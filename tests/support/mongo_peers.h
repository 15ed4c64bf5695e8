// MongoDB servers that the client tests talk to, each started on a free
// loopback port and stopped by its PID:
//   - mongo-java-server 1.41.0 (legacy opcodes) and 1.47.0 (OP_MSG),
//   - FerretDB 1.24.2 over SQLite, optionally with SCRAM logins,
//   - our Python test server (MONGODB-CR, eval, logout, scripted faults).
// The Java servers and FerretDB come from scripts/install_peers.sh; a test
// skips with the peer's Missing() text when the peer is not installed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace quarlen::test {

// The cache that install_peers.sh fills: $QUARLEN_PEERS_DIR, else
// .cache/quarlen-peers in the home folder of the account (tests run with
// HOME pointing at a scratch folder, so the account's own home is used).
std::filesystem::path MongoPeersDir();

// One request as the Python test server recorded it.
struct RecordedRequest {
    int opCode = 0;
    int requestId = 0;
    std::string bytes;  // the whole message, header included
    std::string keys;   // top-level keys of its document, joined by ","
    int documents = 0;  // the documents an insert carries
};

class MongoPeer {
public:
    // mongo-java-server with its in-memory backend; version "1.41.0" or "1.47.0".
    static std::unique_ptr<MongoPeer> JavaServer(const std::string& version);
    // FerretDB over SQLite; with a user name it checks SCRAM logins of that
    // user (created in `database` with `password`).
    static std::unique_ptr<MongoPeer> FerretDb(const std::string& user = {},
                                               const std::string& password = {},
                                               const std::string& database = "admin");
    // tests/support/mongo_test_server.py with the given options; it records
    // every request it receives (see Records).
    static std::unique_ptr<MongoPeer> PythonServer(const std::vector<std::string>& options = {});

    MongoPeer(const MongoPeer&) = delete;
    MongoPeer& operator=(const MongoPeer&) = delete;
    ~MongoPeer();

    // Empty when the peer runs; otherwise why it could not be started.
    const std::string& Missing() const { return missing_; }
    bool Available() const { return missing_.empty(); }
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }

    // Ends the server by its PID, as a crash would: its connections close.
    void Kill();
    // Starts it again on the same port with the same options (the data of
    // an in-memory server starts empty).
    void Restart();

    // The requests the Python test server received so far, in order.
    std::vector<RecordedRequest> Records() const;
    // Waits until at least `count` requests are recorded (requests without
    // a reply may be recorded a moment after the client sent them).
    std::vector<RecordedRequest> WaitForRecords(std::size_t count, int timeoutMs = 5000) const;

private:
    MongoPeer() = default;
    // Starts argv (with "{port}" replaced by a free port) and waits until it
    // listens; a peer that does not come up is a test failure, not a skip.
    void Start(const std::string& name, std::vector<std::string> argv);

    void Launch();

    std::string missing_;
    std::string name_;
    std::vector<std::string> argv_;  // with the port filled in
    std::string host_ = "127.0.0.1";
    int port_ = 0;
    std::unique_ptr<ScratchDir> scratch_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace quarlen::test

// Starts a peer into `var`, or skips the test when the peer is not installed.
#define QUARLEN_START_MONGO_PEER(var, expression) \
    auto var = (expression);                      \
    if (!var->Available()) GTEST_SKIP() << var->Missing()
