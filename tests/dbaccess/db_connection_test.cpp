// Logon through the test OCI library, loaded like any client through
// QUARLEN_OCI_LIB: accounts, connect strings, connect modes, the session
// formats, the client library search and closing.
#include "dbaccess/db_connection.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "dbaccess/db_error.h"
#include "dbaccess/oci_api.h"
#include "dbaccess/db_query.h"
#include "support/fake_oracle.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;

// SCOTT gets one table, so logons with the fixture's default account have a schema to use.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { oracle_.RunSql("SCOTT", "CREATE TABLE EMP (ID NUMBER(10));"); }

    // Opens the statement and returns the first column of the first row as text.
    std::string FirstValue(TDBConnection& connection, const std::string& sql) {
        TDBQuery query(connection);
        query.SetSQL(sql);
        query.Open();
        return query.AsString(0);
    }

    // Checks whether the fake recorded exactly this line among its traced calls.
    bool Traced(const std::string& line) const {
        auto lines = oracle_.TraceLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    test::FakeOracle oracle_;
};

TEST_F(ConnectionTest, WithoutAccountsFileAnyPasswordOfAnExistingSchemaLogsOn) {
    TDBConnection connection;
    // Without an accounts file, the password is not checked, and the lower-case user name reaches
    // the SCOTT schema.
    oracle_.Logon(connection, "scott", "anything");
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(FirstValue(connection,
                         "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual"),
              "SCOTT");
}

TEST_F(ConnectionTest, UnknownUserIsRefused) {
    TDBConnection connection;
    try {
        oracle_.Logon(connection, "NOBODY", "x");
        FAIL() << "logon succeeded";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-01017: invalid username/password; logon denied");
    }
}

TEST_F(ConnectionTest, AccountsFileDecidesAndAWrongPasswordLeavesNothingOpen) {
    // Once accounts are set, only listed names with matching passwords may log on.
    oracle_.SetAccounts({{"SCOTT", "tiger"}, {"HR", "hr"}});
    TDBConnection good;
    oracle_.Logon(good, "SCOTT", "tiger");
    EXPECT_TRUE(good.Connected());
    TDBConnection fresh;
    // The user name "hr" matches the account HR, so names match regardless of case.
    oracle_.Logon(fresh, "hr", "hr");  // listed, no schema file yet: an empty schema
    EXPECT_EQ(FirstValue(fresh, "select count(*) from ALL_TABLES where OWNER = 'HR'"), "0");

    oracle_.ClearTrace();
    TDBConnection bad;
    try {
        // The password differs from "tiger" only in case, and it is refused.
        oracle_.Logon(bad, "SCOTT", "TIGER");
        FAIL() << "a wrong password logged on";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-01017: invalid username/password; logon denied");
        EXPECT_EQ(e.ErrorCode(), 1017);
        EXPECT_EQ(e.Action(), "logging on");
        // what() appends the action in parentheses to the message.
        EXPECT_EQ(std::string(e.what()),
                  "ORA-01017: invalid username/password; logon denied (while logging on)");
    }
    EXPECT_FALSE(bad.Connected());
    // Only attach and detach were traced, with no logon: the server attachment made before the
    // refused logon is released again.
    EXPECT_EQ(oracle_.TraceLines(), (std::vector<std::string>{"attach FAKEDB", "detach"}));
}

TEST_F(ConnectionTest, SessionFormatsAreSetRightAfterLogon) {
    TDBConnection connection;
    oracle_.Logon(connection);
    auto lines = oracle_.TraceLines();
    // The default logon is traced as SCOTT in NORMAL mode.
    auto logon = std::find(lines.begin(), lines.end(), "logon SCOTT NORMAL");
    ASSERT_NE(logon, lines.end());
    // The first statement executed after that logon must be the session format settings, before
    // any caller's SQL.
    auto firstExecute = std::find_if(
        logon, lines.end(), [](const std::string& l) { return l.rfind("execute ", 0) == 0; });
    ASSERT_NE(firstExecute, lines.end());
    EXPECT_EQ(*firstExecute, std::string("execute ") + kSessionFormatsSql);
}

// One connect-string case: the server text, the Direct option, the tunnel port (0 for none) and
// the expected result.
struct TConnectStringCase {
    const char* Server;
    const char* Direct;
    int Port;
    const char* Expected;
};

// Lets gtest print a readable parameter when a case fails.
void PrintTo(const TConnectStringCase& c, std::ostream* out) {
    *out << c.Server << " Direct=" << c.Direct << " Port=" << c.Port;
}

class ConnectStringTest : public ::testing::TestWithParam<TConnectStringCase> {};

TEST_P(ConnectStringTest, IsBuiltFromServerTextAndOptions) {
    TDBConnection connection;
    connection.Server = GetParam().Server;
    connection.SpecificOptions.SetValue("direct", GetParam().Direct);
    connection.Port = GetParam().Port;
    EXPECT_EQ(connection.ConnectString(), GetParam().Expected);
}

// Without Direct, the server text is passed through as it is. With Direct, in either case,
// "host:port:sid" becomes a TCP descriptor. A nonzero Port replaces the port, and an empty port
// becomes 1521.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectStringTest,
    ::testing::Values(TConnectStringCase{"ORCL", "", 0, "ORCL"},
                      TConnectStringCase{"sales.example.com", "False", 0, "sales.example.com"},
                      TConnectStringCase{"dbhost:1521:ORCL", "True", 0,
                                         "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT="
                                         "1521))(CONNECT_DATA=(SID=ORCL)))"},
                      TConnectStringCase{"10.0.0.5:1522:XE", "true", 0,
                                         "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=10.0.0.5)(PORT="
                                         "1522))(CONNECT_DATA=(SID=XE)))"},
                      // The local end of a tunnel replaces the port; host and SID stay.
                      TConnectStringCase{"127.0.0.1:1521:ORCL", "True", 40123,
                                         "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=127.0.0.1)("
                                         "PORT=40123))(CONNECT_DATA=(SID=ORCL)))"},
                      TConnectStringCase{"dbhost::ORCL", "True", 0,
                                         "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT="
                                         "1521))(CONNECT_DATA=(SID=ORCL)))"}));

TEST(ConnectStringRefusal, BadDirectServerTextsNeverReachTheDescriptor) {
    // The refused forms: a missing SID or port field, parentheses, a space in the SID, a port that
    // is not numeric, an empty host and an empty SID.
    for (const char* server : {"dbhost:1521", "dbhost", "db)(host:1521:ORCL", "dbhost:1521:OR CL",
                               "dbhost:15x1:ORCL", ":1521:ORCL", "dbhost:1521:"}) {
        TDBConnection connection;
        connection.Server = server;
        // The option is written "Direct" here and "direct" above, and both forms work.
        connection.SpecificOptions.SetValue("Direct", "True");
        try {
            connection.ConnectString();
            ADD_FAILURE() << server << " was accepted";
        } catch (const EDatabaseError& e) {
            // The error names the rejected server text.
            EXPECT_NE(std::string(e.what()).find(server), std::string::npos) << e.what();
        }
    }
}

TEST_F(ConnectionTest, DirectConnectionHandsTheDescriptorToTheClient) {
    TDBConnection connection;
    connection.Username = "SCOTT";
    connection.Password = "tiger";
    connection.Server = "dbhost:1521:ORCL";
    connection.SpecificOptions.SetValue("Direct", "True");
    connection.Open();
    // With Direct set, the descriptor itself is what the client attaches to.
    EXPECT_TRUE(Traced(
        "attach "
        "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1521))(CONNECT_DATA=(SID=ORCL)))"));
}

TEST_F(ConnectionTest, ConnectModeSelectsTheCredentialsMode) {
    const std::pair<const char*, const char*> cases[] = {
        {"cmSysDBA", "SYSDBA"}, {"cmsysoper", "SYSOPER"}, {"cmNormal", "NORMAL"}, {"", "NORMAL"}};
    for (const auto& [mode, traced] : cases) {
        oracle_.ClearTrace();
        TDBConnection connection;
        connection.SpecificOptions.SetValue("ConnectMode", mode);
        oracle_.Logon(connection);
        EXPECT_TRUE(Traced(std::string("logon SCOTT ") + traced)) << mode;
        // The session reports itself as a DBA only under SYSDBA. Under SYSOPER and NORMAL it does
        // not.
        EXPECT_EQ(FirstValue(connection, "select SYS_CONTEXT('USERENV','ISDBA') from dual"),
                  std::string(traced) == "SYSDBA" ? "TRUE" : "FALSE");
    }
    TDBConnection unknown;
    unknown.SpecificOptions.SetValue("ConnectMode", "cmRoot");
    // An unknown mode raises an error and leaves the connection closed.
    EXPECT_THROW(oracle_.Logon(unknown), EDatabaseError);
    EXPECT_FALSE(unknown.Connected());
}

TEST_F(ConnectionTest, OnlyTheOracleProviderIsOffered) {
    TDBConnection connection;
    connection.ProviderName = "PostgreSQL";
    try {
        oracle_.Logon(connection);
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        // The error names the provider that was refused.
        EXPECT_NE(std::string(e.what()).find("PostgreSQL"), std::string::npos);
    }
}

TEST_F(ConnectionTest, CloseEndsOpenQueriesBeforeLoggingOff) {
    TDBConnection connection;
    oracle_.Logon(connection);
    TDBQuery query(connection);
    query.SetSQL("select * from EMP");
    query.Open();
    oracle_.ClearTrace();
    connection.Close();
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(connection.Connected());
    // Close releases the open statement before logging off and detaching.
    EXPECT_EQ(oracle_.TraceLines(),
              (std::vector<std::string>{"release", "logoff SCOTT", "detach"}));
    // The query cannot reopen, because its connection is closed.
    EXPECT_THROW(query.Open(), EDatabaseError);  // the connection is closed
}

TEST_F(ConnectionTest, UnreachableDataFolderIsTheListenersMessage) {
    // Points the fake at a folder that does not exist, so reaching the server fails.
    test::ScopedEnvironment noFolder("QUARLEN_FAKE_ORACLE_DIR",
                                     (oracle_.Dir() / "missing").string());
    TDBConnection connection;
    try {
        oracle_.Logon(connection);
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        // This failure has its own code and action, distinct from a refused logon.
        EXPECT_EQ(e.ErrorCode(), 12541);
        EXPECT_EQ(e.Action(), "connecting to the server");
    }
}

class ClientLibraryTest : public ::testing::Test {
protected:
    // Opens against the test server and expects a failure. Returns the error text and checks that
    // the connection stayed closed.
    std::string OpenFailure() {
        TDBConnection connection;
        connection.Username = "SCOTT";
        connection.Password = "tiger";
        connection.Server = "FAKEDB";
        try {
            connection.Open();
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(connection.Connected());
            return e.what();
        }
        ADD_FAILURE() << "the connection opened";
        return {};
    }
};

TEST_F(ClientLibraryTest, MissingLibraryNamesEveryPathTriedAndWhatToInstall) {
    // A client found on the loader's path would be loaded, and the failure under test would not
    // happen.
    if (void* installed = dlopen("libclntsh.so", RTLD_LAZY)) {
        dlclose(installed);
        GTEST_SKIP() << "an Oracle client is installed on the loader's search path";
    }
    test::ScopedEnvironment library("QUARLEN_OCI_LIB", std::string("/nonexistent/libclntsh.so"));
    test::ScopedEnvironment home("ORACLE_HOME", std::string("/nonexistent-home"));
    std::string message = OpenFailure();
    // The message lists every path tried, each with the source it came from: the variable,
    // ORACLE_HOME/lib and the loader's path. It ends with advice naming both variables.
    for (const char* part : {"/nonexistent/libclntsh.so (QUARLEN_OCI_LIB): ",
                             "/nonexistent-home/lib/libclntsh.so (ORACLE_HOME): ",
                             "libclntsh.so (the loader's search path): ",
                             "Install Oracle Instant Client", "QUARLEN_OCI_LIB", "ORACLE_HOME"}) {
        EXPECT_NE(message.find(part), std::string::npos) << part << " missing in: " << message;
    }
}

TEST_F(ClientLibraryTest, UnsetVariablesAreSaidToBeUnset) {
    if (void* installed = dlopen("libclntsh.so", RTLD_LAZY)) {
        dlclose(installed);
        GTEST_SKIP() << "an Oracle client is installed on the loader's search path";
    }
    // std::nullopt unsets each variable for this scope.
    test::ScopedEnvironment library("QUARLEN_OCI_LIB", std::nullopt);
    test::ScopedEnvironment home("ORACLE_HOME", std::nullopt);
    std::string message = OpenFailure();
    EXPECT_NE(message.find("QUARLEN_OCI_LIB: not set"), std::string::npos) << message;
    EXPECT_NE(message.find("ORACLE_HOME: not set"), std::string::npos) << message;
}

// A client installed without its development link has only the versioned
// file: found in ORACLE_HOME/lib under each of the names a release uses.
TEST_F(ClientLibraryTest, VersionedLibraryNamesAreTriedAfterThePlainOne) {
    test::FakeOracle oracle;
    oracle.RunSql("SCOTT", "CREATE TABLE EMP (ID NUMBER(10));");
    // Each pass copies the test OCI library under a versioned name only. With QUARLEN_OCI_LIB
    // unset, the search must find it in ORACLE_HOME/lib.
    for (const char* version : {".23.1", ".19.1", ".11.1"}) {
        SCOPED_TRACE(version);
        test::ScratchDir home;
        fs::create_directories(home / "lib");
        const fs::path copy = home / "lib" / (std::string("libclntsh.so") + version);
        fs::copy_file(QUARLEN_FAKE_OCI_LIB, copy);
        test::ScopedEnvironment library("QUARLEN_OCI_LIB", std::nullopt);
        test::ScopedEnvironment oracleHome("ORACLE_HOME", home.Path().string());
        // LibraryPath reports the file that was actually loaded.
        EXPECT_EQ(oci::LoadOciApi()->LibraryPath, copy.string());
        TDBConnection connection;
        oracle.Logon(connection);
        EXPECT_TRUE(connection.Connected());
    }
}

// An environment created with a warning is a usable environment.
TEST_F(ClientLibraryTest, AnEnvironmentCreatedWithAWarningIsUsed) {
    test::FakeOracle oracle;
    oracle.RunSql("SCOTT", "CREATE TABLE EMP (ID NUMBER(10));");
    // This variable makes the fake create its environment with a warning, and the logon must still
    // succeed.
    test::ScopedEnvironment warning("QUARLEN_FAKE_ORACLE_ENV_WARNING", std::string("1"));
    TDBConnection connection;
    oracle.Logon(connection);
    EXPECT_TRUE(connection.Connected());
}

TEST_F(ClientLibraryTest, LibraryWithoutOciFunctionsIsNamedWithTheMissingFunction) {
    Dl_info info{};
    // dladdr finds the file that holds sqlite3_libversion: a library that loads but has no OCI
    // functions.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &info), 0);
    test::ScopedEnvironment library("QUARLEN_OCI_LIB", std::string(info.dli_fname));
    std::string message = OpenFailure();
    EXPECT_NE(message.find(info.dli_fname), std::string::npos) << message;
    // The failure names that file and the OCI function it lacks.
    EXPECT_NE(message.find("has no function OCIEnvNlsCreate"), std::string::npos) << message;
}

}  // namespace
}  // namespace quarlen
