// The Oracle logon against the test OCI library: from parameters and from
// a session file's logon section, the failure messages, the connection
// check, the route through an SSH tunnel, and passwords kept out of logs.
#include "oracle/db_logon.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/application.h"
#include "dbaccess/db_connection.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "platform/ini_file.h"
#include "session/password_cipher.h"
#include "support/error_text.h"
#include "support/fake_oracle.h"
#include "support/fake_tunnel.h"
#include "support/log_catcher.h"
#include "support/scoped_config_home.h"

namespace quarlen {
namespace {

using test::MessageOf;

namespace fs = std::filesystem;

// Shared by several tests: the order matters, because one test swaps out the second entry (index
// 1) for a wrong password while keeping the user and database.
const TParamList kScottParams = {"oracle_username=scott", "oracle_password=tiger",
                                 "oracle_database=FAKEDB"};

// Exact whole-line match, not a substring test, so a trace line must equal the expected text in
// full.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class LogonTest : public ::testing::Test {
protected:
    // Each test starts with one EMP table in the SCOTT schema and two accounts the test library
    // accepts; tests that change the accounts with SetAccounts replace both.
    void SetUp() override {
        oracle_.RunSql("SCOTT", "CREATE TABLE EMP (ID NUMBER(4));");
        oracle_.SetAccounts({{"scott", "tiger"}, {"admin", "manager"}});
    }

    // Writes the option to the "SourceDB" section of session.uld in the scoped config home, so
    // every test's section lands in a fresh directory.
    fs::path WriteSection(const TOracleDBLogonOption& option) {
        fs::path file = home_.Dir().Path() / "session.uld";
        // Only the fields copied here reach the file; any other field of the given option keeps
        // its default value in the written section.
        TOracleDBLogonOption copy;
        copy.Username = option.Username;
        copy.Password = option.Password;
        copy.Protocol = option.Protocol;
        copy.Server = option.Server;
        copy.Port = option.Port;
        copy.Database = option.Database;
        copy.Mode = option.Mode;
        copy.UseSSH = option.UseSSH;
        copy.SaveToIni(file.string(), "SourceDB");
        return file;
    }

    // Start-up registers the classes a logon creates by name.
    struct Registered {
        // Declared before home_, oracle_ and logon_, so the classes are registered before logon_
        // is constructed; moving this member below logon_ would construct TDBLogon with nothing
        // registered.
        Registered() { RegisterOracleClasses(); }
    } registered_;
    test::ScopedConfigHome home_;
    test::FakeOracle oracle_;
    // Built for the "Oracle" kind; it creates its connection and logon option from that kind, as
    // the first test checks.
    TDBLogon logon_{"Oracle"};
};

// A new logon has a connection for the Oracle provider and an Oracle logon option, no SSH
// connection and is not connected.
TEST_F(LogonTest, CreatesTheKindsObjects) {
    EXPECT_EQ(logon_.Kind(), "Oracle");
    EXPECT_EQ(logon_.GetConnection().ProviderName, "Oracle");
    EXPECT_EQ(logon_.GetLogonOption().ClassName(), "TOracleDBLogonOption");
    EXPECT_EQ(logon_.GetSSHConnection(), nullptr);
    EXPECT_FALSE(logon_.IsConnected());
}

TEST_F(LogonTest, FromParams) {
    // The trace shows the database attached by its alias and the user logged on upper-cased in
    // NORMAL mode; the connection name keeps the user as typed.
    EXPECT_TRUE(logon_.LogonFromParams(kScottParams));
    EXPECT_TRUE(logon_.IsConnected());
    EXPECT_EQ(logon_.GetConnectionName(), "scott@FAKEDB");
    std::vector<std::string> trace = oracle_.TraceLines();
    EXPECT_TRUE(Contains(trace, "attach FAKEDB"));
    EXPECT_TRUE(Contains(trace, "logon SCOTT NORMAL"));
    logon_.Disconnect();
    EXPECT_FALSE(logon_.IsConnected());
    // Disconnect logs the session off in the test library, not just locally.
    EXPECT_TRUE(Contains(oracle_.TraceLines(), "logoff SCOTT"));
}

TEST_F(LogonTest, FromParamsWithAHostPortSidTextConnectsDirectlyAsSysdba) {
    // A database text of the form host:port:sid is expanded into a full TCP descriptor and the
    // connection is marked Direct; the mode parameter reaches the logon as SYSDBA.
    EXPECT_TRUE(logon_.LogonFromParams({"oracle_username=admin", "oracle_password=manager",
                                        "oracle_database=dbhost:1522:ORCL", "oracle_mode=SYSDBA"}));
    EXPECT_EQ(logon_.GetConnection().SpecificOptions.Value("Direct"), "True");
    std::vector<std::string> trace = oracle_.TraceLines();
    EXPECT_TRUE(Contains(
        trace,
        "attach "
        "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1522))(CONNECT_DATA=(SID=ORCL)))"))
        << ::testing::PrintToString(trace);
    EXPECT_TRUE(Contains(trace, "logon ADMIN SYSDBA"));
    EXPECT_EQ(logon_.GetConnectionName(), "admin@dbhost:1522:ORCL");
}

TEST_F(LogonTest, WrongPasswordGivesOneClearMessageAndLeavesNothingOpen) {
    TParamList params = kScottParams;
    // Keeps user and database of kScottParams and swaps only the password.
    params[1] = "oracle_password=wrong";
    // The message prefix names the route ("via cmd" for parameters, "via ini" below) and the
    // database, then carries the server's error text.
    EXPECT_EQ(MessageOf([&] { logon_.LogonFromParams(params); }),
              "Can not via cmd login database FAKEDB. ORA-01017: invalid username/password; logon "
              "denied (while logging on)");
    EXPECT_FALSE(logon_.IsConnected());

    TOracleDBLogonOption option;
    option.Username = "scott";
    option.Password = "wrong";
    option.Database = "FAKEDB";
    fs::path file = WriteSection(option);
    // Same failure from a session file section: only "cmd" becomes "ini" in the message.
    EXPECT_EQ(MessageOf([&] { logon_.LogonFromIni(file.string(), "SourceDB"); }),
              "Can not via ini login database FAKEDB. ORA-01017: invalid username/password; logon "
              "denied (while logging on)");
    EXPECT_FALSE(logon_.IsConnected());
}

TEST_F(LogonTest, FromIniSection) {
    TOracleDBLogonOption option;
    option.Username = "scott";
    option.Password = "tiger";
    option.Database = "FAKEDB";
    option.Mode = "Normal";
    fs::path file = WriteSection(option);
    EXPECT_TRUE(logon_.LogonFromIni(file.string(), "SourceDB"));
    EXPECT_TRUE(Contains(oracle_.TraceLines(), "logon SCOTT NORMAL"));
    // After an ini logon the option holds the password it read back from the section.
    EXPECT_EQ(logon_.GetLogonOption().Password, "tiger");
}

TEST_F(LogonTest, FromAMissingSectionFailsWithTheIniPrefix) {
    fs::path file = home_.Dir().Path() / "empty.uld";
    // The file exists and has a section, but not "SourceDB", so the logon has nothing to read.
    TIniFile(file).WriteString("Convert", "ConvertType", "x");
    std::string message = MessageOf([&] { logon_.LogonFromIni(file.string(), "SourceDB"); });
    // rfind with position 0 tests only for the prefix; the rest of the message is left open.
    EXPECT_EQ(message.rfind("Can not via ini login database ", 0), 0u) << message;
    EXPECT_FALSE(logon_.IsConnected());
}

TEST_F(LogonTest, CheckConnectionRunsTheTestQueryAndReopens) {
    std::vector<std::string> shown;
    logon_.OnShowMessage = [&](const std::string& message) { shown.push_back(message); };
    ASSERT_TRUE(logon_.LogonFromParams(kScottParams));
    // Clearing the trace leaves only what the check itself runs.
    oracle_.ClearTrace();
    EXPECT_TRUE(logon_.CheckConnection());
    EXPECT_TRUE(Contains(oracle_.TraceLines(), "execute select sysdate from dual"));

    logon_.Disconnect();
    // After Disconnect the check reopens with the option of the last logon and succeeds silently:
    // nothing reaches OnShowMessage.
    EXPECT_TRUE(logon_.CheckConnection());
    EXPECT_TRUE(logon_.IsConnected());
    EXPECT_TRUE(shown.empty());

    // The account goes away: the reopen fails, is shown, and the answer is false.
    logon_.Disconnect();
    oracle_.SetAccounts({{"other", "x"}});
    EXPECT_FALSE(logon_.CheckConnection());
    // The failed reopen is shown once through OnShowMessage and carries the server's ORA-01017
    // error.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("ORA-01017"), std::string::npos) << shown[0];
}

TEST_F(LogonTest, CheckConnectionWithoutAHandlerLogsTheFailure) {
    // With no OnShowMessage handler and no logon at all, the failed check writes exactly one line
    // at Error level.
    test::LogCatcher log(TLogLevel::Error);
    EXPECT_FALSE(logon_.CheckConnection());
    ASSERT_EQ(log.Lines().size(), 1u);
}

// --- Through an SSH tunnel -----------------------------------------------------------------

class TunnelLogonTest : public LogonTest {
protected:
    // Each tunnel test gets its own logon, created after the base SetUp has registered the
    // classes.
    void SetUp() override {
        LogonTest::SetUp();
        tunnelLogon_ = std::make_unique<TDBLogon>("Oracle");
    }
    // The logon is destroyed before the fake tunnel member, so it can still close a tunnel it
    // holds.
    void TearDown() override { tunnelLogon_.reset(); }

    // Writes a section for scott to server dbhost, port 1522, with UseSSH set, differing only in
    // protocol and database text.
    fs::path TunnelSection(const std::string& protocol, const std::string& database) {
        TOracleDBLogonOption option;
        option.Username = "scott";
        option.Password = "tiger";
        option.Protocol = protocol;
        option.Server = "dbhost";
        option.Port = "1522";
        option.Database = database;
        option.UseSSH = true;
        return WriteSection(option);
    }

    test::ScopedFakeTunnel fakeTunnel_;
    // Initialised after fakeTunnel_, which is declared first; swapping these two declarations
    // would bind the reference to an object not yet constructed.
    test::TunnelLog& tunnel_ = fakeTunnel_.Log();
    std::unique_ptr<TDBLogon> tunnelLogon_;
};

TEST_F(TunnelLogonTest, ConnectionGoesToTheTunnelsLocalEndWithTheSameSid) {
    fs::path file = TunnelSection(kTcpIpConnect, "ORCL");
    ASSERT_TRUE(tunnelLogon_->LogonFromIni(file.string(), "SourceDB"));
    EXPECT_EQ(tunnel_.Calls, std::vector<std::string>{"connect dbhost:1522"});
    EXPECT_TRUE(Contains(oracle_.TraceLines(),
                         "attach (DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=127.0.0.1)(PORT=4219))"
                         "(CONNECT_DATA=(SID=ORCL)))"))
        << ::testing::PrintToString(oracle_.TraceLines());

    // The check reopens along the same route; a logon without SSH closes the tunnel.
    tunnelLogon_->GetConnection().Close();
    // Reopening goes through the tunnel again, so the last tunnel call is a second connect to
    // dbhost:1522.
    EXPECT_TRUE(tunnelLogon_->CheckConnection());
    EXPECT_EQ(tunnel_.Calls.back(), "connect dbhost:1522");
    // A later logon from parameters without SSH leaves the tunnel inactive.
    EXPECT_TRUE(tunnelLogon_->LogonFromParams(kScottParams));
    EXPECT_FALSE(tunnel_.Active);
    tunnelLogon_->Disconnect();
}

TEST_F(TunnelLogonTest, TunnelFailureIsNamed) {
    tunnel_.FailWith = "Authentication failed";
    fs::path file = TunnelSection(kTcpIpConnect, "ORCL");
    // The tunnel's own error text follows "At SSH connect:", and the database is named as
    // server:port:sid.
    EXPECT_EQ(
        MessageOf([&] { tunnelLogon_->LogonFromIni(file.string(), "SourceDB"); }),
        "Can not via ini login database dbhost:1522:ORCL. At SSH connect: Authentication failed");
    EXPECT_FALSE(tunnelLogon_->IsConnected());
}

TEST_F(TunnelLogonTest, AliasCannotGoThroughATunnel) {
    // With the alias protocol there is no host and port to forward, so the logon fails before any
    // tunnel call.
    fs::path file = TunnelSection(kOciConnect, "FAKEDB");
    std::string message = MessageOf([&] { tunnelLogon_->LogonFromIni(file.string(), "SourceDB"); });
    EXPECT_EQ(
        message.rfind(
            "Can not via ini login database FAKEDB. At SSH connect: An SSH tunnel needs a TCP/IP",
            0),
        0u)
        << message;
    EXPECT_TRUE(tunnel_.Calls.empty());
}

TEST_F(TunnelLogonTest, FailedConnectionClosesTheTunnelItOpened) {
    // Only scott's password changes, so the tunnel opens but the database logon is refused.
    oracle_.SetAccounts({{"scott", "other"}});
    fs::path file = TunnelSection(kTcpIpConnect, "ORCL");
    std::string message = MessageOf([&] { tunnelLogon_->LogonFromIni(file.string(), "SourceDB"); });
    EXPECT_NE(message.find("ORA-01017"), std::string::npos) << message;
    // The tunnel opened for this logon is disconnected again after the failure.
    EXPECT_EQ(tunnel_.Calls, (std::vector<std::string>{"connect dbhost:1522", "disconnect"}));
}

// Uses the plain logon_ fixture without ScopedFakeTunnel, so SSH is refused by name; no port is
// set, and the description shows 1521.
TEST_F(LogonTest, WithoutTunnelSupportSshIsRefused) {
    TOracleDBLogonOption option;
    option.Username = "scott";
    option.Password = "tiger";
    option.Protocol = kTcpIpConnect;
    option.Server = "dbhost";
    option.Database = "ORCL";
    option.UseSSH = true;
    fs::path file = WriteSection(option);
    EXPECT_EQ(MessageOf([&] { logon_.LogonFromIni(file.string(), "SourceDB"); }),
              "Can not via ini login database dbhost:1521:ORCL. At SSH connect: SSH tunnels are "
              "not available in this "
              "program.");
}

// --- Passwords never reach a log ---------------------------------------------------------------

TEST_F(LogonTest, PasswordsNeverLogged) {
    // A distinctive password, so any leak shows up as a substring in the log or message.
    const std::string secret = "Tiger-Secret-7";
    oracle_.SetAccounts({{"scott", secret}});
    // Debug level catches every log line written during the logons, checks and disconnect.
    test::LogCatcher log(TLogLevel::Debug);
    TParamList params = {"oracle_username=scott", "oracle_password=" + secret,
                         "oracle_database=FAKEDB"};
    ASSERT_TRUE(logon_.LogonFromParams(params));
    logon_.CheckConnection();
    logon_.Disconnect();
    // The wrong password starts with the secret, so leaking it in the failure would also be caught
    // by find(secret).
    params[1] = "oracle_password=" + secret + "x";
    std::string message = MessageOf([&] { logon_.LogonFromParams(params); });
    logon_.CheckConnection();
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(message.find(secret), std::string::npos) << message;
    // The option's log description must not carry the password either.
    EXPECT_EQ(logon_.GetLogonOption().GetLogDescription().find(secret), std::string::npos);
}

// --- The application's source factory ---------------------------------------------------------

TEST_F(LogonTest, ApplicationOwnsTheOracleFactory) {
    // The destructor calls Shutdown even when an ASSERT below returns early, so the application
    // instance does not outlive this test.
    struct Shutdown {
        ~Shutdown() { TQuarlen::Shutdown(); }
    } shutdown;
    TRARiRezez& app = TQuarlen::GetInstance();
    TDBObjectFactory* factory = app.DBObjectFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetDBType(), "Oracle");
    // The application's source logon option is the very object owned by its factory's logon,
    // compared by address.
    EXPECT_EQ(app.GetSourceLogonOption(), &factory->GetLogon().GetLogonOption());
    // Before any logon the system info has no source database version line.
    EXPECT_EQ(app.GetSystemInfo().find("Source DB Version: "), std::string::npos);

    // The version line is read from PRODUCT_COMPONENT_VERSION, so the test creates it with one
    // row.
    oracle_.RunSql(
        "SCOTT",
        "CREATE TABLE PRODUCT_COMPONENT_VERSION (PRODUCT VARCHAR2(80), VERSION VARCHAR2(20));"
        "INSERT INTO PRODUCT_COMPONENT_VERSION VALUES ('Oracle Database 12c', '12.2.0.1.0');");
    ASSERT_TRUE(factory->GetLogon().LogonFromParams(kScottParams));
    // After logon the line follows a CRLF and joins PRODUCT and VERSION with one space.
    EXPECT_NE(app.GetSystemInfo().find("\r\nSource DB Version: Oracle Database 12c 12.2.0.1.0"),
              std::string::npos)
        << app.GetSystemInfo();
}

}  // namespace
}  // namespace quarlen
