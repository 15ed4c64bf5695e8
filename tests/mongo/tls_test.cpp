// TLS under the wire, through socat terminating TLS in front of our Python
// test server, with a certificate authority and a server certificate for
// "localhost" made by the test.
#include <gtest/gtest.h>

#include <string>

#include "mongo/mongo_connection.h"
#include "support/mongo_wire_fixtures.h"
#include "support/tls_front.h"

namespace quarlen {
namespace {

using test::MessageOf;
using test::MongoPeer;
using test::TlsFront;

struct TlsCase {
    const char* name;
    std::string host;
    bool caFile;  // the test authority; else the system's trust store
    bool allowInvalidCertificates;
    bool allowInvalidHostnames;
    std::string failure;  // "" when the connection is to work
};

TEST(MongoTls, CertificateAndHostNameChecks) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--max-wire-version", "8"}));
    TlsFront front(peer->Port());
    if (!front.Missing().empty()) GTEST_SKIP() << front.Missing();
    const std::string refused =
        "MongoWire: failed to connect to \"{host}:" + std::to_string(front.Port()) +
        "\": TLS handshake failed: ";
    const TlsCase cases[] = {
        {"trusted, right name", "localhost", true, false, false, ""},
        {"address not in the certificate", "127.0.0.1", true, false, false,
         "host name mismatch: the server's certificate is not valid for \"127.0.0.1\""},
        {"address allowed by the host name option", "127.0.0.1", true, false, true, ""},
        {"authority not trusted", "localhost", false, false, false,
         "certificate verify failed: unable to get local issuer certificate"},
        {"authority allowed by the certificate option", "localhost", false, true, false, ""},
        {"the certificate option covers the name too", "127.0.0.1", false, true, false, ""},
        {"the host name option does not cover the authority", "127.0.0.1", false, false, true,
         "certificate verify failed: unable to get local issuer certificate"},
    };
    for (const auto& c : cases) {
        TMongoWireOptions options;
        options.Tls.Enabled = true;
        if (c.caFile) options.Tls.CAFile = front.CAFile();
        options.Tls.AllowInvalidCertificates = c.allowInvalidCertificates;
        options.Tls.AllowInvalidHostnames = c.allowInvalidHostnames;
        TMongoWire wire("db", options);
        if (c.failure.empty()) {
            wire.Open(c.host, front.Port());
            EXPECT_EQ(wire.MaxWireVersion(), 8) << c.name;
            wire.Insert("rows", test::Doc({"case", c.name}));
            EXPECT_TRUE(wire.Ping()) << c.name;
            continue;
        }
        std::string expected = refused;
        expected.replace(expected.find("{host}"), 6, c.host);
        EXPECT_EQ(MessageOf<EMongoConnectFailed>([&] { wire.Open(c.host, front.Port()); }),
                  expected + c.failure)
            << c.name;
        EXPECT_FALSE(wire.Connected()) << c.name;
    }
}

// The same checks reached through a connection string's options.
TEST(MongoTls, ConnectionStringOptions) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--max-wire-version", "8"}));
    TlsFront front(peer->Port());
    if (!front.Missing().empty()) GTEST_SKIP() << front.Missing();
    std::string port = std::to_string(front.Port());
    std::string ca = "&tlsCAFile=" + front.CAFile();
    const std::pair<std::string, std::string> cases[] = {
        {"mongodb://localhost:" + port + "/db?tls=true" + ca, ""},
        {"mongodb://127.0.0.1:" + port + "/db?ssl=true" + ca, "host name mismatch"},
        {"mongodb://127.0.0.1:" + port + "/db?tls=true&tlsAllowInvalidHostnames=true" + ca, ""},
        {"mongodb://localhost:" + port + "/db?tls=true", "certificate verify failed"},
        {"mongodb://127.0.0.1:" + port + "/db?tls=true&tlsInsecure=true", ""},
    };
    for (const auto& [uri, failure] : cases) {
        TMongoConnection connection;
        connection.Uri = uri;
        if (failure.empty()) {
            connection.Connect();
            EXPECT_TRUE(connection.IsConnected()) << uri;
            continue;
        }
        std::string message = MessageOf<std::exception>([&] { connection.Connect(); });
        EXPECT_NE(message.find(failure), std::string::npos) << uri << ": " << message;
        EXPECT_EQ(connection.Wire(), nullptr) << uri;
    }
}

// The server presents the certificate for "localhost" only when asked for
// that name by SNI; without SNI it would present another name's certificate
// and the host name check would fail.
TEST(MongoTls, HostNameIsSentAsSni) {
    TlsFront front(0);
    if (!front.Missing().empty()) GTEST_SKIP() << front.Missing();
    int port = front.StartSniServer();
    TTlsOptions options;
    options.Enabled = true;
    options.CAFile = front.CAFile();
    TTcpSocket socket;
    socket.Connect("localhost", port);
    EXPECT_NO_THROW(socket.StartTls("localhost", port, options));
    EXPECT_TRUE(socket.Connected());
    // The server takes one connection at a time.
    socket.Disconnect();
    // The same server without SNI (an address is never sent as SNI) shows
    // the other certificate.
    options.AllowInvalidHostnames = true;
    TTcpSocket byAddress;
    byAddress.Connect("127.0.0.1", port);
    byAddress.StartTls("127.0.0.1", port, options);
    byAddress.Disconnect();
    options.AllowInvalidHostnames = false;
    TTcpSocket checked;
    checked.Connect("127.0.0.1", port);
    EXPECT_EQ(MessageOf<ETcpSocketError>([&] { checked.StartTls("127.0.0.1", port, options); }),
              "TLS handshake failed: host name mismatch: the server's certificate is not valid "
              "for \"127.0.0.1\"");
}

// A server that takes the connection but does not speak TLS never answers
// the hello; the connect timeout ends the handshake.
TEST(MongoTls, PlainServerThatNeverAnswersEndsWithTheConnectTimeout) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--max-wire-version", "8"}));
    TMongoWireOptions options;
    options.Tls.Enabled = true;
    options.ConnectTimeoutMs = 300;
    TMongoWire wire("db", options);
    EXPECT_EQ(MessageOf<EMongoConnectFailed>([&] { wire.Open("localhost", peer->Port()); }),
              "MongoWire: failed to connect to \"localhost:" + std::to_string(peer->Port()) +
                  "\": TLS handshake failed: the server did not answer in time (does it speak "
                  "TLS?)");
    EXPECT_FALSE(wire.Connected());
}

TEST(MongoTls, MissingCAFileIsReported) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--max-wire-version", "8"}));
    TMongoWireOptions options;
    options.Tls.Enabled = true;
    options.Tls.CAFile = "/nonexistent/ca.pem";
    TMongoWire wire("db", options);
    std::string message =
        MessageOf<EMongoConnectFailed>([&] { wire.Open("localhost", peer->Port()); });
    EXPECT_NE(message.find("TLS handshake failed: cannot read the CA file \"/nonexistent/ca.pem\""),
              std::string::npos)
        << message;
    EXPECT_FALSE(wire.Connected());
}

}  // namespace
}  // namespace quarlen
