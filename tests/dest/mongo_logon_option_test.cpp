#include "dest/mongo_logon_option.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/run_settings.h"
#include "mongo/mongo_connection.h"
#include "platform/ini_file.h"
#include "platform/user_store.h"
#include "session/batch_file.h"
#include "session/password_cipher.h"
#include "support/scoped_config_home.h"
#include "support/shell_words.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
const std::string kMongoList = "Software\\Corvane\\MongoList";

TMongoLogonOption Option(const std::string& user, const std::string& password,
                         const std::string& host, int port, const std::string& database) {
    TMongoLogonOption option;
    option.Username = user;
    option.Password = password;
    option.Host = host;
    option.Port = port;
    option.Database = database;
    return option;
}

std::string Thrown(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(MongoLogonOption, NamesAndValidation) {
    TMongoLogonOption option;
    EXPECT_EQ(option.GetRegistryKey(), kMongoList);
    EXPECT_EQ(option.GetTypeName(), "Mongo");
    EXPECT_EQ(option.GetLogDescription(), "");
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please enter Host (hostname or ip).");
    option.Host = "h";
    EXPECT_TRUE(option.Validate());
}

TEST(MongoLogonOption, ConnectionNameAndApply) {
    const struct {
        TMongoLogonOption option;
        std::string name;
    } cases[] = {
        {Option("", "", "h", 27017, "d"), "@h:27017:d"},
        {Option("u", "p", "db.example", 1, ""), "u@db.example:1:"},
        {Option("DOM\\u", "p", "::1", 27018, "test"), "DOM\\u@::1:27018:test"},
    };
    for (const auto& c : cases) {
        TMongoConnection connection;
        c.option.ApplyToConnection(connection);
        EXPECT_EQ(connection.Host, c.option.Host);
        EXPECT_EQ(connection.Port, c.option.Port);
        EXPECT_EQ(connection.Database, c.option.Database);
        EXPECT_EQ(connection.Username, c.option.Username);
        EXPECT_EQ(connection.Password, c.option.Password);
        EXPECT_EQ(c.option.GetConnectionName(connection), c.name);
    }
}

TEST(MongoLogonOption, ParamsWithFallbackNames) {
    TMongoLogonOption option;
    option.LoadFromParams({"session=x.uld", "username= scott ", "PASSWORD=tiger", "mongo_host=h1",
                           "Mongo_Port= 27018", "mongo_database=d1", "host=ignored"});
    EXPECT_EQ(option.Username, "scott");
    EXPECT_EQ(option.Password, "tiger");
    EXPECT_EQ(option.Host, "h1");
    EXPECT_EQ(option.Port, 27018);
    EXPECT_EQ(option.Database, "d1");

    option.LoadFromParams({"host=h2", "port=1", "database=d2", "mongo_username=", "username=u2",
                           "mongo_password=  p w  "});
    EXPECT_EQ(option.Host, "h2");
    EXPECT_EQ(option.Port, 1);
    EXPECT_EQ(option.Database, "d2");
    EXPECT_EQ(option.Username, "u2");
    EXPECT_EQ(option.Password, "p w");
}

TEST(MongoLogonOption, PortThatIsNoNumberFails) {
    const std::pair<std::string, std::string> cases[] = {
        {"mongo_host=h", "'' is not a valid integer value"},
        {"mongo_port=27x", "'27x' is not a valid integer value"},
        {"mongo_port=0x10", "'0x10' is not a valid integer value"},
        {"mongo_port=+-1", "'+-1' is not a valid integer value"},
        {"mongo_port=99999999999", "'99999999999' is not a valid integer value"},
    };
    for (const auto& [param, message] : cases) {
        TMongoLogonOption option;
        EXPECT_EQ(Thrown([&] {
                      option.LoadFromParams({param, "mongo_password=secretpw"});
                  }),
                  message);
    }
    TMongoLogonOption option;
    option.LoadFromParams({"mongo_port=+27019"});
    EXPECT_EQ(option.Port, 27019);
}

// The batch size reaches the connection that the writer sends with; a size
// that would never send a row is refused by name.
TEST(MongoLogonOption, BatchSizeParameter) {
    const std::string kNothing = "(nothing thrown)";
    const struct {
        std::string param;
        int size;
        std::string error;
    } cases[] = {
        {"mongo_port=1", 1000, kNothing},
        {"mongo_batch_size=1", 1, kNothing},
        {"MONGO_BATCH_SIZE= 250 ", 250, kNothing},
        {"mongo_batch_size=0", 0,
         "mongo_batch_size must be 1 or more (rows per batch insert), not 0"},
        {"mongo_batch_size=-5", 0,
         "mongo_batch_size must be 1 or more (rows per batch insert), not -5"},
        {"mongo_batch_size=ten", 0, "'ten' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        TMongoLogonOption option;
        std::string error = Thrown([&] { option.LoadFromParams({"mongo_port=1", c.param}); });
        EXPECT_EQ(error, c.error) << c.param;
        if (c.error != kNothing) continue;
        TMongoConnection connection;
        option.ApplyToConnection(connection);
        EXPECT_EQ(connection.BatchSize, c.size) << c.param;
    }
}

TEST(MongoLogonOption, CmdLineParamsReadBackThroughTheShell) {
    TMongoLogonOption option = Option("u", "p", "h", 27017, "d");
    EXPECT_EQ(option.GetCmdLineParams(),
              " mongo_username=\"u\" mongo_password=\"p\" mongo_host=\"h\" mongo_database=\"d\" "
              "mongo_port=\"27017\"");

    for (const auto& written : {option, Option("Ann Lee", "p\"$w`d\\ x", "db host", 1, "d b")}) {
        TMongoLogonOption read;
        read.LoadFromParams(test::ShellWords(written.GetCmdLineParams()));
        EXPECT_EQ(read.Username, written.Username);
        EXPECT_EQ(read.Password, written.Password);
        EXPECT_EQ(read.Host, written.Host);
        EXPECT_EQ(read.Database, written.Database);
        EXPECT_EQ(read.Port, written.Port);
    }
}

// The password of a connection string is never kept in the string: it
// becomes Password, so the batch-file text masks it like any password.
TEST(MongoLogonOption, ConnectionStringParamKeepsItsPasswordApart) {
    const std::string uri = "mongodb://ann:p%40ss%20w@db1:27018,db2/sales?tls=true";
    TMongoLogonOption option;
    option.LoadFromParams({"mongo_uri= " + uri + " "});
    EXPECT_EQ(option.Uri, "mongodb://ann@db1:27018,db2/sales?tls=true");
    EXPECT_EQ(option.Password, "p@ss w");
    EXPECT_EQ(option.Port, 0);
    EXPECT_TRUE(option.Validate());

    std::string params = option.GetCmdLineParams();
    EXPECT_NE(params.find(" mongo_uri=\"mongodb://ann@db1:27018,db2/sales?tls=true\""),
              std::string::npos);
    std::string masked = MaskPassword(params);
    for (const char* secret : {"p@ss", "p%40ss", "ss w", "ss%20w"})
        EXPECT_EQ(masked.find(secret), std::string::npos) << secret << " in " << masked;

    TMongoLogonOption read;
    read.LoadFromParams(test::ShellWords(params));
    EXPECT_EQ(read.Uri, option.Uri);
    EXPECT_EQ(read.Password, "p@ss w");

    TMongoConnection connection;
    read.ApplyToConnection(connection);
    EXPECT_EQ(connection.Uri, option.Uri);
    EXPECT_EQ(connection.Password, "p@ss w");

    // Without a password in the string, mongo_password is the password.
    option.LoadFromParams({"mongo_uri=mongodb://ann@db1", "mongo_password=other"});
    EXPECT_EQ(option.Password, "other");
    EXPECT_EQ(option.Uri, "mongodb://ann@db1");
    option.LoadFromParams({"mongo_host=h", "mongo_port=1"});
    EXPECT_EQ(option.Uri, "");
}

// A password with a raw "?", "@" or ":" is taken out of the string whole:
// neither the string, nor the batch-file text, nor a refusal keeps any of it.
TEST(MongoLogonOption, RawSpecialCharactersInTheStringPasswordNeverStay) {
    struct Case {
        std::string text;
        std::string kept;
        std::string password;
    };
    const Case cases[] = {
        {"mongodb://alice:Secret?Pw7@db.example.com/sales", "mongodb://alice@db.example.com/sales",
         "Secret?Pw7"},
        {"mongodb://alice:27017?Pw7secret@db.example.com/sales",
         "mongodb://alice@db.example.com/sales", "27017?Pw7secret"},
        {"mongodb://alice:Pw7@se:cret@db.example.com/sales?tls=true",
         "mongodb://alice@db.example.com/sales?tls=true", "Pw7@se:cret"},
    };
    for (const Case& c : cases) {
        TMongoLogonOption option;
        option.LoadFromParams({"mongo_uri=" + c.text});
        EXPECT_EQ(option.Uri, c.kept) << c.text;
        EXPECT_EQ(option.Password, c.password) << c.text;
        EXPECT_EQ(option.Database, "sales") << c.text;
        std::string masked = MaskPassword(option.GetCmdLineParams());
        EXPECT_EQ(masked.find("Pw7"), std::string::npos) << masked;
        TMongoConnection connection;
        option.ApplyToConnection(connection);
        EXPECT_EQ(connection.Password, c.password) << c.text;
    }
}

// TLS for a host/port logon: parameters, the batch-file text and the
// connection it sets up.
TEST(MongoLogonOption, TlsParametersForAHostPortLogon) {
    TMongoLogonOption option;
    option.LoadFromParams({"mongo_host=db1", "mongo_port=27017", "mongo_tls=TRUE",
                           "mongo_tls_ca_file= /etc/ssl/our ca.pem "});
    EXPECT_TRUE(option.Tls);
    EXPECT_EQ(option.TlsCAFile, "/etc/ssl/our ca.pem");
    std::string params = option.GetCmdLineParams();
    EXPECT_NE(params.find(" mongo_tls=\"true\" mongo_tls_ca_file=\"/etc/ssl/our ca.pem\""),
              std::string::npos)
        << params;
    TMongoLogonOption read;
    read.LoadFromParams(test::ShellWords(params));
    EXPECT_TRUE(read.Tls);
    EXPECT_EQ(read.TlsCAFile, "/etc/ssl/our ca.pem");

    TMongoConnection connection;
    read.ApplyToConnection(connection);
    EXPECT_TRUE(connection.WireOptions.Tls.Enabled);
    EXPECT_EQ(connection.WireOptions.Tls.CAFile, "/etc/ssl/our ca.pem");
    EXPECT_FALSE(connection.WireOptions.Tls.AllowInvalidCertificates);

    for (const char* off : {"mongo_tls=false", "mongo_tls=0", "mongo_tls="}) {
        read.LoadFromParams({"mongo_host=db1", "mongo_port=1", off});
        EXPECT_FALSE(read.Tls) << off;
        EXPECT_EQ(read.GetCmdLineParams().find("mongo_tls"), std::string::npos) << off;
        read.ApplyToConnection(connection);
        EXPECT_FALSE(connection.WireOptions.Tls.Enabled) << off;
    }
    EXPECT_EQ(Thrown([&] {
                  read.LoadFromParams({"mongo_host=h", "mongo_port=1", "mongo_tls=yes"});
              }),
              "mongo_tls takes true or false, not yes");
}

class MongoLogonOptionStore : public ::testing::Test {
protected:
    test::ScopedConfigHome home_;
};

TEST_F(MongoLogonOptionStore, RememberedConnections) {
    TMongoLogonOption option = Option("ann", "s3cret", "db1", 27018, "sales");
    option.SavePassword = true;
    TMongoConnection connection;
    option.ApplyToConnection(connection);
    std::string name = option.GetConnectionName(connection);
    option.SaveToRegistry(name);
    option.WriteLastName(name, "Dest");
    Option("", "", "db2", 27017, "test").SaveToRegistry("@db2:27017:test");

    TUserStore store = TUserStore::Current();
    std::string key = kMongoList + "\\" + name;
    EXPECT_EQ(store.ReadString(key, "Host"), "db1");
    EXPECT_EQ(store.ReadInteger(key, "Port"), 27018);
    EXPECT_EQ(store.ReadString(key, "Database"), "sales");
    EXPECT_EQ(store.ReadString(key, "Username"), "ann");
    EXPECT_EQ(store.ReadString(key, "Password"), EncryptPassword("s3cret"));
    EXPECT_EQ(store.ReadString(kMongoList, "LastDestServer"), "ann@db1:27018:sales");

    TMongoLogonOption read;
    std::vector<std::string> names;
    read.GetRecentNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"ann@db1:27018:sales", "@db2:27017:test"}));
    EXPECT_EQ(read.ReadLastName("Dest"), name);
    read.LoadFromRegistry(read.ReadLastName("Dest"));
    EXPECT_EQ(read.Host, "db1");
    EXPECT_EQ(read.Port, 27018);
    EXPECT_EQ(read.Database, "sales");
    EXPECT_EQ(read.Username, "ann");
    EXPECT_EQ(read.Password, "s3cret");
    EXPECT_TRUE(read.SavePassword);
}

TEST_F(MongoLogonOptionStore, RememberedConnectionWithoutPortFails) {
    TUserStore::Current().WriteString(kMongoList + "\\x@h:1:d", "Host", "h");
    TMongoLogonOption option;
    EXPECT_EQ(Thrown([&] { option.LoadFromRegistry("x@h:1:d"); }), "Invalid data type for 'Port'");
}

TEST_F(MongoLogonOptionStore, TargetDBSectionRoundTrip) {
    fs::path file = home_.Dir() / "emp.uld";
    TMongoLogonOption option = Option("ann", "pw d", "db1", 27018, "sales");
    option.BatchSize = 250;
    option.SaveToIni(file.string(), "TargetDB");

    TIniFile ini(file);
    EXPECT_EQ(ini.ReadSectionKeys("TargetDB"),
              (std::vector<std::string>{"SavePassword", "PasswordEncrypted", "Password", "DBType",
                                        "Host", "Port", "Database", "Username", "BatchSize"}));
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "Mongo");
    EXPECT_EQ(ini.ReadString("TargetDB", "Port", ""), "27018");
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), EncryptPassword("pw d"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    TMongoLogonOption read;
    read.LoadFromIni(file.string(), "targetdb");
    EXPECT_EQ(read.Host, "db1");
    EXPECT_EQ(read.Port, 27018);
    EXPECT_EQ(read.Database, "sales");
    EXPECT_EQ(read.Username, "ann");
    EXPECT_EQ(read.Password, "pw d");
    EXPECT_EQ(read.BatchSize, 250);
}

TEST_F(MongoLogonOptionStore, ConnectionStringStoredWithoutItsPassword) {
    fs::path file = home_.Dir() / "uri.uld";
    TMongoLogonOption option;
    option.SetUri("mongodb+srv://ann:Sec%2Fret@cluster0.example.com/sales");
    option.SavePassword = true;
    option.SaveToIni(file.string(), "TargetDB");
    option.SaveToRegistry("remembered");

    std::string text = test::ReadFileBytes(file);
    EXPECT_EQ(text.find("Sec"), std::string::npos) << text;
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("TargetDB", "Uri", ""),
              "mongodb+srv://ann@cluster0.example.com/sales");
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), EncryptPassword("Sec/ret"));
    TUserStore store = TUserStore::Current();
    EXPECT_EQ(store.ReadString(kMongoList + "\\remembered", "Uri"),
              "mongodb+srv://ann@cluster0.example.com/sales");
    EXPECT_EQ(store.ReadString(kMongoList + "\\remembered", "Password"),
              EncryptPassword("Sec/ret"));

    for (auto load : {std::function<void(TMongoLogonOption&)>(
                          [&](TMongoLogonOption& o) { o.LoadFromIni(file.string(), "TargetDB"); }),
                      std::function<void(TMongoLogonOption&)>(
                          [](TMongoLogonOption& o) { o.LoadFromRegistry("remembered"); })}) {
        TMongoLogonOption read;
        load(read);
        EXPECT_EQ(read.Uri, "mongodb+srv://ann@cluster0.example.com/sales");
        EXPECT_EQ(read.Password, "Sec/ret");
    }

    // A section written by hand with the password in the string.
    test::WriteFileBytes(file, "[TargetDB]\r\nUri=mongodb://u:hand%21@h/d\r\n");
    TMongoLogonOption read;
    read.LoadFromIni(file.string(), "TargetDB");
    EXPECT_EQ(read.Uri, "mongodb://u@h/d");
    EXPECT_EQ(read.Password, "hand!");
}

// "TLS" and "TLSCAFile" are written only when set, after the other keys;
// the store keeps them for each remembered connection.
TEST_F(MongoLogonOptionStore, TlsKeysInTargetDBAndTheStore) {
    fs::path file = home_.Dir() / "tls.uld";
    TMongoLogonOption option = Option("ann", "pw", "db1", 27017, "sales");
    option.Tls = true;
    option.TlsCAFile = "/etc/ssl/ca.pem";
    option.SaveToIni(file.string(), "TargetDB");
    option.SaveToRegistry("tls");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadSectionKeys("TargetDB"),
              (std::vector<std::string>{"SavePassword", "PasswordEncrypted", "Password", "DBType",
                                        "Host", "Port", "Database", "Username", "BatchSize", "TLS",
                                        "TLSCAFile"}));
    EXPECT_EQ(ini.ReadString("TargetDB", "TLS", ""), "1");

    TMongoLogonOption read;
    read.LoadFromIni(file.string(), "TargetDB");
    EXPECT_TRUE(read.Tls);
    EXPECT_EQ(read.TlsCAFile, "/etc/ssl/ca.pem");
    TMongoLogonOption remembered;
    remembered.LoadFromRegistry("tls");
    EXPECT_TRUE(remembered.Tls);
    EXPECT_EQ(remembered.TlsCAFile, "/etc/ssl/ca.pem");

    // Saved again without TLS, the remembered connection forgets it.
    option.Tls = false;
    option.TlsCAFile.clear();
    option.SaveToRegistry("tls");
    remembered.LoadFromRegistry("tls");
    EXPECT_FALSE(remembered.Tls);
    EXPECT_EQ(remembered.TlsCAFile, "");
}

// A string an older version remembered with its password in it loses the
// password when it is read; the password becomes the option's.
TEST_F(MongoLogonOptionStore, RememberedStringWithItsPasswordIsReadWithoutIt) {
    Option("ann", "", "h", 27017, "d").SaveToRegistry("old");
    TUserStore::Current().WriteString(kMongoList + "\\old", "Uri",
                                      "mongodb://ann:Sec?ret@h/sales");
    TMongoLogonOption read;
    read.LoadFromRegistry("old");
    EXPECT_EQ(read.Uri, "mongodb://ann@h/sales");
    EXPECT_EQ(read.Password, "Sec?ret");
    read.SaveToRegistry("old");
    EXPECT_EQ(TUserStore::Current().ReadString(kMongoList + "\\old", "Uri"),
              "mongodb://ann@h/sales");
}

TEST_F(MongoLogonOptionStore, TargetDBDefaults) {
    fs::path file = home_.Dir() / "bare.uld";
    test::WriteFileBytes(file, "[TargetDB]\r\nUsername=u\r\n");
    TMongoLogonOption option = Option("x", "y", "z", 1, "w");
    option.LoadFromIni(file.string(), "TargetDB");
    EXPECT_EQ(option.Host, "localhost");
    EXPECT_EQ(option.Port, 27017);
    EXPECT_EQ(option.Database, "test");
    EXPECT_EQ(option.Username, "u");
    EXPECT_EQ(option.Password, "");

    EXPECT_EQ(option.BatchSize, 1000);

    option.LoadFromIni(file.string(), "NoSuchSection");
    EXPECT_EQ(option.Username, "");
    EXPECT_EQ(option.Host, "localhost");
}

TEST_F(MongoLogonOptionStore, TargetDBBatchSizeBelowOneIsRefused) {
    fs::path file = home_.Dir() / "zero.uld";
    for (const char* value : {"0", "-1"}) {
        test::WriteFileBytes(file, std::string("[TargetDB]\r\nBatchSize=") + value + "\r\n");
        TMongoLogonOption option;
        EXPECT_EQ(Thrown([&] { option.LoadFromIni(file.string(), "TargetDB"); }),
                  std::string("BatchSize in section \"TargetDB\" must be 1 or more (rows per "
                              "batch insert), not ") +
                      value);
    }
}

// The time limits: unset by default, so that the section of an older
// session is written back as it was; read from the keys, from the
// parameters (which win), and refused by name when not whole seconds.
TEST_F(MongoLogonOptionStore, TimeLimitsAreWrittenOnlyWhenSet) {
    fs::path file = home_.Dir() / "limits.uld";
    TMongoLogonOption option = Option("u", "", "h", 27017, "d");
    option.SaveToIni(file.string(), "TargetDB");
    std::string unset = test::ReadFileBytes(file);
    EXPECT_EQ(unset.find("Timeout"), std::string::npos) << unset;

    option.ConnectTimeout = 10;
    option.SocketTimeout = 0;
    option.SaveToIni(file.string(), "TargetDB");
    TMongoLogonOption read;
    read.LoadFromIni(file.string(), "TargetDB");
    EXPECT_EQ(read.ConnectTimeout, 10);
    EXPECT_EQ(read.SocketTimeout, 0);
    read.LoadTimeoutsFromParams({"mongo_socket_timeout= 45 "});
    EXPECT_EQ(read.ConnectTimeout, 10);
    EXPECT_EQ(read.SocketTimeout, 45);
    EXPECT_NE(read.GetCmdLineParams().find(" mongo_connect_timeout=\"10\" mongo_socket_timeout=\"45\""),
              std::string::npos)
        << read.GetCmdLineParams();
}

struct TimeoutRefusal {
    const char* param;
    const char* message;
};

TEST(MongoLogonOptionParams, TimeLimitsMustBeWholeSecondsUpToADay) {
    const TimeoutRefusal cases[] = {
        {"mongo_socket_timeout=-1",
         "mongo_socket_timeout must be a whole number of seconds from 0 to 86400, not -1"},
        {"mongo_socket_timeout=1.5",
         "mongo_socket_timeout must be a whole number of seconds from 0 to 86400, not 1.5"},
        {"mongo_connect_timeout=86401",
         "mongo_connect_timeout must be a whole number of seconds from 0 to 86400, not 86401"},
        {"mongo_connect_timeout=soon",
         "mongo_connect_timeout must be a whole number of seconds from 0 to 86400, not soon"},
    };
    for (const auto& c : cases) {
        TMongoLogonOption option;
        EXPECT_EQ(Thrown([&] {
                      option.LoadFromParams({"mongo_host=h", "mongo_port=1", c.param});
                  }),
                  c.message)
            << c.param;
    }
}

// What reaches the wire: 30 s to connect unless set; 5 minutes for a reply
// in a command-line run, no limit in the windows; a connection string's own
// limits win.
TEST(MongoLogonOptionParams, TimeLimitsReachTheConnection) {
    struct Case {
        std::vector<std::string> params;
        bool gui;
        int connectMs;
        int socketMs;
    };
    const Case cases[] = {
        {{}, false, 30000, 300000},
        {{}, true, 30000, 0},
        {{"mongo_connect_timeout=5", "mongo_socket_timeout=0"}, false, 5000, 0},
        {{"mongo_socket_timeout=7"}, true, 30000, 7000},
    };
    for (const auto& c : cases) {
        TMongoLogonOption option;
        std::vector<std::string> params = {"mongo_host=h", "mongo_port=1"};
        params.insert(params.end(), c.params.begin(), c.params.end());
        option.LoadFromParams(params);
        bool wasGui = IsGUIMode();
        SetGUIMode(c.gui);
        TMongoConnection connection;
        option.ApplyToConnection(connection);
        SetGUIMode(wasGui);
        EXPECT_EQ(connection.WireOptions.ConnectTimeoutMs, c.connectMs);
        EXPECT_EQ(connection.WireOptions.SocketTimeoutMs, c.socketMs);
    }
}

}  // namespace
}  // namespace quarlen
