/*
 * Holds a database kind's logon settings and moves them between the per-user store under a
 * connection name, an ini section, command-line parameters and a live connection with its SSH
 * tunnel. TDBLogonOption handles the Unicode, SSH and call-timeout settings on top of
 * TLogonOption. TOracleDBLogonOption adds user, protocol, server, port, database and mode, and
 * builds the connection's server text from them. Each overridden load or save runs its base class
 * first and then its own fields. ApplyToConnections writes the settings into the connection and
 * tunnel; LoadFromConnections reads them back.
 */
#include "oracle/db_logon_option.h"

#include <algorithm>

#include "dbaccess/db_connection.h"
#include "oracle/ssh_tunnel.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "platform/user_store.h"

namespace quarlen {

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

// Two colons mark a host:port:SID text; fewer mark an alias.
size_t ColonCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), ':'));
}

// "cmSysDBA", "cmSysOper" or "cmNormal" for a Mode text in any case.
std::string ConnectModeOf(const std::string& mode) {
    // Anything other than sysdba or sysoper, the empty text included, connects as normal.
    std::string lower = LowerAscii(mode);
    if (lower == "sysdba") return "cmSysDBA";
    if (lower == "sysoper") return "cmSysOper";
    return "cmNormal";
}

std::string ModeOfConnectMode(const std::string& connectMode) {
    if (SameTextAscii(connectMode, "cmSysDBA")) return "sysdba";
    if (SameTextAscii(connectMode, "cmSysOper")) return "sysoper";
    return "normal";
}

// The value of `name` lower-cased, else the value of `fallbackName` as given
// (both trimmed).
std::string LoweredParam(const TParamList& params, std::string_view name,
                         std::string_view fallbackName) {
    std::string value = Trim(ParamValue(params, name));
    // Example: oracle_mode=SYSDBA gives "sysdba"; when it is empty, mode=SYSDBA gives "SYSDBA"
    // unchanged.
    return value.empty() ? Trim(ParamValue(params, fallbackName)) : LowerAscii(value);
}

// The SSH keys stand between the logon's own keys and "CallTimeout"; they
// are read and written only when the logon uses SSH.
const TOptionFields<TDBLogonOption>& DBLogonFields() {
    using T = TDBLogonOption;
    // Built once, on the first call, and shared by every option.
    static const TOptionFields<T> fields{
        {"UseUnicode",
         [](T& option, const TIniKey& key) { option.UseUnicode = BoolText(key.Bool(false)); },
         [](const T& option) -> std::optional<std::string> {
             // Written as 1 or 0, though held as the text "True" or "False"; a missing key reads
             // as false.
             return TextToBool(option.UseUnicode) ? "1" : "0";
         },
         EqualMember(&T::UseUnicode)},
        BoolField("UseSSH", &T::UseSSH),
        WrittenOnlyField<T>("DBType", [](const T& option) { return option.GetDBTypeName(); }),
        TOptionField<T>::Part(
            [](T& option, const TIniFile& ini, const std::string& section) {
                // An option without SSH, or without an SSH option object, reads and writes no SSH
                // keys.
                if (option.UseSSH && option.SSHOption)
                    option.SSHOption->LoadFromIni(ini.FileName(), section);
            },
            [](const T& option, TIniFile& ini, const std::string& section) {
                if (option.UseSSH && option.SSHOption)
                    option.SSHOption->SaveToIni(ini.FileName(), section);
            }),
        TimeoutField("CallTimeout", &T::CallTimeout),
    };
    return fields;
}

// Missing keys read as empty texts, "Port" as "1521".
const TOptionFields<TOracleDBLogonOption>& OracleLogonFields() {
    using T = TOracleDBLogonOption;
    static const TOptionFields<T> fields{
        TextField<T>("Username", &T::Username),  // a member of the generic part
        TextField("Protocol", &T::Protocol),
        TextField("Server", &T::Server),
        TextField("Port", &T::Port, kDefaultOraclePort),
        TextField("Database", &T::Database),
        TextField("Mode", &T::Mode),
    };
    return fields;
}

}  // namespace

std::string DBConnectionName(const TDBConnection& connection) {
    std::string name;
    // Example: user A, server "db", port 1521 and database "ORCL" give "A@db:1521:ORCL". Server
    // "ALIAS" with port 0 and no database gives "A@ALIAS", because the trailing colon is dropped.
    if (!connection.Username.empty()) name = connection.Username + "@";
    if (!connection.Server.empty()) name += connection.Server + ":";
    if (connection.Port > 0) name += std::to_string(connection.Port) + ":";
    name += connection.Database;
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
}

bool TextToBool(const std::string& text) {
    // "true" in any case, or an integer other than zero, is true; any other text, including the
    // empty one, is false.
    std::string trimmed = Trim(text);
    if (SameTextAscii(trimmed, "true")) return true;
    auto number = ParseIniInteger(trimmed);
    return number && *number != 0;
}

// TDBLogonOption

TDBLogonOption::TDBLogonOption() : SSHOption(CreateSSHTunnelOption()) {}

TDBLogonOption::~TDBLogonOption() = default;

std::string TDBLogonOption::GetRegistryKey() const {
    std::string kind = GetDBTypeName();
    // These two kinds are spelled differently in the store key than in their type names.
    if (kind == "PostgreSQL") kind = "Postgres";
    if (kind == "SQL Server") kind = "SqlServer";
    return "Software\\Corvane\\" + kind + "List";
}

void TDBLogonOption::LoadFromRegistry(const std::string& name) {
    TLogonOption::LoadFromRegistry(name);
    TUserStore store = Store();
    std::string key = ConnectionKey(name);
    // Stored as an integer but held as the text "True" or "False".
    UseUnicode = BoolText(ReadStoreBool(store, key, "UseUnicode"));
    UseSSH = ReadStoreBool(store, key, "UseSSH");
    // The SSH settings are read only for a connection saved with SSH.
    if (UseSSH && SSHOption) SSHOption->LoadFromRegistry(key);
}

void TDBLogonOption::SaveToRegistry(const std::string& name) {
    TLogonOption::SaveToRegistry(name);
    TUserStore store = Store();
    std::string key = ConnectionKey(name);
    store.WriteInteger(key, "UseUnicode", TextToBool(UseUnicode) ? 1 : 0);
    store.WriteInteger(key, "UseSSH", UseSSH ? 1 : 0);
    if (UseSSH && SSHOption) SSHOption->SaveToRegistry(key);
}

void TDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TLogonOption::LoadFromIni(fileName, section);
    // A relative ini file name is resolved before reading.
    DBLogonFields().Load(*this, TIniFile(AbsoluteFileName(fileName)), section);
}

void TDBLogonOption::LoadCallTimeoutFromParams(const TParamList& params) {
    int seconds = TimeoutSecondsOf(Trim(ParamValue(params, "oracle_call_timeout")),
                                   "oracle_call_timeout");
    // Only a result of zero or more replaces CallTimeout; otherwise the value already loaded
    // stays.
    if (seconds >= 0) CallTimeout = seconds;
}

void TDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TLogonOption::SaveToIni(fileName, section);
    TIniFile ini(fileName);
    DBLogonFields().Save(*this, ini, section);
}

std::string TDBLogonOption::GetLogDescription() const {
    return "DBType: " + GetDBTypeName() + ", UseSSH: " + NumericBoolText(UseSSH) +
           ", UseUnicode: " + UseUnicode;
}

void TDBLogonOption::LoadFromConnections(const TDBConnection& connection,
                                         const ISSHTunnel* tunnel) {
    // UseSSH follows whether the tunnel is active now, not what was stored.
    UseSSH = tunnel && tunnel->IsActive();
    if (tunnel && SSHOption) SSHOption->LoadFromTunnel(*tunnel);
    LoadFromConnection(connection);
}

void TDBLogonOption::ApplyToConnections(TDBConnection& connection, ISSHTunnel* tunnel) const {
    if (tunnel && SSHOption) SSHOption->ApplyToTunnel(*tunnel);
    ApplyToConnection(connection);
    // Seconds become milliseconds, so 30 gives "30000"; zero or less clears the option to an empty
    // text.
    connection.SpecificOptions.SetValue(
        "CallTimeout", CallTimeout > 0 ? std::to_string(CallTimeout * 1000) : std::string());
}

std::string TDBLogonOption::GetConnectionName(const TDBConnection& connection) const {
    return DBConnectionName(connection);
}

// TOracleDBLogonOption

bool TOracleDBLogonOption::Validate() {
    // Reports only the first missing field; false leaves that message in ErrorMessage.
    if (Username.empty())
        ErrorMessage = "Please enter Username.";
    else if (Password.empty())
        ErrorMessage = "Please enter Password.";
    else if (Database.empty())
        ErrorMessage = "Please enter Database (a net service alias, or host:port:SID).";
    else
        return true;
    return false;
}

void TOracleDBLogonOption::LoadFromRegistry(const std::string& name) {
    TDBLogonOption::LoadFromRegistry(name);
    TUserStore store = Store();
    std::string key = ConnectionKey(name);
    // Missing values read as empty texts.
    auto read = [&](const char* value) { return store.ReadString(key, value).value_or(""); };
    Username = read("Username");
    Protocol = read("Protocol");
    Server = read("Server");
    Port = read("Port");
    Database = read("Database");
    Mode = read("Mode");
}

void TOracleDBLogonOption::SaveToRegistry(const std::string& name) {
    TDBLogonOption::SaveToRegistry(name);
    TUserStore store = Store();
    std::string key = ConnectionKey(name);
    store.WriteString(key, "Username", Username);
    store.WriteString(key, "Protocol", Protocol);
    store.WriteString(key, "Server", Server);
    store.WriteString(key, "Port", Port);
    store.WriteString(key, "Database", Database);
    store.WriteString(key, "Mode", Mode);
}

void TOracleDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    OracleLogonFields().Load(*this, TIniFile(AbsoluteFileName(fileName)), section);
}

void TOracleDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    TIniFile ini(fileName);
    OracleLogonFields().Save(*this, ini, section);
}

void TOracleDBLogonOption::LoadFromParams(const TParamList& params) {
    Username = TrimmedParam(params, "oracle_username", "username");
    Password = TrimmedParam(params, "oracle_password", "password");
    Database = TrimmedParam(params, "oracle_database", "database");
    Mode = LoweredParam(params, "oracle_mode", "mode");
    UseUnicode = LoweredParam(params, "oracle_unicode", "unicode");
    if (UseUnicode.empty()) UseUnicode = "False";
    // The command line gives only a database text, so the protocol is OCI, the server is cleared
    // and the port is the default. A host:port:SID Database still reaches the connection unchanged
    // through ApplyToConnection.
    Protocol = kOciConnect;
    Server.clear();
    Port = kDefaultOraclePort;
    // Set to -1 first, so without oracle_call_timeout the value stays -1, and ApplyToConnections
    // then passes no call timeout.
    CallTimeout = -1;
    LoadCallTimeoutFromParams(params);
}

std::string TOracleDBLogonOption::GetCmdLineParams() const {
    return CmdLineParam("oracle_username", Username) + CmdLineParam("oracle_password", Password) +
           CmdLineParam("oracle_database", GetDatabaseText()) + CmdLineParam("oracle_mode", Mode) +
           CmdLineParam("oracle_unicode", UseUnicode) +
           TimeoutParam("oracle_call_timeout", CallTimeout);
}

std::string TOracleDBLogonOption::GetDatabaseText() const {
    if (Protocol == kOciConnect) return Database;
    // Example: "db", "1521" and "ORCL" give "db:1521:ORCL".
    return Server + ":" + Port + ":" + Database;
}

void TOracleDBLogonOption::ParseDatabaseText(const std::string& text) {
    Server.clear();
    Port.clear();
    Database.clear();
    // A text without a colon is taken as a net service alias.
    if (text.find(':') == std::string::npos) {
        Protocol = kOciConnect;
        Database = text;
        return;
    }
    Protocol = kTcpIpConnect;
    std::string* parts[] = {&Server, &Port, &Database};
    size_t start = 0;
    // Example: "db:1521:ORCL" gives Server db, Port 1521 and Database ORCL; "db:1521" leaves
    // Database empty.
    for (std::string* part : parts) {
        size_t end = text.find(':', start);
        *part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void TOracleDBLogonOption::LoadFromConnection(const TDBConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    // For this kind the connection's Server holds the whole database text, so it is split back
    // into its parts.
    ParseDatabaseText(connection.Server);
    Mode = ModeOfConnectMode(connection.SpecificOptions.Value("ConnectMode"));
    UseUnicode = connection.SpecificOptions.Value("UseUnicode");
}

void TOracleDBLogonOption::ApplyToConnection(TDBConnection& connection) const {
    connection.Username = Username;
    connection.Password = Password;
    // A Database already in host:port:SID form is used as it is. Otherwise the protocol decides:
    // OCI gives the alias, and TCP/IP joins Server, Port and Database, as in "db:1521:ORCL".
    connection.Server = ColonCount(Database) < 2 ? GetDatabaseText() : Database;
    // The port of a tunnel's local end belongs to the logon that opened it.
    connection.Port = 0;
    // Set either way: a connection used before with the other protocol
    // must not keep its switch.
    connection.SpecificOptions.SetValue("Direct",
                                        ColonCount(connection.Server) > 1 ? "True" : "False");
    connection.SpecificOptions.SetValue("UseUnicode", UseUnicode);
    connection.SpecificOptions.SetValue("CharLength",
                                        SameTextAscii(UseUnicode, "true") ? "1" : "0");
    connection.SpecificOptions.SetValue("ConnectMode", ConnectModeOf(Mode));
}

}  // namespace quarlen
