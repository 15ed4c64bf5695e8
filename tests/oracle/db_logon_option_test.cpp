// The Oracle logon settings: database texts, what they put on a connection,
// the command line, and their round trips through the per-user store and
// the logon section of session files.
#include "oracle/db_logon_option.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "dbaccess/db_connection.h"
#include "oracle/ssh_tunnel.h"
#include "platform/ini_file.h"
#include "platform/user_store.h"
#include "session/password_cipher.h"
#include "support/scoped_config_home.h"
#include "support/shell_words.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;

// These are complete TCP/IP settings. Tests start from them so that a field which should be
// cleared but keeps "dbhost" or "1522" shows up.
void FillTcp(TOracleDBLogonOption& option) {
    option.Username = "scott";
    option.Password = "tiger";
    option.Protocol = kTcpIpConnect;
    option.Server = "dbhost";
    option.Port = "1522";
    option.Database = "ORCL";
    option.Mode = "SYSDBA";
    option.UseUnicode = "True";
}

// Compares every setting a save-and-load round trip must keep. PasswordEncrypted is not compared,
// because a load may set it.
void ExpectSameSettings(const TOracleDBLogonOption& a, const TOracleDBLogonOption& b) {
    EXPECT_EQ(a.Username, b.Username);
    EXPECT_EQ(a.Password, b.Password);
    EXPECT_EQ(a.SavePassword, b.SavePassword);
    EXPECT_EQ(a.Protocol, b.Protocol);
    EXPECT_EQ(a.Server, b.Server);
    EXPECT_EQ(a.Port, b.Port);
    EXPECT_EQ(a.Database, b.Database);
    EXPECT_EQ(a.Mode, b.Mode);
    EXPECT_EQ(a.UseUnicode, b.UseUnicode);
    EXPECT_EQ(a.UseSSH, b.UseSSH);
}

// --- Database texts -------------------------------------------------------------

TEST(OracleLogonOption, DatabaseTextFollowsTheProtocol) {
    // Under TCP/IP the text is host:port:sid, and under OCI it is the database alone.
    TOracleDBLogonOption option;
    FillTcp(option);
    EXPECT_EQ(option.GetDatabaseText(), "dbhost:1522:ORCL");
    option.Protocol = kOciConnect;
    EXPECT_EQ(option.GetDatabaseText(), "ORCL");
}

// Each case starts from the TCP/IP settings, so a server or port that is not reset stays visible.
// Text without a colon means OCI with server and port cleared. Two parts give TCP/IP with an empty
// database, a fourth part is dropped, and empty text gives OCI with everything empty.
TEST(OracleLogonOption, ParseDatabaseText) {
    struct Case {
        const char* text;
        const char* protocol;
        const char* server;
        const char* port;
        const char* database;
    };
    const Case cases[] = {
        {"ORCL", kOciConnect, "", "", "ORCL"},
        {"dbhost:1521:ORCL", kTcpIpConnect, "dbhost", "1521", "ORCL"},
        {"dbhost:1521", kTcpIpConnect, "dbhost", "1521", ""},
        {"dbhost:1521:ORCL:extra", kTcpIpConnect, "dbhost", "1521", "ORCL"},
        {"", kOciConnect, "", "", ""},
    };
    for (const Case& c : cases) {
        TOracleDBLogonOption option;
        FillTcp(option);
        option.ParseDatabaseText(c.text);
        EXPECT_EQ(option.Protocol, c.protocol) << c.text;
        EXPECT_EQ(option.Server, c.server) << c.text;
        EXPECT_EQ(option.Port, c.port) << c.text;
        EXPECT_EQ(option.Database, c.database) << c.text;
    }
}

// --- Settings on the connection ----------------------------------------------------

TEST(OracleLogonOption, ApplyToConnection) {
    // The mode is matched ignoring case, and anything unknown ("dba", "") gives cmNormal.
    // CharLength is "1" only for "True" or "true", so "1" counts as false, while UseUnicode is
    // copied as given. Direct is "True" whenever Server holds a host:port:sid text.
    struct Case {
        const char* protocol;
        const char* database;
        const char* mode;
        const char* unicode;
        const char* server;
        const char* direct;
        const char* connectMode;
        const char* charLength;
    };
    const Case cases[] = {
        {kTcpIpConnect, "ORCL", "SYSDBA", "True", "dbhost:1522:ORCL", "True", "cmSysDBA", "1"},
        {kOciConnect, "ORCL", "sysoper", "true", "ORCL", "False", "cmSysOper", "1"},
        {kOciConnect, "ORCL", "Normal", "False", "ORCL", "False", "cmNormal", "0"},
        {kOciConnect, "ORCL", "dba", "1", "ORCL", "False", "cmNormal", "0"},
        // A whole host:port:sid text (command line) connects directly whatever the protocol says.
        {kOciConnect, "other:1521:XE", "", "False", "other:1521:XE", "True", "cmNormal", "0"},
        {kTcpIpConnect, "other:1521:XE", "", "False", "other:1521:XE", "True", "cmNormal", "0"},
    };
    for (const Case& c : cases) {
        TOracleDBLogonOption option;
        FillTcp(option);
        option.Protocol = c.protocol;
        option.Database = c.database;
        option.Mode = c.mode;
        option.UseUnicode = c.unicode;
        TDBConnection connection;
        // A port left by an earlier use must be reset to 0 by the apply.
        connection.Port = 4217;  // left by an earlier tunnel
        option.ApplyToConnection(connection);
        SCOPED_TRACE(std::string(c.protocol) + " " + c.database + " " + c.mode);
        EXPECT_EQ(connection.Username, "scott");
        EXPECT_EQ(connection.Password, "tiger");
        EXPECT_EQ(connection.Server, c.server);
        EXPECT_EQ(connection.Port, 0);
        EXPECT_EQ(connection.SpecificOptions.Value("Direct"), c.direct);
        EXPECT_EQ(connection.SpecificOptions.Value("ConnectMode"), c.connectMode);
        EXPECT_EQ(connection.SpecificOptions.Value("CharLength"), c.charLength);
        EXPECT_EQ(connection.SpecificOptions.Value("UseUnicode"), c.unicode);
    }
}

// Applying OCI after TCP/IP must also reset Direct to "False". Otherwise the same connection would
// keep the direct switch and treat the alias as a host route.
TEST(OracleLogonOption, ConnectionUsedDirectlyThenThroughAnAliasLosesTheDirectSwitch) {
    TDBConnection connection;
    TOracleDBLogonOption option;
    FillTcp(option);
    option.ApplyToConnection(connection);
    ASSERT_EQ(connection.SpecificOptions.Value("Direct"), "True");
    option.Protocol = kOciConnect;
    option.ApplyToConnection(connection);
    EXPECT_EQ(connection.Server, "ORCL");
    EXPECT_EQ(connection.SpecificOptions.Value("Direct"), "False");
    EXPECT_EQ(connection.ConnectString(), "ORCL");
}

// Loading splits the host:port:sid server text back into its parts, and the connect mode comes
// back in lower case.
TEST(OracleLogonOption, LoadFromConnectionReadsWhatApplyWrote) {
    TDBConnection connection;
    TOracleDBLogonOption option;
    FillTcp(option);
    option.ApplyToConnection(connection);
    TOracleDBLogonOption loaded;
    loaded.LoadFromConnection(connection);
    EXPECT_EQ(loaded.Username, "scott");
    EXPECT_EQ(loaded.Password, "tiger");
    EXPECT_EQ(loaded.Protocol, kTcpIpConnect);
    EXPECT_EQ(loaded.Server, "dbhost");
    EXPECT_EQ(loaded.Port, "1522");
    EXPECT_EQ(loaded.Database, "ORCL");
    EXPECT_EQ(loaded.Mode, "sysdba");
    EXPECT_EQ(loaded.UseUnicode, "True");

    connection.SpecificOptions.SetValue("ConnectMode", "cmSysOper");
    loaded.LoadFromConnection(connection);
    EXPECT_EQ(loaded.Mode, "sysoper");
    // An empty connect mode reads as "normal".
    connection.SpecificOptions.SetValue("ConnectMode", "");
    loaded.LoadFromConnection(connection);
    EXPECT_EQ(loaded.Mode, "normal");
}

// A user adds a "user@" prefix, and a nonzero port and non-empty database are appended with
// colons. For example, ("u", "h", 1, "db") gives "u@h:1:db", and all-empty fields give an empty
// name. The option's method and the free DBConnectionName must agree.
TEST(OracleLogonOption, ConnectionName) {
    struct Case {
        const char* user;
        const char* server;
        int port;
        const char* database;
        const char* name;
    };
    const Case cases[] = {
        {"user1", "dbhost:1521:ORCL", 0, "", "user1@dbhost:1521:ORCL"},
        {"user1", "ORCL", 0, "", "user1@ORCL"},
        {"", "ORCL", 0, "", "ORCL"},
        {"", "127.0.0.1", 4217, "", "127.0.0.1:4217"},
        {"u", "h", 1, "db", "u@h:1:db"},
        {"", "", 0, "", ""},
    };
    for (const Case& c : cases) {
        TDBConnection connection;
        connection.Username = c.user;
        connection.Server = c.server;
        connection.Port = c.port;
        connection.Database = c.database;
        EXPECT_EQ(TOracleDBLogonOption().GetConnectionName(connection), c.name);
        EXPECT_EQ(DBConnectionName(connection), c.name);
    }
}

// --- Validation ----------------------------------------------------------------------

TEST(OracleLogonOption, ValidateAsksForTheFirstMissingSetting) {
    // Validate reports username, then password, then database, stopping at the first one missing.
    // Server and port are cleared to show that they are not needed once a database is given.
    TOracleDBLogonOption option;
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please enter Username.");
    option.Username = "scott";
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please enter Password.");
    option.Password = "tiger";
    EXPECT_FALSE(option.Validate());
    EXPECT_NE(option.ErrorMessage.find("Database"), std::string::npos) << option.ErrorMessage;
    option.Database = "ORCL";
    option.Server.clear();
    option.Port.clear();
    EXPECT_TRUE(option.Validate());
}

// --- Command line --------------------------------------------------------------------

TEST(OracleLogonOption, LoadFromParams) {
    struct Case {
        TParamList params;
        const char* user;
        const char* password;
        const char* database;
        const char* mode;
        const char* unicode;
    };
    // The oracle_ names are matched ignoring case, trimmed, and have their mode and unicode
    // lowered. An empty oracle_password falls back to password=p2. A parameter that is absent
    // resets its field to empty or "False" instead of keeping the filled values.
    const Case cases[] = {
        {{"oracle_username= scott ", "oracle_password=tiger", "oracle_database=ORCL",
          "oracle_mode=SYSDBA", "oracle_unicode=TRUE"},
         "scott",
         "tiger",
         "ORCL",
         "sysdba",
         "true"},
        // The plain names are the fallback, taken as given.
        {{"username=hr", "password=pw", "database=dbhost:1521:XE", "mode=SYSOPER", "unicode=TRUE"},
         "hr",
         "pw",
         "dbhost:1521:XE",
         "SYSOPER",
         "TRUE"},
        {{"ORACLE_USERNAME=a", "username=b", "oracle_password=", "password=p2"},
         "a",
         "p2",
         "",
         "",
         "False"},
        {{"session=x.uld"}, "", "", "", "", "False"},
    };
    for (const Case& c : cases) {
        TOracleDBLogonOption option;
        FillTcp(option);
        option.LoadFromParams(c.params);
        EXPECT_EQ(option.Username, c.user);
        EXPECT_EQ(option.Password, c.password);
        EXPECT_EQ(option.Database, c.database);
        EXPECT_EQ(option.Mode, c.mode);
        EXPECT_EQ(option.UseUnicode, c.unicode);
        // Server and port of the earlier TCP/IP settings must not leak into the route.
        EXPECT_EQ(option.GetDatabaseText(), c.database);
    }
}

// The output starts with a space and double-quotes every value. A password with a quote, a dollar
// sign, backticks and a backslash must still split into exactly five shell words and read back
// unchanged.
TEST(OracleLogonOption, CmdLineParamsAreReadBackByTheShellAndLoadFromParams) {
    TOracleDBLogonOption option;
    FillTcp(option);
    EXPECT_EQ(
        option.GetCmdLineParams(),
        " oracle_username=\"scott\" oracle_password=\"tiger\" oracle_database=\"dbhost:1522:ORCL\""
        " oracle_mode=\"SYSDBA\" oracle_unicode=\"True\"");
    option.Password = "p\"a$s `x` \\";
    TParamList words = test::ShellWords(option.GetCmdLineParams());
    ASSERT_EQ(words.size(), 5u);
    TOracleDBLogonOption loaded;
    loaded.LoadFromParams(words);
    EXPECT_EQ(loaded.Username, "scott");
    EXPECT_EQ(loaded.Password, option.Password);
    EXPECT_EQ(loaded.Mode, "sysdba");
    EXPECT_EQ(loaded.UseUnicode, "true");
    // The settings read from the command line must give the same server and connect string as the
    // ones typed in the form.
    TDBConnection fromParams, fromForm;
    loaded.ApplyToConnection(fromParams);
    option.ApplyToConnection(fromForm);
    EXPECT_EQ(fromParams.Server, fromForm.Server);
    EXPECT_EQ(fromParams.ConnectString(), fromForm.ConnectString());
    EXPECT_EQ(fromParams.SpecificOptions.Value("ConnectMode"), "cmSysDBA");
}

// UseSSH is written as 0 or -1 and UseUnicode as its text, and the password never appears.
TEST(OracleLogonOption, LogDescriptionNeverHoldsThePassword) {
    TOracleDBLogonOption option;
    FillTcp(option);
    option.Password = "Secret-42";
    EXPECT_EQ(option.GetLogDescription(), "DBType: Oracle, UseSSH: 0, UseUnicode: True");
    option.UseSSH = true;
    option.UseUnicode = "False";
    EXPECT_EQ(option.GetLogDescription(), "DBType: Oracle, UseSSH: -1, UseUnicode: False");
}

// --- Per-user store ------------------------------------------------------------------

class OracleLogonStoreTest : public ::testing::Test {
protected:
    // Gives each store test its own per-user store, so entries from one test never reach another.
    test::ScopedConfigHome home_;
};

// Entries live under the OracleList key followed by the connection name. The password is stored as
// EncryptPassword gives it, and the flags as 1 or 0. Loading restores every setting and marks the
// password as enciphered.
TEST_F(OracleLogonStoreTest, RegistryRoundTrip) {
    TOracleDBLogonOption option;
    FillTcp(option);
    EXPECT_EQ(option.GetRegistryKey(), "Software\\Corvane\\OracleList");
    option.SavePassword = true;
    option.SaveToRegistry("scott@dbhost:1522:ORCL");

    TUserStore store = TUserStore::Current();
    std::string key = "Software\\Corvane\\OracleList\\scott@dbhost:1522:ORCL";
    EXPECT_EQ(store.ReadString(key, "Password"), EncryptPassword("tiger"));
    EXPECT_EQ(store.ReadInteger(key, "UseUnicode"), 1);
    EXPECT_EQ(store.ReadInteger(key, "UseSSH"), 0);
    EXPECT_EQ(store.ReadString(key, "Mode"), "SYSDBA");

    TOracleDBLogonOption loaded;
    loaded.LoadFromRegistry("scott@dbhost:1522:ORCL");
    ExpectSameSettings(loaded, option);
    EXPECT_TRUE(loaded.PasswordEncrypted);
}

// Without SavePassword, the password reads back empty, and the store file, if one was created at
// all, must not contain it.
TEST_F(OracleLogonStoreTest, PasswordNotSavedStaysOutOfTheStore) {
    TOracleDBLogonOption option;
    FillTcp(option);
    option.SavePassword = false;
    option.SaveToRegistry("scott@ORCL");
    TOracleDBLogonOption loaded;
    loaded.LoadFromRegistry("scott@ORCL");
    EXPECT_EQ(loaded.Password, "");
    EXPECT_EQ(loaded.Username, "scott");
    std::string stored = fs::exists(TUserStore::Current().FileName())
                             ? test::ReadFileBytes(TUserStore::Current().FileName())
                             : std::string();
    EXPECT_EQ(stored.find("tiger"), std::string::npos);
}

// An entry holding only a username overwrites the filled settings: the flags read false,
// UseUnicode reads "False" and the server reads empty.
TEST_F(OracleLogonStoreTest, MissingValuesReadAsFalseAndEmpty) {
    TUserStore::Current().WriteString("Software\\Corvane\\OracleList\\old", "Username", "u");
    TOracleDBLogonOption loaded;
    FillTcp(loaded);
    loaded.LoadFromRegistry("old");
    EXPECT_EQ(loaded.Username, "u");
    EXPECT_EQ(loaded.UseUnicode, "False");
    EXPECT_FALSE(loaded.UseSSH);
    EXPECT_FALSE(loaded.SavePassword);
    EXPECT_EQ(loaded.Server, "");
}

// A backslash in the name would split the key into levels, so it is stored as "//" and mapped back
// when names are listed or the last name is read.
TEST_F(OracleLogonStoreTest, NameWithBackslashIsOfferedBack) {
    TOracleDBLogonOption option;
    FillTcp(option);
    option.SaveToRegistry("scott@host\\inst");
    option.WriteLastName("scott@host\\inst");
    EXPECT_TRUE(TUserStore::Current().KeyExists("Software\\Corvane\\OracleList\\scott@host//inst"));
    std::vector<std::string> names;
    option.GetRecentNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"scott@host\\inst"});
    EXPECT_EQ(option.ReadLastName(), "scott@host\\inst");
    TOracleDBLogonOption loaded;
    loaded.LoadFromRegistry(names.front());
    EXPECT_EQ(loaded.Server, "dbhost");
}

// --- Logon section of a session file ---------------------------------------------------

TEST_F(OracleLogonStoreTest, IniRoundTripWritesTheEncipheredPasswordAnyway) {
    // The session file stores an enciphered password and sets PasswordEncrypted to 1 even without
    // SavePassword. The file must stay closed to group and others. Loading returns the same
    // settings, SavePassword included.
    fs::path file = home_.Dir().Path() / "run.uld";
    TOracleDBLogonOption option;
    FillTcp(option);
    option.SavePassword = false;
    option.SaveToIni(file.string(), "SourceDB");

    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("SourceDB", "DBType", ""), "Oracle");
    EXPECT_EQ(ini.ReadString("SourceDB", "PasswordEncrypted", ""), "1");
    EXPECT_EQ(ini.ReadString("SourceDB", "Password", ""), EncryptPassword("tiger"));
    EXPECT_EQ(ini.ReadString("SourceDB", "UseUnicode", ""), "1");
    EXPECT_EQ(ini.ReadString("SourceDB", "Server", ""), "dbhost");
    EXPECT_EQ(test::ReadFileBytes(file).find("tiger"), std::string::npos);
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);

    TOracleDBLogonOption loaded;
    loaded.LoadFromIni(file.string(), "SourceDB");
    ExpectSameSettings(loaded, option);
}

// Keys missing from the section reset the filled settings, except that the port defaults to 1521.
TEST_F(OracleLogonStoreTest, IniDefaults) {
    fs::path file = home_.Dir().Path() / "bare.uld";
    TIniFile(file).WriteString("SourceDB", "Database", "ORCL");
    TOracleDBLogonOption loaded;
    FillTcp(loaded);
    loaded.LoadFromIni(file.string(), "SourceDB");
    EXPECT_EQ(loaded.Database, "ORCL");
    EXPECT_EQ(loaded.Port, "1521");
    EXPECT_EQ(loaded.Server, "");
    EXPECT_EQ(loaded.Username, "");
    EXPECT_EQ(loaded.Password, "");
    EXPECT_EQ(loaded.Mode, "");
    EXPECT_EQ(loaded.UseUnicode, "False");
    EXPECT_FALSE(loaded.UseSSH);
}

// --- SSH settings ride along only when the logon uses SSH --------------------------------

struct SshCalls {
    // Collects the calls of every recording option made by one provider, in call order.
    std::vector<std::string> Lines;
};

// Records each call with its key, or with the file's bare name and section, so the expected lines
// do not depend on the temporary directory.
class RecordingSshOption : public ISSHTunnelOption {
public:
    explicit RecordingSshOption(SshCalls& calls) : calls_(calls) {}
    void LoadFromRegistry(const std::string& key) override {
        calls_.Lines.push_back("load registry " + key);
    }
    void SaveToRegistry(const std::string& key) const override {
        calls_.Lines.push_back("save registry " + key);
    }
    void LoadFromIni(const std::string& file, const std::string& section) override {
        calls_.Lines.push_back("load ini " + fs::path(file).filename().string() + " " + section);
    }
    void SaveToIni(const std::string& file, const std::string& section) const override {
        calls_.Lines.push_back("save ini " + fs::path(file).filename().string() + " " + section);
    }
    void LoadFromTunnel(const ISSHTunnel&) override { calls_.Lines.push_back("from tunnel"); }
    void ApplyToTunnel(ISSHTunnel&) const override { calls_.Lines.push_back("to tunnel"); }

private:
    SshCalls& calls_;
};

class SshOptionTest : public OracleLogonStoreTest {
protected:
    // Installs a provider whose option factory returns recording options. TearDown restores an
    // empty provider so that later tests see no SSH option, as HasNoSshSettings expects.
    void SetUp() override {
        SetSSHTunnelProvider(
            {nullptr, [this] { return std::make_unique<RecordingSshOption>(calls_); }});
    }
    void TearDown() override { SetSSHTunnelProvider({}); }

    SshCalls calls_;
};

// Nothing is recorded while UseSSH is false, whether saving or loading. Once it is set, each save
// and load passes the full registry key or the file and section to the SSH option. Loading the
// stored entry also restores UseSSH.
TEST_F(SshOptionTest, SshValuesAreStoredAndReadOnlyWithUseSsh) {
    fs::path file = home_.Dir().Path() / "ssh.uld";
    TOracleDBLogonOption option;
    FillTcp(option);
    ASSERT_NE(option.SSHOption, nullptr);
    option.SaveToRegistry("plain");
    option.SaveToIni(file.string(), "SourceDB");
    TOracleDBLogonOption().LoadFromRegistry("plain");
    TOracleDBLogonOption().LoadFromIni(file.string(), "SourceDB");
    EXPECT_TRUE(calls_.Lines.empty());

    option.UseSSH = true;
    option.SaveToRegistry("tunnelled");
    option.SaveToIni(file.string(), "SourceDB");
    TOracleDBLogonOption loaded;
    loaded.LoadFromRegistry("tunnelled");
    EXPECT_TRUE(loaded.UseSSH);
    loaded.LoadFromIni(file.string(), "SourceDB");
    EXPECT_EQ(calls_.Lines,
              (std::vector<std::string>{"save registry Software\\Corvane\\OracleList\\tunnelled",
                                        "save ini ssh.uld SourceDB",
                                        "load registry Software\\Corvane\\OracleList\\tunnelled",
                                        "load ini ssh.uld SourceDB"}));
}

// With no provider installed, the option is built without SSH settings.
TEST(OracleLogonOptionWithoutSsh, HasNoSshSettings) {
    EXPECT_EQ(TOracleDBLogonOption().SSHOption, nullptr);
}

}  // namespace
}  // namespace quarlen
