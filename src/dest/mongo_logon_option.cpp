/*
 * Reads, stores and hands on the MongoDB logon settings: host, port, database, user, batch size,
 * connection string, TLS and time limits. They come from the per-user store, from session files
 * through one shared field table, or from command-line parameters. ApplyToConnection copies them
 * onto a connection and turns unset time limits into defaults. Every path that sets the connection
 * string goes through SetUri, which moves any password into Password and may replace Database. For
 * that reason the registry and parameter loaders call SetUri only after Database and Password are
 * set.
 */
#include "dest/mongo_logon_option.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "base/run_settings.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_uri.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "platform/user_store.h"

namespace quarlen {

namespace {

const char* kDefaultHost = "localhost";
const int kDefaultPort = 27017;
const char* kDefaultDatabase = "test";
const int kDefaultBatchSize = 1000;

// Decimal digits with an optional sign, within 32 bits; anything else fails
// with the number conversion error.
int TextToInt(const std::string& text) {
    std::string_view digits = text;
    // from_chars takes no leading '+', so one is dropped. It is kept when a '-' follows, so "+-5"
    // still fails rather than reading as -5.
    if (!digits.empty() && digits.front() == '+' && !(digits.size() > 1 && digits[1] == '-'))
        digits.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Empty text, values beyond int range and trailing characters all fail here. Without the end
    // check, "12a" would read as 12.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw std::runtime_error("'" + text + "' is not a valid integer value");
    return value;
}

// The batch size a text gives, the default for an empty one; a batch size
// below 1 would never send a row.
int BatchSizeOf(const std::string& text, const std::string& name) {
    // An empty text means a blank or absent value. For example, "" gives 1000, while "0" or "-3"
    // throws an error naming the key.
    if (text.empty()) return kDefaultBatchSize;
    int size = TextToInt(text);
    if (size < 1)
        throw std::runtime_error(name + " must be 1 or more (rows per batch insert), not " + text);
    return size;
}

bool TlsParam(const TParamList& params) {
    // Trimmed and compared in lower case: only "", "false", "0", "true" and "1" are taken, so
    // "YES" throws.
    std::string text = LowerAscii(Trim(ParamValue(params, "mongo_tls")));
    if (text.empty() || text == "false" || text == "0") return false;
    if (text == "true" || text == "1") return true;
    throw std::runtime_error("mongo_tls takes true or false, not " + text);
}
// An unattended run ends rather than waiting for ever on a silent server;
// in the windows the user is there to press Stop.
constexpr int kCommandLineSocketTimeoutMs = 5 * 60 * 1000;

// "TLS", "TLSCAFile" and the time limits are written only when set, so that
// older files stay as they were; the connection string goes through SetUri,
// which takes its password out.
const TOptionFields<TMongoLogonOption>& MongoLogonFields() {
    using T = TMongoLogonOption;
    // Built once on first use and shared by every load and save. The braced entries show the
    // shape: key name, reader from the ini key, writer that returns the text, and an equality
    // test.
    static const TOptionFields<T> fields{
        WrittenOnlyField<T>("DBType", [](const T& option) { return option.GetTypeName(); }),
        TextField("Host", &T::Host, kDefaultHost),
        IntField("Port", &T::Port, kDefaultPort),
        TextField("Database", &T::Database, kDefaultDatabase),
        TextField("Username", &T::Username),
        {"BatchSize",
         [](T& option, const TIniKey& key) {
             // Trimmed before the check, so a blank "BatchSize=" falls back to 1000 rather than
             // being refused. key.Where() names the key in the error.
             option.BatchSize = BatchSizeOf(Trim(key.Text()), key.Where());
         },
         [](const T& option) -> std::optional<std::string> {
             return std::to_string(option.BatchSize);
         },
         EqualMember(&T::BatchSize)},
        TOptionField<T>{"Uri", [](T& option, const TIniKey& key) { option.SetUri(key.Text()); },
                        [](const T& option) -> std::optional<std::string> { return option.Uri; },
                        EqualMember(&T::Uri)}
            .WrittenWhen([](const T& option) { return !option.Uri.empty(); }),
        BoolField("TLS", &T::Tls).WrittenWhen([](const T& option) { return option.Tls; }),
        TextField("TLSCAFile", &T::TlsCAFile).WrittenWhen([](const T& option) {
            return !option.TlsCAFile.empty();
        }),
        TimeoutField("ConnectTimeout", &T::ConnectTimeout),
        TimeoutField("SocketTimeout", &T::SocketTimeout),
    };
    return fields;
}

}  // namespace

std::string TMongoLogonOption::GetRegistryKey() const { return "Software\\Corvane\\MongoList"; }

bool TMongoLogonOption::Validate() {
    // A connection string names its own hosts, so Host is not required when Uri is set.
    if (Host.empty() && Uri.empty()) {
        ErrorMessage = "Please enter Host (hostname or ip).";
        return false;
    }
    return true;
}

void TMongoLogonOption::LoadFromRegistry(const std::string& name) {
    // The base loads its own fields, Password among them, before SetUri below may replace it with
    // a password found in the stored string.
    TLogonOption::LoadFromRegistry(name);
    TUserStore store = Store();
    std::string key = ConnectionKey(name);
    Host = store.ReadString(key, "Host").value_or("");
    Port = static_cast<int>(ReadStoreInteger(store, key, "Port"));
    Database = store.ReadString(key, "Database").value_or("");
    Username = store.ReadString(key, "Username").value_or("");
    // Stored as an integer: any nonzero value means on, and a missing value reads as off.
    Tls = store.ReadInteger(key, "TLS").value_or(0) != 0;
    TlsCAFile = store.ReadString(key, "TLSCAFile").value_or("");
    // A string remembered by an older version may still hold its password.
    Uri.clear();
    // An empty stored string leaves Database as read above. A string naming a database overrides
    // the stored one.
    SetUri(store.ReadString(key, "Uri").value_or(""));
}

void TMongoLogonOption::SaveToRegistry(const std::string& name) {
    TLogonOption::SaveToRegistry(name);
    TUserStore store = Store();
    std::string key = ConnectionKey(name);
    store.WriteString(key, "Host", Host);
    store.WriteInteger(key, "Port", Port);
    store.WriteString(key, "Database", Database);
    store.WriteString(key, "Username", Username);
    // Uri holds no password here because the loaders set it through SetUri. The password is saved
    // by the base call.
    store.WriteString(key, "Uri", Uri);
    store.WriteInteger(key, "TLS", Tls ? 1 : 0);
    store.WriteString(key, "TLSCAFile", TlsCAFile);
}

void TMongoLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TLogonOption::LoadFromIni(fileName, section);
    // The file name is made absolute for reading, while SaveToIni below passes it on as given.
    MongoLogonFields().Load(*this, TIniFile(AbsoluteFileName(fileName)), section);
}

void TMongoLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TLogonOption::SaveToIni(fileName, section);
    TIniFile ini(fileName);
    MongoLogonFields().Save(*this, ini, section);
}

void TMongoLogonOption::LoadFromParams(const TParamList& params) {
    Uri.clear();
    Host = TrimmedParam(params, "mongo_host", "Host");
    std::string port = TrimmedParam(params, "mongo_port", "Port");
    std::string uri = TrimmedParam(params, "mongo_uri", "Uri");
    // A port is needed only without a connection string, which names its own. With mongo_uri set
    // and no port, Port is 0. With both empty, TextToInt("") throws.
    Port = port.empty() && !uri.empty() ? 0 : TextToInt(port);
    Database = TrimmedParam(params, "mongo_database", "Database");
    Username = TrimmedParam(params, "mongo_username", "Username");
    Password = TrimmedParam(params, "mongo_password", "Password");
    // Reset first, so a batch size from an earlier load does not linger when the parameter is
    // absent.
    BatchSize = kDefaultBatchSize;
    LoadBatchSizeFromParams(params);
    Tls = TlsParam(params);
    TlsCAFile = Trim(ParamValue(params, "mongo_tls_ca_file"));
    // -1 marks both limits unset. Only parameters that are given override them, and
    // ApplyToConnection turns -1 into its defaults.
    ConnectTimeout = SocketTimeout = -1;
    LoadTimeoutsFromParams(params);
    // Last, so a database named in the string wins over mongo_database, and a password in it wins
    // over mongo_password.
    SetUri(uri);
}

void TMongoLogonOption::LoadTimeoutsFromParams(const TParamList& params) {
    for (auto [name, timeout] : {std::pair{"mongo_connect_timeout", &ConnectTimeout},
                                 std::pair{"mongo_socket_timeout", &SocketTimeout}}) {
        int seconds = TimeoutSecondsOf(Trim(ParamValue(params, name)), name);
        // A negative result leaves the limit as it was, so a value read earlier from a session
        // file stays.
        if (seconds >= 0) *timeout = seconds;
    }
}

void TMongoLogonOption::LoadBatchSizeFromParams(const TParamList& params) {
    std::string text = Trim(ParamValue(params, "mongo_batch_size"));
    // Only a non-empty value overrides, so an absent parameter keeps a size read from a session
    // file.
    if (!text.empty()) BatchSize = BatchSizeOf(text, "mongo_batch_size");
}

// The database follows the string, so that messages name the one used; a
// string without one leaves the database as it was, or "test".
void TMongoLogonOption::SetUri(const std::string& text) {
    std::optional<std::string> password;
    // Password is changed only when the text holds one, so a password given separately survives a
    // string without one.
    Uri = UriWithoutPassword(text, &password);
    if (password) Password = *password;
    // Empty text leaves Database untouched, so a host/port logon keeps its own database.
    if (Uri.empty()) return;
    std::string database = UriDatabase(Uri);
    if (!database.empty())
        Database = database;
    else if (Database.empty())
        Database = kDefaultDatabase;
}

std::string TMongoLogonOption::GetCmdLineParams() const {
    // Port is always written, even 0, which TextToInt reads back. The uri, TLS and CA file are
    // written only when set, matching what LoadFromParams treats as absent.
    return CmdLineParam("mongo_username", Username) + CmdLineParam("mongo_password", Password) +
           CmdLineParam("mongo_host", Host) + CmdLineParam("mongo_database", Database) +
           CmdLineParam("mongo_port", std::to_string(Port)) +
           (Uri.empty() ? std::string() : CmdLineParam("mongo_uri", Uri)) +
           (Tls ? CmdLineParam("mongo_tls", "true") : std::string()) +
           (TlsCAFile.empty() ? std::string() : CmdLineParam("mongo_tls_ca_file", TlsCAFile)) +
           TimeoutParam("mongo_connect_timeout", ConnectTimeout) +
           TimeoutParam("mongo_socket_timeout", SocketTimeout);
}

void TMongoLogonOption::ApplyToConnection(TMongoConnection& connection) const {
    connection.Host = Host;
    connection.Port = Port;
    connection.Database = Database;
    connection.Username = Username;
    connection.BatchSize = BatchSize;
    connection.Password = Password;
    // What an earlier connection string set is not kept.
    connection.Uri = Uri;
    connection.MoreHosts.clear();
    connection.AuthSource.clear();
    connection.AuthMechanism.clear();
    connection.ReplicaSet.clear();
    // The TLS options are reset as a whole, so any TLS setting other than these two is not kept
    // from an earlier logon.
    connection.WireOptions.Tls = {};
    connection.WireOptions.Tls.Enabled = Tls;
    connection.WireOptions.Tls.CAFile = TlsCAFile;
    // Seconds become milliseconds, so 10 gives 10000. -1 takes the connection's default, and 0
    // stays 0.
    connection.WireOptions.ConnectTimeoutMs =
        ConnectTimeout < 0 ? kDefaultConnectTimeoutMs : ConnectTimeout * 1000;
    // An unset limit gives 0 (no limit) in the windows and five minutes on the command line. A set
    // one, such as 20, gives 20000 either way.
    connection.WireOptions.SocketTimeoutMs = SocketTimeout >= 0 ? SocketTimeout * 1000
                                             : IsGUIMode()      ? 0
                                                                : kCommandLineSocketTimeoutMs;
}

std::string TMongoLogonOption::GetConnectionName(const TMongoConnection& connection) const {
    // Built from the connection, not from these fields, so it names what was applied. An empty
    // user still gives a leading "@".
    return connection.Username + "@" + connection.Host + ":" + std::to_string(connection.Port) +
           ":" + connection.Database;
}

}  // namespace quarlen
