// The SSH tunnel against Debian's sshd started for each test on a loopback
// port: forwarding to a local echo service, logons by password and by key,
// the accepted server keys, the choice of the local port, a lost server,
// and an Oracle logon through the tunnel (seen through the test OCI
// library's trace, since that library does not speak TCP).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "dbaccess/db_connection.h"
#include "oracle/db_logon.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "oracle/ssh_connection.h"
#include "oracle/ssh_connection_option.h"
#include "oracle/ssh_server_key.h"
#include "support/error_text.h"
#include "support/fake_oracle.h"
#include "support/scoped_config_home.h"
#include "support/ssh_peer.h"

namespace quarlen {
namespace {

using test::MessageOf;

namespace fs = std::filesystem;

// Deterministic payload: each char is the low byte of one Mersenne Twister draw, so the same seed
// always gives the same bytes and a failing case can be rerun exactly.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// One forwarded connection: what the echo service sends back.
std::string Echoed(int localPort, const std::string& bytes) {
    // A local connect that fails yields the marker "(refused)" instead of failing the test here,
    // so callers comparing with the sent bytes just see a mismatch.
    int fd = test::ConnectLoopback(localPort);
    if (fd < 0) return "(refused)";
    std::string back = test::RoundTrip(fd, bytes);
    ::close(fd);
    return back;
}

std::string FileText(const fs::path& file) {
    std::error_code ec;
    // The error_code overload keeps fs::exists from throwing, and a missing file reads as "", so
    // "no known-hosts file" and "empty file" are checked alike.
    return fs::exists(file, ec) ? test::ReadFileBytes(file) : "";
}

// A run of ports on 127.0.0.1 held busy, found among ports that were free.
bool HoldFreeRun(test::PortBlocker& blocker, int count, int* first) {
    // Each try starts from a port the system just reported free; Hold can still fail when a later
    // port of the run is taken, so up to twenty starts are tried before giving up.
    for (int attempt = 0; attempt < 20; ++attempt) {
        *first = test::FreeLoopbackPort();
        // Keeps the run inside the port range: with count 2 a start of 65532 gives 65535 and
        // passes, while 65533 gives 65536 and another start is tried.
        if (*first + count + 1 <= 65535 && blocker.Hold(*first, count)) return true;
    }
    return false;
}

// Members are built in declaration order and destroyed in reverse, so the tunnel goes down before
// the echo service, the SSH server and the config home.
class TunnelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP only leaves SetUp; the test body is then not run, and Problem() gives the
        // reason the server could not start.
        if (!server_.Problem().empty()) GTEST_SKIP() << "No SSH peer: " << server_.Problem();
        tunnel_.Host = "127.0.0.1";
        tunnel_.Port = server_.Port();
        tunnel_.UserName = server_.User();
        // Key logon is the default; tests that need a password switch AuthenticationKind and set
        // Password themselves.
        UseKey(server_.ClientKey());
        // Away from the default range, which other test processes may use.
        tunnel_.SetLocalPort(test::FreeLoopbackPort());
    }
    // Resets the confirm callback some tests install, so a lambda holding references to a finished
    // test's locals is never called by a later connect.
    void TearDown() override { SetSSHServerKeyConfirm({}); }

    void UseKey(const fs::path& keyFile) {
        tunnel_.AuthenticationKind = "PublicKey";
        tunnel_.PrivateKeyFile = keyFile.string();
        tunnel_.Password.clear();
    }
    void TrustServer(const std::string& line) const {
        // Appends, so several trust lines can be added; the temporary stream is flushed and closed
        // at the end of this statement, before any Connect reads the file.
        std::ofstream(SSHKnownHostsFile(), std::ios::app) << line << '\n';
    }
    // Trusts the real host key this server presents.
    void TrustServer() const { TrustServer(server_.KnownHostsLine()); }

    test::ScopedConfigHome home_;
    test::SshServer server_;
    test::EchoServer echo_;
    TSSHConnection tunnel_;
};

TEST_F(TunnelTest, ForwardsBytesBothWaysOnSeveralConnectionsAtOnce) {
    TrustServer();
    // The destination is named as the SSH server sees it, here the echo service on the same
    // loopback.
    tunnel_.Connect("127.0.0.1", echo_.Port());
    ASSERT_TRUE(tunnel_.IsActive());

    // More than an SSH channel window each, so that flow control takes part.
    std::vector<std::string> sent, received(3);
    // Sizes 400000, 400001 and 400002 with seeds 0, 1 and 2: distinct lengths and contents, so
    // bytes crossed between connections would show.
    for (unsigned i = 0; i < 3; ++i) sent.push_back(RandomBytes(400000 + i, i));
    std::vector<std::thread> clients;
    for (size_t i = 0; i < 3; ++i)
        clients.emplace_back([&, i] { received[i] = Echoed(tunnel_.LocalPort(), sent[i]); });
    for (auto& client : clients) client.join();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(received[i] == sent[i])
            << "connection " << i << " got " << received[i].size() << " bytes";
    // A new connection after the parallel ones shows the local listener still accepts.
    EXPECT_EQ(Echoed(tunnel_.LocalPort(), "after"), "after");
    EXPECT_EQ(tunnel_.LastForwardError(), "");
}

TEST_F(TunnelTest, DisconnectEndsForwardedConnectionsAndFreesThePort) {
    TrustServer();
    tunnel_.Connect("127.0.0.1", echo_.Port());
    int fd = test::ConnectLoopback(tunnel_.LocalPort());
    ASSERT_GE(fd, 0);
    char buffer[16];
    ASSERT_EQ(::send(fd, "ping", 4, 0), 4);
    // The echoed reply proves the channel is open before Disconnect is called.
    ASSERT_EQ(::recv(fd, buffer, sizeof buffer, 0), 4);

    tunnel_.Disconnect();
    EXPECT_FALSE(tunnel_.IsActive());
    // recv returning 0 is an orderly close; a blocked or positive result would mean the forwarded
    // connection outlived the tunnel.
    EXPECT_EQ(::recv(fd, buffer, sizeof buffer, 0), 0) << "the forwarded connection stays open";
    ::close(fd);
    // -1 from the connect means nothing listens on the local port any more.
    EXPECT_EQ(test::ConnectLoopback(tunnel_.LocalPort()), -1);

    // Connecting again serves again; so does a connect over an open tunnel.
    tunnel_.Connect("127.0.0.1", echo_.Port());
    // A second Connect while the tunnel is active must neither throw nor leave it unusable.
    tunnel_.Connect("127.0.0.1", echo_.Port());
    EXPECT_EQ(Echoed(tunnel_.LocalPort(), "again"), "again");
}

TEST_F(TunnelTest, PasswordLogon) {
    // The server may refuse password logons for this account; PasswordProblem says why.
    if (!server_.PasswordLogin()) GTEST_SKIP() << server_.PasswordProblem();
    TrustServer();
    tunnel_.AuthenticationKind = "Password";
    tunnel_.Password = test::SshServer::Password();
    tunnel_.Connect("127.0.0.1", echo_.Port());
    EXPECT_EQ(Echoed(tunnel_.LocalPort(), "by password"), "by password");
}

TEST_F(TunnelTest, RefusedLogonsSayWhatWasRefused) {
    TrustServer();
    std::string server = "127.0.0.1:" + std::to_string(server_.Port());
    // Messages quote the user name but not the server address.
    std::string user = "\"" + server_.User() + "\"";
    struct Case {
        std::string kind, keyFile, password, message;
    } cases[] = {
        {"Password", "", "wrong",
         "The SSH server " + server + " refused the password of user " + user + "."},
        {"PublicKey", server_.UnknownKey().string(), "",
         "The SSH server " + server + " refused the key \"" + server_.UnknownKey().string() +
             "\" of user " + user + "."},
        {"PublicKey", (home_.Dir() / "missing").string(), "",
         "Can not read the SSH private key file \"" + (home_.Dir() / "missing").string() +
             "\": it is missing, not a private key, or its passphrase is wrong."},
    };
    // Every case sets kind, key file and password, so nothing from the case before carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        tunnel_.AuthenticationKind = c.kind;
        tunnel_.PrivateKeyFile = c.keyFile;
        tunnel_.Password = c.password;
        // The text of what Connect raises is compared whole.
        EXPECT_EQ(MessageOf([&] { tunnel_.Connect("127.0.0.1", echo_.Port()); }), c.message);
        EXPECT_FALSE(tunnel_.IsActive());
    }
}

TEST_F(TunnelTest, UnreachableServerIsNamed) {
    // A port just reported free has no listener, standing in for a server that is not there.
    tunnel_.Port = test::FreeLoopbackPort();
    std::string message = MessageOf([&] { tunnel_.Connect("127.0.0.1", echo_.Port()); });
    // rfind with position 0 is a starts-with check; the system's reason after ": " differs between
    // hosts and is not compared.
    EXPECT_EQ(
        message.rfind(
            "Can not connect to SSH server 127.0.0.1:" + std::to_string(tunnel_.Port) + ": ", 0),
        0u)
        << message;
}

TEST_F(TunnelTest, UnknownServerKeyIsRefusedWhenNoOneCanBeAsked) {
    // No confirm callback is set, so the unknown key cannot be put to anyone.
    std::string message = MessageOf([&] { tunnel_.Connect("127.0.0.1", echo_.Port()); });
    // A server on a port other than 22 is named in brackets, the way known_hosts lines name it.
    std::string name = "[127.0.0.1]:" + std::to_string(server_.Port());
    EXPECT_EQ(message, "The authenticity of SSH server " + name +
                           " can not be verified: its key (" + server_.HostKeyFingerprint() +
                           ") is not among the accepted keys in \"" + SSHKnownHostsFile().string() +
                           "\", and a command-line run cannot ask. Add the server's key to that "
                           "file (ssh-keyscan -p " +
                           std::to_string(server_.Port()) + " 127.0.0.1 >> \"" +
                           SSHKnownHostsFile().string() +
                           "\") or accept it in a logon from the program's window.");
    EXPECT_FALSE(tunnel_.IsActive());
    // Refusing the key writes nothing to the accepted keys.
    EXPECT_EQ(FileText(SSHKnownHostsFile()), "");
}

TEST_F(TunnelTest, UnknownServerKeyIsAskedAboutOnceAndRemembered) {
    std::vector<std::string> questions;
    bool answer = false;
    // The callback records each question and returns answer, which is captured by reference, so
    // setting answer later changes the next reply.
    SetSSHServerKeyConfirm([&](const std::string& question) {
        questions.push_back(question);
        return answer;
    });
    std::string name = "[127.0.0.1]:" + std::to_string(server_.Port());
    EXPECT_EQ(MessageOf([&] { tunnel_.Connect("127.0.0.1", echo_.Port()); }),
              "The key of SSH server " + name + " (" + server_.HostKeyFingerprint() +
                  ") was not accepted.");
    ASSERT_EQ(questions.size(), 1u);
    // The question is the one SSHServerKeyQuestion builds for this fingerprint.
    EXPECT_EQ(questions[0], SSHServerKeyQuestion(server_.HostKeyFingerprint(), 256));
    EXPECT_EQ(FileText(SSHKnownHostsFile()), "");

    answer = true;
    tunnel_.Connect("127.0.0.1", echo_.Port());
    // Asked a second time, because the key refused before was not remembered.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(Echoed(tunnel_.LocalPort(), "accepted"), "accepted");
    // Accepting appended the server's known-hosts line to the file.
    EXPECT_NE(FileText(SSHKnownHostsFile()).find(server_.KnownHostsLine()), std::string::npos)
        << FileText(SSHKnownHostsFile());

    // The next connect, even from the command line, asks nothing.
    tunnel_.Disconnect();
    SetSSHServerKeyConfirm({});
    tunnel_.Connect("127.0.0.1", echo_.Port());
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_TRUE(tunnel_.IsActive());
}

// A known key that differs must fail without the callback being consulted.
TEST_F(TunnelTest, ChangedServerKeyIsRefusedWithoutAsking) {
    std::string otherKey = test::ReadFileBytes(server_.UnknownKey().string() + ".pub");
    // Takes the middle word of a "type base64 comment" public key line, the text between its first
    // and last blank.
    std::string otherBase64 =
        otherKey.substr(otherKey.find(' ') + 1, otherKey.rfind(' ') - otherKey.find(' ') - 1);
    // Records a different key under this server's name, so the key the server presents no longer
    // matches.
    TrustServer("[127.0.0.1]:" + std::to_string(server_.Port()) + " ssh-ed25519 " + otherBase64);
    int asked = 0;
    // The callback would accept and counts its calls; asked stays 0 only if it is never called.
    SetSSHServerKeyConfirm([&](const std::string&) { return ++asked > 0; });
    std::string message = MessageOf([&] { tunnel_.Connect("127.0.0.1", echo_.Port()); });
    EXPECT_NE(message.find("(" + server_.HostKeyFingerprint() +
                           ") differs from the key accepted earlier"),
              std::string::npos)
        << message;
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(tunnel_.IsActive());
}

TEST_F(TunnelTest, DefaultFirstLocalPortIs4217AndABusyPortIsSkipped) {
    TrustServer();
    // A tunnel with no SetLocalPort starts from kFirstSSHLocalPort.
    TSSHConnection tunnel;
    EXPECT_EQ(tunnel.LocalPort(), kFirstSSHLocalPort);
    test::PortBlocker blocker;
    // The result of Hold is not needed: either this test or another holder keeps the port busy.
    blocker.Hold(kFirstSSHLocalPort, 1);  // when this fails, someone else keeps it busy
    tunnel.Host = tunnel_.Host;
    tunnel.Port = tunnel_.Port;
    tunnel.UserName = tunnel_.UserName;
    tunnel.AuthenticationKind = tunnel_.AuthenticationKind;
    tunnel.PrivateKeyFile = tunnel_.PrivateKeyFile;
    tunnel.Connect("127.0.0.1", echo_.Port());
    // The tunnel moved past the busy port but stayed inside its run of candidate ports.
    EXPECT_GT(tunnel.LocalPort(), kFirstSSHLocalPort);
    EXPECT_LT(tunnel.LocalPort(), kFirstSSHLocalPort + kSSHLocalPortCount);
    EXPECT_EQ(Echoed(tunnel.LocalPort(), "next"), "next");
}

TEST_F(TunnelTest, BusyPortsMoveTheLocalPortWhichStaysForTheNextConnect) {
    TrustServer();
    int first = 0;
    // Held on the heap so the ports can be released in the middle of the test with reset.
    auto blocker = std::make_unique<test::PortBlocker>();
    // first and first + 1 are now busy.
    ASSERT_TRUE(HoldFreeRun(*blocker, 2, &first));
    tunnel_.SetLocalPort(first);
    tunnel_.Connect("127.0.0.1", echo_.Port());
    // first + 2 is the first free port of the run.
    EXPECT_EQ(tunnel_.LocalPort(), first + 2);
    EXPECT_EQ(Echoed(first + 2, "third"), "third");

    tunnel_.Disconnect();
    blocker.reset();
    tunnel_.Connect("127.0.0.1", echo_.Port());
    // With the ports free again, the tunnel keeps first + 2 rather than going back to first.
    EXPECT_EQ(tunnel_.LocalPort(), first + 2);
}

TEST_F(TunnelTest, TwentyBusyPortsFailTheConnect) {
    TrustServer();
    int first = 0;
    test::PortBlocker blocker;
    // Every port the tunnel may try from first onward is busy.
    ASSERT_TRUE(HoldFreeRun(blocker, kSSHLocalPortCount, &first));
    tunnel_.SetLocalPort(first);
    EXPECT_EQ(MessageOf([&] { tunnel_.Connect("127.0.0.1", echo_.Port()); }),
              "Can not use SSH tunneling: bing listen port error.");
    EXPECT_FALSE(tunnel_.IsActive());
    // A connect that found no port leaves the start port as it was.
    EXPECT_EQ(tunnel_.LocalPort(), first);
}

TEST_F(TunnelTest, RefusedDestinationClosesTheLocalConnectionAndSaysWhy) {
    TrustServer();
    // Nothing listens there; the tunnel itself comes up, and only the forwarded channel fails.
    int nothing = test::FreeLoopbackPort();
    tunnel_.Connect("127.0.0.1", nothing);
    // The local connection is accepted and then closed without data, so the echo is empty.
    EXPECT_EQ(Echoed(tunnel_.LocalPort(), "lost"), "");
    std::string error = tunnel_.LastForwardError();
    EXPECT_EQ(error.rfind("Can not forward to 127.0.0.1:" + std::to_string(nothing) +
                              " through the SSH server: ",
                          0),
              0u)
        << error;
    // A refused destination ends that one connection, not the tunnel.
    EXPECT_TRUE(tunnel_.IsActive());
}

TEST_F(TunnelTest, LostServerEndsTheForwarding) {
    TrustServer();
    tunnel_.Connect("127.0.0.1", echo_.Port());
    int fd = test::ConnectLoopback(tunnel_.LocalPort());
    ASSERT_GE(fd, 0);
    // Ends the SSH sessions from the server side.
    server_.DropSessions();
    // The loss is noticed in the background, so IsActive is polled every 20 ms for up to 10 s.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tunnel_.IsActive() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(tunnel_.IsActive());
    EXPECT_EQ(tunnel_.LastForwardError().rfind("The SSH connection was lost", 0), 0u)
        << tunnel_.LastForwardError();
    char buffer[4];
    // The open local connection is closed when the tunnel notices the loss.
    EXPECT_EQ(::recv(fd, buffer, sizeof buffer, 0), 0);
    ::close(fd);
    EXPECT_EQ(test::ConnectLoopback(tunnel_.LocalPort()), -1);
}

// An Oracle logon from a session file's logon section through the tunnel:
// the tunnel reaches the host and port of the database settings from the
// SSH server, and the client is given 127.0.0.1, the local port and the SID.
class OracleTunnelTest : public TunnelTest {
protected:
    void SetUp() override {
        TunnelTest::SetUp();
        // When the base SetUp skipped, nothing else here may run, since the server settings would
        // be missing.
        if (IsSkipped()) return;
        // Registration comes before the TDBLogon is made.
        RegisterOracleClasses();
        RegisterSSHTunnel();
        logon_ = std::make_unique<TDBLogon>("Oracle");
        oracle_.RunSql("SCOTT", "CREATE TABLE EMP (ID NUMBER(4));");
        oracle_.SetAccounts({{"scott", "tiger"}});
        TrustServer();
    }
    void TearDown() override {
        // The logon and its tunnel are dropped before the tunnel provider is reset.
        logon_.reset();
        SetSSHTunnelProvider({});
        TunnelTest::TearDown();
    }

    // Writes a logon section naming the database host and port, with SSH to this server by
    // password, and returns the file it is in.
    fs::path Section(const std::string& sshPassword) {
        TOracleDBLogonOption option;
        option.Username = "scott";
        option.Password = "tiger";
        option.Protocol = kTcpIpConnect;
        option.Server = "127.0.0.1";
        option.Port = std::to_string(echo_.Port());  // stands in for the database listener
        option.Database = "ORCL";
        option.UseSSH = true;
        // The cast relies on SSHOption holding a TSSHConnectionOption.
        auto& ssh = static_cast<TSSHConnectionOption&>(*option.SSHOption);
        ssh.SSHHost = "127.0.0.1";
        ssh.SSHPort = server_.Port();
        ssh.SSHUserName = server_.User();
        ssh.SSHPassword = sshPassword;
        fs::path file = home_.Dir() / "emp.uld";
        option.SaveToIni(file.string(), "SourceDB");
        return file;
    }

    // The tunnel the logon made; its settings can still be changed before LogonFromIni runs.
    TSSHConnection& Tunnel() { return static_cast<TSSHConnection&>(*logon_->GetSSHConnection()); }

    test::FakeOracle oracle_;
    std::unique_ptr<TDBLogon> logon_;
};

TEST_F(OracleTunnelTest, ConnectionGoesThroughTheTunnelToTheSameSid) {
    fs::path file = Section(test::SshServer::Password());
    // Kept away from the default local port range, as in the base fixture.
    Tunnel().SetLocalPort(test::FreeLoopbackPort());
    if (!server_.PasswordLogin()) {
        // The session file can only name a password; the key is set on the tunnel instead.
        Tunnel().AuthenticationKind = "PublicKey";
        Tunnel().PrivateKeyFile = server_.ClientKey().string();
    }
    ASSERT_TRUE(logon_->LogonFromIni(file.string(), "SourceDB"));
    int localPort = Tunnel().LocalPort();
    std::vector<std::string> trace = oracle_.TraceLines();
    // The client must be given loopback, the tunnel's local port and the SID, not the database
    // host and port from the section.
    std::string attach = "attach (DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=127.0.0.1)(PORT=" +
                         std::to_string(localPort) + "))(CONNECT_DATA=(SID=ORCL)))";
    EXPECT_NE(std::find(trace.begin(), trace.end(), attach), trace.end())
        << ::testing::PrintToString(trace);
    EXPECT_EQ(Echoed(localPort, "to the listener"), "to the listener");

    logon_->Disconnect();
    EXPECT_FALSE(Tunnel().IsActive());
    // Disconnecting the logon also closed the tunnel and its local port.
    EXPECT_EQ(test::ConnectLoopback(localPort), -1);
}

TEST_F(OracleTunnelTest, RefusedSSHLogonFailsBeforeTheDatabaseIsTried) {
    fs::path file = Section("wrong");
    // The SSH refusal is wrapped in the logon's message, which names the database as
    // host:port:SID.
    EXPECT_EQ(
        MessageOf([&] { logon_->LogonFromIni(file.string(), "SourceDB"); }),
        "Can not via ini login database 127.0.0.1:" + std::to_string(echo_.Port()) +
            ":ORCL. At SSH connect: The SSH server 127.0.0.1:" + std::to_string(server_.Port()) +
            " refused the password of user \"" + server_.User() + "\".");
    EXPECT_FALSE(logon_->IsConnected());
    EXPECT_FALSE(Tunnel().IsActive());
    // An empty trace means no OCI call was made, so the database was never tried.
    EXPECT_TRUE(oracle_.TraceLines().empty()) << ::testing::PrintToString(oracle_.TraceLines());
}

}  // namespace
}  // namespace quarlen
