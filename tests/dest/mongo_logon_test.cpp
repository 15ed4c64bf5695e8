// The MongoDB logon, connection and catalogue against real servers: FerretDB
// (SCRAM-SHA-1/256), our Python test server (MONGODB-CR, its refusal, logout,
// the choice of the mechanism) and
// mongo-java-server 1.41.0 (legacy opcodes) and 1.47.0 (OP_MSG).
#include "dest/mongo_logon.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "base/log.h"
#include "dest/mongo_object_factory.h"
#include "mongo/json.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_dictionary.h"
#include "support/mongo_peers.h"
#include "support/scoped_config_home.h"
#include "support/tls_front.h"

namespace quarlen {
namespace {

using test::MongoPeer;

// Shared credentials for every peer. Each test that logs on searches the captured log for
// kPassword or kWrongPassword to check that neither secret ever reaches it.
const std::string kUser = "ann";
const std::string kPassword = "s3cr3t-Pw";
const std::string kWrongPassword = "wr0ng-Pw";

// Everything written to the "Global" log while the object lives.
class LogCapture {
public:
    // The appender is registered for the object's whole life and removed in the destructor, so
    // only log lines written inside the test's scope are captured.
    LogCapture() { TLog::GetLogger().AddAppender(&log_); }
    ~LogCapture() { TLog::GetLogger().RemoveAppender(&log_); }
    std::string Text() const { return log_.GetText(); }

private:
    TMemoryLogAppender log_;
};

// Builds the "key=value" strings that LogonFromParams reads. Host and port come from the running
// peer, so each test reaches its own server. An empty user or password is passed through
// unchanged.
TParamList LogonParams(const MongoPeer& peer, const std::string& database, const std::string& user,
                       const std::string& password) {
    return {"mongo_host=" + peer.Host(), "mongo_port=" + std::to_string(peer.Port()),
            "mongo_database=" + database, "mongo_username=" + user, "mongo_password=" + password};
}

// Runs the action and returns the message of any std::exception it throws, or a fixed text when
// nothing is thrown. This lets tests compare exact error messages with EXPECT_EQ. Exceptions not
// derived from std::exception are not caught here.
std::string Thrown(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// The command name (first key) of every request the Python server recorded.
std::vector<std::string> Commands(const MongoPeer& peer) {
    std::vector<std::string> names;
    // Each record's keys string holds the request's key names joined by commas. Taking the text up
    // to the first comma gives the command, for example "saslStart,mechanism,payload" gives
    // "saslStart". With no comma, find returns npos and substr keeps the whole string.
    for (const auto& record : peer.Records())
        names.push_back(record.keys.substr(0, record.keys.find(',')));
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The message a failed logon through LogonFromParams is expected to produce: the connection's own
// error, prefixed with the database the logon named. The ini path uses "via ini" instead, as
// UnreachableServerIsWrapped expects.
std::string AuthFailure(const std::string& database) {
    return "Can not via cmd login database " + database +
           ". MongoWire: failed to authenticate as \"" + kUser + "\"";
}

TEST(MongoConnection, WithoutWire) {
    // Without Connect no wire exists. Disconnect must be harmless, while direct commands must
    // throw a not-connected error.
    LogCapture log;
    TMongoConnection connection;
    EXPECT_EQ(connection.Wire(), nullptr);
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_NO_THROW(connection.Disconnect());
    EXPECT_THROW(connection.RunCommand("{ ping: 1 }"), EMongoNotConnected);
    EXPECT_EQ(Thrown([&] { connection.GetBuildInfo(); }), "MongoWire: not connected");

    TMongoDictionary dictionary;
    // Unlike the connection, the dictionary does not let the error escape. It returns an empty
    // list and logs the error after its method name and argument, which the search on the captured
    // text checks.
    dictionary.SetConnection(&connection);
    EXPECT_TRUE(dictionary.GetFieldNames("people").empty());
    EXPECT_NE(log.Text().find("TMongoDictionary.GetFieldNames(people)MongoWire: not connected"),
              std::string::npos);
}

TEST(MongoConnection, CommandLogLineHidesPasswords) {
    LogCapture log;
    // Each command is logged before the missing connection makes it throw, so the log line exists
    // even though nothing was sent. The password value is masked whether the key is bare or
    // quoted, in any letter case, and even when the value holds an escaped quote.
    TMongoConnection connection;
    EXPECT_THROW(connection.RunCommand(R"({ createUser: "bob", pwd: "hunter22", roles: [] })"),
                 EMongoNotConnected);
    EXPECT_THROW(connection.RunCommand(R"({ "updateUser" : "bob", "PWD" : "hun\"ter23" })"),
                 EMongoNotConnected);
    std::string text = log.Text();
    EXPECT_NE(text.find(R"(RunCommand: { createUser: "bob", pwd: "****", roles: [] })"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(RunCommand: { "updateUser" : "bob", "PWD" : "****" })"),
              std::string::npos)
        << text;
    // Searching for "hunter2" also catches any prefix of "hunter22" left unmasked. The second
    // search catches the tail after the escaped quote.
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("ter23"), std::string::npos);
}

TEST(MongoLogon, UnreachableServerIsWrapped) {
    test::ScopedConfigHome home;
    // The ini file names a loopback port but no database, so the logon falls back to "test". No
    // user is given either, which is why the connection name starts with "@".
    int port = test::FreeLoopbackPort();
    std::string file = (home.Dir() / "s.uld").string();
    test::WriteFileBytes(file,
                         "[TargetDB]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(port) + "\r\n");
    TMongoLogon logon;
    std::string message = Thrown([&] { logon.LogonFromIni(file, "TargetDB"); });
    // rfind with position 0 tests only for a prefix: the wrapped message must begin with the ini
    // prefix and the database, followed by the underlying connect error.
    EXPECT_EQ(message.rfind("Can not via ini login database test. ", 0), 0u) << message;
    EXPECT_EQ(logon.GetConnection().Wire(), nullptr);
    EXPECT_FALSE(logon.IsConnected());
    EXPECT_EQ(logon.GetConnectionName(), "@127.0.0.1:" + std::to_string(port) + ":test");
}

// --- MONGODB-CR and its refusal, against our Python test server ----------------

class PythonServerLogon : public ::testing::Test {
protected:
    // Every server started here requires authentication with the one user kUser in database
    // "quarlen". The options vector is taken by value, so the caller's extra options are left
    // untouched.
    std::unique_ptr<MongoPeer> Start(std::vector<std::string> options) {
        options.insert(options.end(),
                       {"--user", "quarlen:" + kUser + ":" + kPassword, "--require-auth"});
        return MongoPeer::PythonServer(options);
    }
    // Members are destroyed in reverse order, so logon_ is torn down while log_ is still
    // capturing.
    LogCapture log_;
    TMongoLogon logon_;
};

// MONGODB-CR is used only by a server whose wire version predates SCRAM.
TEST_F(PythonServerLogon, MongodbCrLogsOnAndLogsOut) {
    QUARLEN_START_MONGO_PEER(peer, Start({"--max-wire-version", "2"}));
    // Wire version 2 is below SCRAM, so the connection must take the getnonce/authenticate
    // exchange and never send saslStart.
    ASSERT_TRUE(logon_.LogonFromParams(LogonParams(*peer, "quarlen", kUser, kPassword)));
    EXPECT_EQ(logon_.GetConnectionName(),
              kUser + "@127.0.0.1:" + std::to_string(peer->Port()) + ":quarlen");
    // The server answers only authenticated connections.
    EXPECT_NE(logon_.GetConnection().RunCommand("{ eval: \"42\" }").find("42"), std::string::npos);
    std::vector<std::string> commands = Commands(*peer);
    EXPECT_TRUE(Has(commands, "getnonce"));
    EXPECT_TRUE(Has(commands, "authenticate"));
    EXPECT_FALSE(Has(commands, "saslStart"));

    // Disconnect must drop the wire and send a logout. The peer records requests on its own, so
    // the test waits until one more request than before has arrived, then checks that it was the
    // logout.
    logon_.Disconnect();
    EXPECT_EQ(logon_.GetConnection().Wire(), nullptr);
    EXPECT_FALSE(logon_.IsConnected());
    peer->WaitForRecords(commands.size() + 1);
    EXPECT_EQ(Commands(*peer).back(), "logout");
    EXPECT_EQ(log_.Text().find(kPassword), std::string::npos);
}

// The failed logout is reported, yet the connection is closed: a server that
// cannot answer a logout must not leave a connection that never goes away.
TEST_F(PythonServerLogon, FailedLogoutStillDropsTheWire) {
    // The peer is started with a logout fault. Disconnect must still drop the wire before
    // reporting the error, and a second Disconnect with no wire must not throw.
    QUARLEN_START_MONGO_PEER(peer, Start({"--fault", "logout=ok0_errmsg"}));
    ASSERT_TRUE(logon_.LogonFromParams(LogonParams(*peer, "quarlen", kUser, kPassword)));
    EXPECT_EQ(Thrown([&] { logon_.Disconnect(); }), "MongoWire: logout failed");
    EXPECT_EQ(logon_.GetConnection().Wire(), nullptr);
    EXPECT_FALSE(logon_.IsConnected());
    EXPECT_NO_THROW(logon_.Disconnect());
}

// A server of wire version 3 or later that names no mechanisms (older than
// MongoDB 4.0, or a list stripped on the way) gets SCRAM-SHA-1, never
// MONGODB-CR; a server older than SCRAM that refuses MONGODB-CR is not
// tried with SCRAM either.
TEST_F(PythonServerLogon, WithoutAMechanismListScramSha1AndNeverCr) {
    // With --no-cr, any attempt at MONGODB-CR would fail the first logon. Its success together
    // with the missing getnonce shows SCRAM-SHA-1 was chosen for wire version 5.
    QUARLEN_START_MONGO_PEER(peer, Start({"--max-wire-version", "5", "--no-cr"}));
    ASSERT_TRUE(logon_.LogonFromParams(LogonParams(*peer, "quarlen", kUser, kPassword)));
    std::vector<std::string> commands = Commands(*peer);
    EXPECT_FALSE(Has(commands, "getnonce"));
    EXPECT_TRUE(Has(commands, "saslStart"));
    EXPECT_NE(logon_.GetConnection().RunCommand("{ eval: \"42\" }").find("42"), std::string::npos);

    // The same logon object is reused against a second peer. That server is old enough for
    // MONGODB-CR but refuses it, so the logon fails with a getnonce in its records and no
    // saslStart fallback.
    QUARLEN_START_MONGO_PEER(old, Start({"--max-wire-version", "2", "--no-cr"}));
    EXPECT_EQ(Thrown([&] {
                  logon_.LogonFromParams(LogonParams(*old, "quarlen", kUser, kPassword));
              }),
              AuthFailure("quarlen"));
    EXPECT_TRUE(Has(Commands(*old), "getnonce"));
    EXPECT_FALSE(Has(Commands(*old), "saslStart"));
}

TEST_F(PythonServerLogon, WrongPasswordFailsAndLeavesNoWire) {
    // With no version option the peer is recent enough that SCRAM is tried, so saslStart appears
    // and authenticate does not. After the failure no wire remains, and the wrong password is
    // absent from the log.
    QUARLEN_START_MONGO_PEER(peer, Start({}));
    std::string message = Thrown(
        [&] { logon_.LogonFromParams(LogonParams(*peer, "quarlen", kUser, kWrongPassword)); });
    EXPECT_EQ(message, AuthFailure("quarlen"));
    std::vector<std::string> commands = Commands(*peer);
    EXPECT_FALSE(Has(commands, "authenticate"));
    EXPECT_TRUE(Has(commands, "saslStart"));
    EXPECT_EQ(logon_.GetConnection().Wire(), nullptr);
    EXPECT_FALSE(logon_.IsConnected());
    EXPECT_THROW(logon_.GetConnection().RunCommand("{ ping: 1 }"), EMongoNotConnected);
    EXPECT_EQ(log_.Text().find(kWrongPassword), std::string::npos);
}

// A hello whose maxWireVersion is not a number counts as no version: the
// connection speaks the legacy exchange and authenticates as with a server
// older than SCRAM.
TEST_F(PythonServerLogon, NanWireVersionCountsAsNone) {
    QUARLEN_START_MONGO_PEER(
        peer, Start({"--max-wire-version", "8", "--fault", "isMaster=nan_wire_version"}));
    ASSERT_TRUE(logon_.LogonFromParams(LogonParams(*peer, "quarlen", kUser, kPassword)));
    // A non-numeric maxWireVersion reads as 0, which also turns off OP_MSG and leads to the
    // pre-SCRAM getnonce exchange.
    EXPECT_EQ(logon_.GetConnection().Wire()->MaxWireVersion(), 0);
    EXPECT_FALSE(logon_.GetConnection().Wire()->UsesOpMsg());
    EXPECT_TRUE(Has(Commands(*peer), "getnonce"));
}

TEST_F(PythonServerLogon, NoAuthenticationWithoutUserOrPassword) {
    // This peer is started without --require-auth, so a logon that skips authentication still
    // succeeds. The loop tries a user without a password, then a password without a user,
    // disconnecting after each.
    QUARLEN_START_MONGO_PEER(
        peer, MongoPeer::PythonServer({"--user", "quarlen:" + kUser + ":" + kPassword}));
    for (const auto& [user, password] :
         {std::pair<std::string, std::string>{kUser, ""}, {"", kPassword}}) {
        ASSERT_TRUE(logon_.LogonFromParams(LogonParams(*peer, "quarlen", user, password)));
        logon_.Disconnect();
    }
    // Neither pair may cause any authentication request, and Disconnect must not send logout for a
    // connection that never logged in.
    std::vector<std::string> commands = Commands(*peer);
    for (const char* name : {"getnonce", "authenticate", "saslStart", "logout"})
        EXPECT_FALSE(Has(commands, name)) << name;
}

// --- The mechanism: asked in the handshake, or forced ------------------------------

// The connection set to the peer's database "quarlen" as the user.
void PointAt(TMongoConnection& connection, const MongoPeer& peer, const std::string& user,
             const std::string& password) {
    // Sets only the fields Connect reads for a host/port connection. AuthMechanism is left for the
    // caller, and an empty value means negotiated.
    connection.Host = peer.Host();
    connection.Port = peer.Port();
    connection.Database = "quarlen";
    connection.Username = user;
    connection.Password = password;
}

struct MechanismCase {
    const char* name;
    std::vector<std::string> serverOptions;
    std::string forced;    // the connection's AuthMechanism
    std::string expected;  // the saslStart mechanism, or "MONGODB-CR"
};

// The last mechanism the recorded requests tried: the one a saslStart names,
// or MONGODB-CR for getnonce; "" when there was none.
std::string MechanismUsed(const MongoPeer& peer) {
    // Scans every record, so the last authentication attempt wins. A later saslStart overwrites an
    // earlier getnonce, and a record that is neither leaves the value unchanged.
    std::string used;
    for (const auto& record : peer.Records()) {
        // rfind with position 0 tests for a prefix on the record's key list, so only requests
        // whose first key is getnonce or saslStart count.
        if (record.keys.rfind("getnonce", 0) == 0) used = "MONGODB-CR";
        // The mechanism is a BSON string, stored with a trailing NUL. Searching for the name plus
        // '\0' matches the whole value rather than part of a longer name.
        if (record.keys.rfind("saslStart", 0) != 0) continue;
        for (const char* name : {"SCRAM-SHA-256", "SCRAM-SHA-1"})
            if (record.bytes.find(std::string(name) + '\0') != std::string::npos) used = name;
    }
    return used;
}

TEST(MongoConnectionMechanism, ChosenFromTheHandshakeOrForced) {
    // Empty forced values expect negotiation from the server's wire version and offered list.
    // Non-empty ones expect the forced mechanism even where negotiation would pick another, as in
    // SHA-256 against wire version 5.
    const MechanismCase cases[] = {
        {"offered both", {"--max-wire-version", "8"}, "", "SCRAM-SHA-256"},
        {"offered SHA-1 only",
         {"--max-wire-version", "8", "--sasl-mechs", "SCRAM-SHA-1"},
         "",
         "SCRAM-SHA-1"},
        {"server too old to answer", {"--max-wire-version", "5"}, "", "SCRAM-SHA-1"},
        {"server older than SCRAM", {"--max-wire-version", "2"}, "", "MONGODB-CR"},
        {"list stripped, CR refused",
         {"--max-wire-version", "8", "--sasl-mechs", "", "--no-cr"},
         "",
         "SCRAM-SHA-1"},
        {"forced SHA-1", {"--max-wire-version", "8"}, "SCRAM-SHA-1", "SCRAM-SHA-1"},
        {"forced CR", {"--max-wire-version", "8"}, "MONGODB-CR", "MONGODB-CR"},
        {"forced SHA-256 on an old server",
         {"--max-wire-version", "5"},
         "SCRAM-SHA-256",
         "SCRAM-SHA-256"},
    };
    // Each case starts its own peer, so the records inspected belong to that case only.
    for (const auto& c : cases) {
        std::vector<std::string> options = c.serverOptions;
        options.insert(options.end(),
                       {"--user", "quarlen:" + kUser + ":" + kPassword, "--require-auth"});
        QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer(options));
        TMongoConnection connection;
        PointAt(connection, *peer, kUser, kPassword);
        connection.AuthMechanism = c.forced;
        // Connect throws on failure, so reaching the eval means authentication worked. The eval
        // then proves it, because --require-auth makes the server answer only authenticated
        // connections.
        connection.Connect();
        EXPECT_NE(connection.RunCommand("{ eval: \"42\" }").find("42"), std::string::npos)
            << c.name;
        EXPECT_EQ(MechanismUsed(*peer), c.expected) << c.name;
        // The handshake names the user only when the mechanism is to be chosen.
        std::string handshake = peer->Records().front().bytes;
        // The first record is the handshake. The namespace "quarlen.ann" appears in its bytes
        // exactly when the mechanism is negotiated, so a forced mechanism must leave it out.
        EXPECT_EQ(handshake.find("quarlen." + kUser) != std::string::npos, c.forced.empty())
            << c.name;
        // The same connection object is reconnected with the wrong password. Whatever the
        // mechanism, the failure message is the same and no wire is left behind.
        connection.Password = kWrongPassword;
        EXPECT_EQ(Thrown([&] { connection.Connect(); }),
                  "MongoWire: failed to authenticate as \"" + kUser + "\"")
            << c.name;
        EXPECT_EQ(connection.Wire(), nullptr) << c.name;
    }
}

TEST(MongoConnectionMechanism, UnknownMechanismIsRefusedByName) {
    // This peer does not require authentication. The refusal must therefore come from the
    // connection itself, before any authentication request is sent.
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--user", "quarlen:ann:pw"}));
    TMongoConnection connection;
    PointAt(connection, *peer, "ann", "pw");
    connection.AuthMechanism = "PLAIN";
    EXPECT_EQ(Thrown([&] { connection.Connect(); }),
              "unsupported authentication mechanism 'PLAIN'");
    EXPECT_EQ(connection.Wire(), nullptr);
    EXPECT_FALSE(Has(Commands(*peer), "getnonce"));
    EXPECT_FALSE(Has(Commands(*peer), "saslStart"));
}

// A string that names a mechanism needs a user, from the string or from the
// logon; without one the connection would quietly go unauthenticated.
TEST(MongoConnectionMechanism, MechanismWithoutAnyUserIsRefused) {
    int port = test::FreeLoopbackPort();
    std::string server = "127.0.0.1:" + std::to_string(port);
    // uri is the connection string, logonUser is the separate Username field, and refused says
    // whether the missing-user check must fire.
    struct Case {
        std::string uri;
        std::string logonUser;
        bool refused;
    };
    const Case cases[] = {
        {"mongodb://" + server + "/db?authMechanism=SCRAM-SHA-256", "", true},
        {"mongodb://" + server + "/db?authMechanism=MONGODB-CR", "", true},
        {"mongodb://" + server + "/db?authMechanism=SCRAM-SHA-1", "ann", false},
        {"mongodb://ann@" + server + "/db?authMechanism=SCRAM-SHA-1", "", false},
        {"mongodb://" + server + "/db", "", false},
    };
    // Nothing listens on the port, so every case throws. Refused cases must fail on the user check
    // before connecting; the others must get past it and fail for another reason.
    for (const Case& c : cases) {
        TMongoConnection connection;
        connection.Uri = c.uri;
        connection.Username = c.logonUser;
        std::string message = Thrown([&] { connection.Connect(); });
        bool refused = message.find("needs a user name") != std::string::npos;
        EXPECT_EQ(refused, c.refused) << c.uri << ": " << message;
        if (c.refused) {
            // The expected text quotes the mechanism taken from the URI after its last '='. For
            // example, "...?authMechanism=MONGODB-CR" gives "MONGODB-CR".
            EXPECT_EQ(message, "authMechanism '" + c.uri.substr(c.uri.rfind('=') + 1) +
                                   "' needs a user name");
        }
        EXPECT_EQ(connection.Wire(), nullptr);
    }
}

// TLS switched on for a host/port logon, without a connection string: the
// certificate is checked against the given authority (or the system's).
TEST(MongoLogonTls, HostPortLogonWithTls) {
    // TlsFront sits before the peer's port. When its prerequisites are missing, the test is
    // skipped rather than failed.
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--max-wire-version", "8"}));
    test::TlsFront front(peer->Port());
    if (!front.Missing().empty()) GTEST_SKIP() << front.Missing();
    TParamList params = {"mongo_host=localhost", "mongo_port=" + std::to_string(front.Port()),
                         "mongo_database=sales", "mongo_tls=true"};
    TMongoLogon logon;
    // Without a CA file the front's certificate is checked against the system authorities and
    // fails verification. The same logon then succeeds once mongo_tls_ca_file names the front's
    // authority.
    std::string message = Thrown([&] { logon.LogonFromParams(params); });
    EXPECT_NE(message.find("TLS handshake failed: certificate verify failed"), std::string::npos)
        << message;
    params.push_back("mongo_tls_ca_file=" + front.CAFile());
    ASSERT_TRUE(logon.LogonFromParams(params));
    EXPECT_NE(logon.GetConnection().RunCommand("{ eval: \"42\" }").find("42"), std::string::npos);
}

// --- Several servers of a connection string ------------------------------------

// The hosts are tried in order: one that is down, then (with replicaSet) one
// that is a secondary or of another set, are passed over.
TEST(MongoConnectionHosts, FirstReachableServerOrThePrimaryOfTheSet) {
    QUARLEN_START_MONGO_PEER(secondary,
                             MongoPeer::PythonServer({"--set-name", "rs0", "--secondary"}));
    QUARLEN_START_MONGO_PEER(other, MongoPeer::PythonServer({"--set-name", "rs1"}));
    QUARLEN_START_MONGO_PEER(primary, MongoPeer::PythonServer({"--set-name", "rs0"}));
    auto at = [](const MongoPeer& peer) { return peer.Host() + ":" + std::to_string(peer.Port()); };
    // A loopback port that none of the peers here serves, used as a host that refuses connections.
    std::string down = "127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
    struct Case {
        std::string uri;
        const MongoPeer* expected;  // nullptr: no server is taken
        std::string failure;
    };
    // The cases cover: the secondary taken after the down host when no replicaSet is given; the
    // rs0 primary found past a secondary and a server of set rs1; no primary at all; and only the
    // down host.
    const Case cases[] = {
        {"mongodb://" + down + "," + at(*secondary) + "/db", secondary.get(), ""},
        {"mongodb://" + at(*secondary) + "," + at(*other) + "," + at(*primary) +
             "/db?replicaSet=rs0",
         primary.get(), ""},
        {"mongodb://" + at(*other) + "," + at(*secondary) + "/db?replicaSet=rs0", nullptr,
         "\"" + at(*other) + "\" is not the primary of the replica set 'rs0'; \"" + at(*secondary) +
             "\" is not the primary of the replica set 'rs0'"},
        {"mongodb://" + down + "/db", nullptr, "MongoWire: failed to connect to \"" + down + "\""},
    };
    for (const auto& c : cases) {
        TMongoConnection connection;
        connection.Uri = c.uri;
        if (c.expected) {
            // Connect throws if no server is taken, so for the expected cases it must return
            // normally.
            connection.Connect();
            // The ping goes to the server taken.
            std::size_t before = c.expected->Records().size();
            // The record count is taken after Connect. The next request, expected to be a ping
            // caused by IsConnected, must then land on the expected peer and not on any other
            // server in the list.
            EXPECT_TRUE(connection.IsConnected());
            EXPECT_EQ(c.expected->WaitForRecords(before + 1).back().keys.substr(0, 4), "ping")
                << c.uri;
        } else {
            // For the no-primary case, the message lists every host that was passed over,
            // separated by "; ".
            EXPECT_NE(Thrown([&] { connection.Connect(); }).find(c.failure), std::string::npos)
                << c.uri;
            EXPECT_EQ(connection.Wire(), nullptr);
        }
    }
}

// --- SCRAM-SHA-1 against FerretDB ------------------------------------------------

TEST(FerretDbLogon, ScramSha1RightAndWrongPassword) {
    // The wrong password is tried first on the same logon object, so the later success also shows
    // that a failed logon leaves nothing that blocks a new one.
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::FerretDb(kUser, kPassword, "admin"));
    LogCapture log;
    TMongoLogon logon;
    std::string message =
        Thrown([&] { logon.LogonFromParams(LogonParams(*peer, "admin", kUser, kWrongPassword)); });
    EXPECT_EQ(message, AuthFailure("admin"));
    EXPECT_FALSE(logon.IsConnected());

    ASSERT_TRUE(logon.LogonFromParams(LogonParams(*peer, "admin", kUser, kPassword)));
    EXPECT_TRUE(logon.IsConnected());
    // GetBuildInfo works only on a connected, authenticated wire. A non-empty version shows the
    // buildInfo reply was parsed.
    EXPECT_FALSE(ServerVersionOf(logon.GetConnection().GetBuildInfo()).empty());
    logon.Disconnect();
    EXPECT_FALSE(logon.IsConnected());

    std::string text = log.Text();
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    EXPECT_EQ(text.find(kWrongPassword), std::string::npos);
}

// A connection string with the user defined in "admin" (authSource) and the
// data in another database; the password, right or wrong, reaches neither
// the "Global" log (the debug log) nor a message.
TEST(FerretDbLogon, ConnectionStringWithAuthSourceAndMechanism) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::FerretDb(kUser, kPassword, "admin"));
    LogCapture log;
    TMongoLogon logon;
    std::string server = peer->Host() + ":" + std::to_string(peer->Port());
    struct Case {
        const char* name;
        std::string uri;
        std::string failure;  // "" when the logon is to work
    };
    // Each case shows what to expect when the user exists only in "admin": authSource=admin with
    // any mechanism, or after an unreachable first host, succeeds. A wrong password, or no
    // authSource so the user is sought in "sales", fails.
    const Case cases[] = {
        {"negotiated",
         "mongodb://" + kUser + ":" + kPassword + "@" + server + "/sales?authSource=admin", ""},
        {"SCRAM-SHA-256",
         "mongodb://" + kUser + ":" + kPassword + "@" + server +
             "/sales?authSource=admin&authMechanism=SCRAM-SHA-256&connectTimeoutMS=5000",
         ""},
        {"SCRAM-SHA-1",
         "mongodb://" + kUser + ":" + kPassword + "@" + server +
             "/sales?authSource=admin&authMechanism=SCRAM-SHA-1",
         ""},
        {"an unreachable server first",
         "mongodb://" + kUser + ":" + kPassword + "@127.0.0.1:1," + server +
             "/sales?authSource=admin",
         ""},
        {"wrong password",
         "mongodb://" + kUser + ":" + kWrongPassword + "@" + server + "/sales?authSource=admin",
         AuthFailure("sales")},
        {"user looked for in the data database",
         "mongodb://" + kUser + ":" + kPassword + "@" + server + "/sales",
         "Can not via cmd login database sales. MongoWire: failed to authenticate as \"" + kUser +
             "\""},
    };
    for (const auto& c : cases) {
        if (c.failure.empty()) {
            ASSERT_TRUE(logon.LogonFromParams({"mongo_uri=" + c.uri})) << c.name;
            // authSource changes only where the user is checked. The wire's namespace must stay
            // the data database, "sales".
            EXPECT_EQ(logon.GetConnection().RequireWire().Namespace(), "sales") << c.name;
            // Each successful case writes a row tagged with its name, showing the authenticated
            // connection can write to "sales".
            logon.GetConnection().RequireWire().Insert("rows", BuildBSONDocument({"case", c.name}));
            logon.Disconnect();
        } else {
            EXPECT_EQ(Thrown([&] { logon.LogonFromParams({"mongo_uri=" + c.uri}); }), c.failure)
                << c.name;
            EXPECT_FALSE(logon.IsConnected()) << c.name;
        }
    }
    std::string text = log.Text();
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    EXPECT_EQ(text.find(kWrongPassword), std::string::npos);
}

// listDatabases is an admin command: the catalogue sends it there whatever
// the connection's database, and the connection keeps its database.
TEST(FerretDbDictionary, DatabaseNamesFromAnotherDatabase) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::FerretDb());
    TMongoObjectFactory factory;
    // This FerretDB peer has no user, so the logon runs with an empty user and password and skips
    // authentication.
    ASSERT_TRUE(factory.GetLogon().LogonFromParams(LogonParams(*peer, "quarlen", "", "")));
    // The insert creates the database and collection, so "quarlen" can then appear in the database
    // list.
    factory.GetConnection().RequireWire().Insert("people",
                                                 BuildBSONDocument({"_id", 1, "name", "Ann"}));
    EXPECT_TRUE(Has(factory.GetDictionary().GetDatabaseNames(), "quarlen"));
    EXPECT_EQ(factory.GetConnection().RequireWire().Namespace(), "quarlen");
    // Field names come back in the order they appear in the inserted document.
    EXPECT_EQ(factory.GetDictionary().GetCollectionNames(), (std::vector<std::string>{"people"}));
    EXPECT_EQ(factory.GetDictionary().GetFieldNames("people"),
              (std::vector<std::string>{"_id", "name"}));
}

// A server that answers every legacy request with one { ok: 1 } document: a
// listCollections reply without the "cursor" member that newer servers send.
class OkOnlyServer {
public:
    // Serves exactly one client connection. Every request on it, whatever it asks, gets the same
    // reply.
    OkOnlyServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port stays 0 from the value initialisation, so bind takes any free loopback port.
        // The listen backlog is 1 because only one connection is accepted.
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        // getsockname writes back the port the system chose, which Port() reports to the test.
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting down the listener wakes an accept still waiting if the client never connected, so
    // the join cannot hang on that. Serve returns when accept fails.
    ~OkOnlyServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    int Port() const { return port_; }

private:
    // Returns without serving if accept fails, for example after the destructor has shut the
    // listener down.
    void Serve() {
        int peer = ::accept(listener_, nullptr, nullptr);
        if (peer < 0) return;
        // The reply document is serialized once and sent after every request.
        std::string ok = SaveBSON(*BuildBSONDocument({"ok", 1.0}));
        // Reads one 16-byte message header at a time. The loop ends when the client closes or a
        // header arrives short.
        for (char header[16]; ::recv(peer, header, sizeof header, MSG_WAITALL) == sizeof header;) {
            std::int32_t length, requestID;
            // The message length counts the header, so the body is length minus 16; for example, a
            // length of 58 leaves a 42-byte body. The body is read and discarded.
            std::memcpy(&length, header, 4);
            std::memcpy(&requestID, header + 4, 4);
            std::string body(static_cast<std::size_t>(length) - sizeof header, '\0');
            if (::recv(peer, body.data(), body.size(), MSG_WAITALL) !=
                static_cast<ssize_t>(body.size()))
                break;
            // The reply length is 16 bytes for these four header words plus 20 for the five fields
            // below, hence 36 plus the document. The third word echoes the request's ID so the
            // client can match the reply to its request.
            std::int32_t reply[4] = {static_cast<std::int32_t>(36 + ok.size()), requestID + 1000,
                                     requestID, 1};
            // A count of 1 tells the client exactly one document follows, the serialized { ok: 1
            // }.
            std::int32_t fields[5] = {0, 0, 0, 0,
                                      1};  // flags, cursor ID (two words), starting from, returned
            std::string answer(reinterpret_cast<const char*>(reply), sizeof reply);
            answer.append(reinterpret_cast<const char*>(fields), sizeof fields).append(ok);
            ::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        ::close(peer);
    }

    // Holds the listening socket's descriptor. It starts at -1 until the constructor creates the
    // socket.
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(MongoDictionary, CollectionReplyWithoutCursorGivesNoNames) {
    OkOnlyServer server;
    TMongoObjectFactory factory;
    factory.GetConnection().Host = "127.0.0.1";
    factory.GetConnection().Port = server.Port();
    factory.GetConnection().Database = "quarlen";
    factory.GetConnection().Connect();
    // The reply has no cursor and no database list, so both catalogue calls must give empty
    // results rather than throw.
    EXPECT_TRUE(factory.GetDictionary().GetCollectionNames().empty());
    EXPECT_TRUE(factory.GetDictionary().GetDatabaseNames().empty());
    factory.GetConnection().Disconnect();
}

// --- Catalogue against mongo-java-server ---------------------------------------------

class JavaServerDictionary : public ::testing::TestWithParam<std::string> {};

TEST_P(JavaServerDictionary, DatabasesCollectionsAndFields) {
    // The server version comes from the test parameter: 1.41.0 uses legacy opcodes and 1.47.0 uses
    // OP_MSG, so both wire formats meet the same catalogue checks.
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer(GetParam()));
    test::ScopedConfigHome home;
    std::string file = (home.Dir() / "s.uld").string();
    // The ini section gives DBType, host, port and database but no user, so LogonFromIni connects
    // without authenticating.
    test::WriteFileBytes(file, "[TargetDB]\r\nDBType=Mongo\r\nHost=" + peer->Host() + "\r\nPort=" +
                                   std::to_string(peer->Port()) + "\r\nDatabase=quarlen\r\n");
    TMongoObjectFactory factory;
    ASSERT_TRUE(factory.GetLogon().LogonFromIni(file, "TargetDB"));
    TMongoWire& wire = factory.GetConnection().RequireWire();
    // The bracketed pairs nest city under address. The expected field list names only top-level
    // keys.
    wire.Insert("people", BuildBSONDocument({"_id", 1, "name", "Ann", "age", 41, "address", "[",
                                             "city", "Oslo", "]"}));
    // The second people document adds "other", which is absent from the expected field list: only
    // the first document's fields are expected.
    wire.Insert("people", BuildBSONDocument({"_id", 2, "other", true}));
    wire.Insert("orders", BuildBSONDocument({"_id", 7, "total", 12.5}));

    TMongoDictionary& dictionary = factory.GetDictionary();
    EXPECT_EQ(dictionary.GetDatabaseName(), "quarlen");
    std::vector<std::string> databases = dictionary.GetDatabaseNames();
    EXPECT_TRUE(Has(databases, "quarlen"));
    std::vector<std::string> collections = dictionary.GetCollectionNames();
    std::sort(collections.begin(), collections.end());
    EXPECT_EQ(collections, (std::vector<std::string>{"orders", "people"}));
    EXPECT_EQ(dictionary.GetFieldNames("people"),
              (std::vector<std::string>{"_id", "name", "age", "address"}));
    EXPECT_EQ(dictionary.GetFieldNames("orders"), (std::vector<std::string>{"_id", "total"}));
    // An unknown collection yields an empty list rather than an error.
    EXPECT_TRUE(dictionary.GetFieldNames("missing").empty());

    EXPECT_FALSE(ServerVersionOf(factory.GetConnection().GetBuildInfo()).empty());
    // The count reply comes back as JSON text, which is converted to BSON to read "n" as a number.
    // The result is 2, one for each people document inserted.
    EXPECT_EQ(JsonToBson(factory.GetConnection().RunCommand("{ count: \"people\" }"))
                  ->GetItem("n")
                  .AsInt64(),
              2);
    factory.GetLogon().Disconnect();
    EXPECT_FALSE(factory.GetLogon().IsConnected());
}

// gtest parameter names may hold only letters, digits and underscores, so "1.41.0" becomes
// "v1_41_0".
INSTANTIATE_TEST_SUITE_P(Versions, JavaServerDictionary, ::testing::Values("1.41.0", "1.47.0"),
                         [](const auto& info) {
                             std::string name = "v" + info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// The application object owns the MongoDB factories, hands out the logon
// settings and names the server version once connected.
TEST(MongoApplication, FactoriesLogonOptionAndSystemInfo) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
    test::ScopedConfigHome home;
    // TRARiRezez is the type of the application instance returned here. The Shutdown guard's
    // destructor runs at scope exit, even when an ASSERT returns early, so the singleton is shut
    // down after every run.
    TRARiRezez& app = TQuarlen::GetInstance();
    struct Shutdown {
        ~Shutdown() { TQuarlen::Shutdown(); }
    } shutdown;
    TMongoObjectFactory* factory = app.MongoObjectFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(app.MongoConvertObjectFactory(), nullptr);
    // The convert factory does not hold a connection of its own: it must point at the main
    // factory's connection. Likewise the dest logon option is the main logon's object.
    EXPECT_EQ(app.MongoConvertObjectFactory()->GetConnection(), &factory->GetConnection());
    EXPECT_EQ(app.GetDestLogonOption(), &factory->GetLogon().GetLogonOption());
    // No version line is reported before a logon.
    EXPECT_EQ(app.GetSystemInfo().find("Dest DB Version: "), std::string::npos);

    ASSERT_TRUE(factory->GetLogon().LogonFromParams(LogonParams(*peer, "quarlen", "", "")));
    std::string version = ServerVersionOf(factory->GetConnection().GetBuildInfo());
    EXPECT_FALSE(version.empty());
    std::string info = app.GetSystemInfo();
    EXPECT_NE(info.find("\r\nDest DB Version: " + version), std::string::npos) << info;
    // "Dest DB Version: " is 17 characters, so its last occurrence must start at size minus
    // version length minus 17. This means the version line is the final text of the system info.
    EXPECT_EQ(info.rfind("Dest DB Version: " + version), info.size() - version.size() - 17);
}

}  // namespace
}  // namespace quarlen
