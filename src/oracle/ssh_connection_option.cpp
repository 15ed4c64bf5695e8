/*
 * Reads and writes a logon's SSH settings in the per-user store and in INI files, and copies them
 * to and from a TSSHConnection tunnel. The INI methods share one static field table, while the
 * store methods read each value by hand and require the port and the save-password flag. Both
 * tunnel methods go through SSHConnectionOf, which throws unless the tunnel really is a
 * TSSHConnection.
 */
#include "oracle/ssh_connection_option.h"

#include <filesystem>
#include <stdexcept>
#include <type_traits>

#include "oracle/ssh_connection.h"
#include "platform/ini_file.h"
#include "platform/user_store.h"
#include "session/logon_option.h"

namespace quarlen {

namespace {

// The store's error for a value that must be there, as the logon options give it.
long long RequiredInteger(const TUserStore& store, const std::string& key,
                          const std::string& name) {
    // ReadInteger yields an empty optional when the value is missing or not an integer, and either
    // case throws with the value's name.
    auto value = store.ReadInteger(key, name);
    if (!value) throw std::runtime_error("Invalid data type for '" + name + "'");
    return *value;
}

// Missing keys read as empty texts, port 22 and false.
const TOptionFields<TSSHConnectionOption>& SSHFields() {
    using T = TSSHConnectionOption;
    // Built once, on first use, and shared by LoadFromIni and SaveToIni. PasswordField is tied to
    // the SSHPasswordEncrypted member, so the password's key is handled together with that flag.
    static const TOptionFields<T> fields{
        TextField("SSHHost", &T::SSHHost),
        IntField("SSHPort", &T::SSHPort, 22),
        TextField("SSHUserName", &T::SSHUserName),
        BoolField("SSHSavePassword", &T::SSHSavePassword),
        EncipheredFlagField("SSHPasswordEncrypted", &T::SSHPasswordEncrypted),
        PasswordField("SSHPassword", &T::SSHPassword, &T::SSHPasswordEncrypted),
    };
    return fields;
}

// The settings travel only into and out of our own tunnel class.
template <class Tunnel>
auto& SSHConnectionOf(Tunnel& tunnel) {
    using Connection =
        std::conditional_t<std::is_const_v<Tunnel>, const TSSHConnection, TSSHConnection>;
    // A pointer dynamic_cast gives null for any other tunnel type. The conditional_t keeps the
    // const of the argument, so LoadFromTunnel gets a read-only connection.
    auto* connection = dynamic_cast<Connection*>(&tunnel);
    if (!connection) throw std::logic_error("The SSH settings need a TSSHConnection tunnel");
    return *connection;
}

}  // namespace

void TSSHConnectionOption::LoadFromRegistry(const std::string& keyPath) {
    TUserStore store = TUserStore::Current();
    SSHHost = store.ReadString(keyPath, "SSHHost").value_or("");
    SSHPort = static_cast<int>(RequiredInteger(store, keyPath, "SSHPort"));
    SSHUserName = store.ReadString(keyPath, "SSHUserName").value_or("");
    SSHSavePassword = RequiredInteger(store, keyPath, "SSHSavePassword") != 0;
    // Unlike the port and SSHSavePassword, a missing flag reads as 0, that is false.
    SSHPasswordEncrypted = store.ReadInteger(keyPath, "SSHPasswordEncrypted").value_or(0) != 0;
    // StoredPasswordOf is given the flag just read, so it must be loaded before the password.
    SSHPassword = StoredPasswordOf(store.ReadString(keyPath, "SSHPassword").value_or(""),
                                   SSHPasswordEncrypted);
}

void TSSHConnectionOption::SaveToRegistry(const std::string& keyPath) const {
    TUserStore store = TUserStore::Current();
    store.WriteString(keyPath, "SSHHost", SSHHost);
    store.WriteInteger(keyPath, "SSHPort", SSHPort);
    store.WriteString(keyPath, "SSHUserName", SSHUserName);
    store.WriteInteger(keyPath, "SSHSavePassword", SSHSavePassword ? 1 : 0);
    // Written as 1 whatever SSHPasswordEncrypted holds, matching the PasswordToStore form written
    // just below.
    store.WriteInteger(keyPath, "SSHPasswordEncrypted", 1);
    // When the password is not to be saved, an empty text overwrites any password stored earlier
    // under this key.
    store.WriteString(keyPath, "SSHPassword",
                      SSHSavePassword ? PasswordToStore(SSHPassword) : "");
}

void TSSHConnectionOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    // The file name is made absolute before the INI file is opened.
    SSHFields().Load(*this, TIniFile(std::filesystem::absolute(fileName)), section);
}

void TSSHConnectionOption::SaveToIni(const std::string& fileName,
                                     const std::string& section) const {
    TIniFile ini(fileName);
    // A file made here holds a password: readable by its owner only.
    ini.SetCreateMode(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    SSHFields().Save(*this, ini, section);
}

void TSSHConnectionOption::LoadFromTunnel(const ISSHTunnel& tunnel) {
    // Only the four connection values are copied; SSHSavePassword and SSHPasswordEncrypted keep
    // what they held.
    const TSSHConnection& connection = SSHConnectionOf(tunnel);
    SSHHost = connection.Host;
    SSHPort = connection.Port;
    SSHUserName = connection.UserName;
    SSHPassword = connection.Password;
}

void TSSHConnectionOption::ApplyToTunnel(ISSHTunnel& tunnel) const {
    TSSHConnection& connection = SSHConnectionOf(tunnel);
    connection.Host = SSHHost;
    connection.Port = SSHPort;
    connection.UserName = SSHUserName;
    connection.Password = SSHPassword;
}

}  // namespace quarlen
