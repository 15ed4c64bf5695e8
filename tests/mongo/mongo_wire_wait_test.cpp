// The waits of a connection have an end: a server that takes the connection
// and then says nothing (over plain TCP and behind a TLS terminator) fails
// it at the socket timeout, a stop request ends any wait within a slice,
// and a connection whose server went away dials again on its next use.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "mongo/mongo_connection.h"
#include "platform/stop_request.h"
#include "support/error_text.h"
#include "support/mongo_peers.h"
#include "support/tls_front.h"

namespace quarlen {
namespace {

using std::chrono::steady_clock;
using test::MessageOf;
using test::MongoPeer;

double SecondsSince(steady_clock::time_point start) {
    return std::chrono::duration<double>(steady_clock::now() - start).count();
}

// Sets the stop request after a while, and clears it when it goes.
class DelayedStop {
public:
    explicit DelayedStop(int afterMs)
        : thread_([afterMs] {
              std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
              RequestStop();
          }) {}
    ~DelayedStop() {
        thread_.join();
        ClearStopRequest();
    }

private:
    std::thread thread_;
};

// A silent server reached directly, or through socat terminating TLS.
struct SilentServer : test::PythonServerMaybeTls {
    using PythonServerMaybeTls::PythonServerMaybeTls;
    TMongoWireOptions Options(int socketTimeoutMs) const {
        TMongoWireOptions options;
        options.SocketTimeoutMs = socketTimeoutMs;
        if (Front()) {
            options.Tls.Enabled = true;
            options.Tls.CAFile = Front()->CAFile();
        }
        return options;
    }
};

struct WaitCase {
    const char* name;
    bool tls;
};

const WaitCase kTransports[] = {{"plain", false}, {"tls", true}};

TEST(MongoWireWait, DefaultsSuitAnUnattendedRun) {
    TMongoWireOptions options;
    EXPECT_EQ(options.ConnectTimeoutMs, 30000);
    EXPECT_EQ(options.SocketTimeoutMs, 0);
}

// The handshake is never answered: the socket timeout closes the connection
// with a message naming the server and the limit.
TEST(MongoWireWait, AReplyThatNeverComesEndsAtTheSocketTimeout) {
    for (const auto& c : kTransports) {
        SilentServer server(c.tls, {"--max-wire-version", "8", "--fault", "isMaster=silent"});
        if (!server.Skip().empty()) GTEST_SKIP() << server.Skip();
        TMongoWire wire("db", server.Options(400));
        auto start = steady_clock::now();
        EXPECT_EQ(MessageOf<EMongoTimeout>([&] { wire.Open("localhost", server.Port()); }),
                  "MongoWire: no reply from \"localhost:" + std::to_string(server.Port()) +
                      "\" within 0.4 s")
            << c.name;
        EXPECT_LT(SecondsSince(start), 3.0) << c.name;
        EXPECT_FALSE(wire.Connected()) << c.name;
    }
}

// The server answers the first insert and then nothing: the second one
// fails at the timeout, and the connection is closed.
TEST(MongoWireWait, AServerThatFallsSilentMidRunFailsTheNextRequest) {
    for (const auto& c : kTransports) {
        SilentServer server(c.tls, {"--max-wire-version", "8", "--silent-after-inserts", "1"});
        if (!server.Skip().empty()) GTEST_SKIP() << server.Skip();
        TMongoWire wire("db", server.Options(300));
        wire.Open("localhost", server.Port());
        wire.Insert("rows", BuildBSONDocument({"n", 1}));
        EXPECT_EQ(MessageOf<EMongoTimeout>(
                      [&] { wire.Insert("rows", BuildBSONDocument({"n", 2})); }),
                  "MongoWire: no reply from \"localhost:" + std::to_string(server.Port()) +
                      "\" within 0.3 s")
            << c.name;
        EXPECT_FALSE(wire.Connected()) << c.name;
        EXPECT_EQ(MessageOf<EMongoNotConnected>(
                      [&] { wire.Insert("rows", BuildBSONDocument({"n", 3})); }),
                  "MongoWire: not connected")
            << c.name;
    }
}

// Without a time limit the wait still ends at a stop request, promptly.
TEST(MongoWireWait, AStopRequestEndsAWaitWithoutLimit) {
    for (const auto& c : kTransports) {
        SilentServer server(c.tls, {"--max-wire-version", "8", "--fault", "isMaster=silent"});
        if (!server.Skip().empty()) GTEST_SKIP() << server.Skip();
        TMongoWire wire("db", server.Options(0));
        auto start = steady_clock::now();
        {
            DelayedStop stop(300);
            EXPECT_EQ(MessageOf<EMongoStopped>([&] { wire.Open("localhost", server.Port()); }),
                      "MongoWire: the wait for \"localhost:" + std::to_string(server.Port()) +
                          "\" was ended by a stop request")
                << c.name;
        }
        EXPECT_LT(SecondsSince(start), 2.0) << c.name;
        EXPECT_FALSE(wire.Connected()) << c.name;
    }
}

// A server that does not speak TLS never answers the hello; without a
// connect timeout a stop request still ends the handshake.
TEST(MongoWireWait, AStopRequestEndsATlsHandshake) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--max-wire-version", "8"}));
    TMongoWireOptions options;
    options.Tls.Enabled = true;
    options.ConnectTimeoutMs = 0;
    TMongoWire wire("db", options);
    auto start = steady_clock::now();
    {
        DelayedStop stop(300);
        EXPECT_EQ(MessageOf<EMongoConnectFailed>([&] { wire.Open("localhost", peer->Port()); }),
                  "MongoWire: failed to connect to \"localhost:" + std::to_string(peer->Port()) +
                      "\": the wait was ended by a stop request");
    }
    EXPECT_LT(SecondsSince(start), 2.0);
}

// A server killed under an open connection and started again on its port:
// the failed request closes the wire, and the next use dials again and
// authenticates again, without a new Connect.
TEST(MongoConnectionRedial, AConnectionWhoseServerCameBackDialsAgain) {
    QUARLEN_START_MONGO_PEER(
        peer, MongoPeer::PythonServer({"--max-wire-version", "8", "--user", "sales:ann:Secret1",
                                       "--require-auth"}));
    TMongoConnection connection;
    connection.Host = peer->Host();
    connection.Port = peer->Port();
    connection.Database = "sales";
    connection.Username = "ann";
    connection.Password = "Secret1";
    connection.Connect();
    EXPECT_NE(connection.RunCommand("{\"ping\": 1}").find("\"ok\""), std::string::npos);

    peer->Kill();
    EXPECT_ANY_THROW(connection.RunCommand("{\"ping\": 1}"));
    ASSERT_NE(connection.Wire(), nullptr);
    EXPECT_FALSE(connection.Wire()->Connected());
    // While the server is away, each use fails with the connect failure and tries again.
    EXPECT_NE(MessageOf([&] { connection.RunCommand("{\"ping\": 1}"); }).find("failed to connect"),
              std::string::npos);

    peer->Restart();
    EXPECT_NE(connection.RunCommand("{\"listCollections\": 1}").find("\"ok\""),
              std::string::npos);
    EXPECT_TRUE(connection.IsConnected());
}

// A connection closed on purpose stays closed.
TEST(MongoConnectionRedial, ADisconnectedConnectionDoesNotDialAgain) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--max-wire-version", "8"}));
    TMongoConnection connection;
    connection.Host = peer->Host();
    connection.Port = peer->Port();
    connection.Database = "sales";
    connection.Connect();
    connection.Disconnect();
    EXPECT_EQ(MessageOf<EMongoNotConnected>([&] { connection.RunCommand("{\"ping\": 1}"); }),
              "MongoWire: not connected");
    EXPECT_FALSE(connection.IsConnected());
}

}  // namespace
}  // namespace quarlen
