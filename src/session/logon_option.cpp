/*
 * Implements the logon settings shared by the logon kinds: storing passwords through the cipher,
 * reading and quoting command-line parameters, parsing time limits, and keeping the remembered
 * connections in the per-user store. Each remembered connection is a sub-key of GetRegistryKey(),
 * its name encoded by EncodeConnectionKeyName. The INI logon section goes through the LogonFields
 * table. A stored password is deciphered only when its flag says it was enciphered, and a
 * non-empty password is enciphered whenever it is written.
 */
#include "session/logon_option.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "platform/user_store.h"
#include "session/password_cipher.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

const char* kLastTimeKey = "LastTime";

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again; "a\b" with "\" to "//" gives "a//b".
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Session files may have been created readable by others before a logon
// section with its password was written into them.
void RestrictToOwner(const fs::path& file) {
    // Errors go into ec, so a file that does not exist yet is left alone, but a failed permission
    // change throws, naming the file.
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    fs::permissions(file, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove,
                    ec);
    if (ec)
        throw std::runtime_error("Cannot restrict the access rights of \"" + file.string() +
                                 "\": " + ec.message());
}

const TOptionFields<TLogonOption>& LogonFields() {
    using T = TLogonOption;
    // PasswordEncrypted comes before Password because the password's reader deciphers according to
    // that flag, which must already be read.
    static const TOptionFields<T> fields{
        BoolField("SavePassword", &T::SavePassword),
        EncipheredFlagField("PasswordEncrypted", &T::PasswordEncrypted),
        PasswordField("Password", &T::Password, &T::PasswordEncrypted),
    };
    return fields;
}

}  // namespace

std::string StoredPasswordOf(const std::string& stored, bool encrypted) {
    // An empty stored value is returned as it is and never deciphered, even when the flag is set.
    return encrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

std::string PasswordToStore(const std::string& password) {
    return password.empty() ? std::string() : EncryptPassword(password);
}

std::string ParamValue(const TParamList& params, std::string_view name) {
    for (const auto& param : params) {
        // Entries without "=" are skipped; the value is everything after the first "=", so
        // "Pwd=a=b" gives "a=b".
        std::size_t eq = param.find('=');
        if (eq != std::string::npos && SameTextAscii(param.substr(0, eq), std::string(name)))
            return param.substr(eq + 1);
    }
    return {};
}

std::string TrimmedParam(const TParamList& params, std::string_view name,
                         std::string_view fallbackName) {
    std::string value = Trim(ParamValue(params, name));
    return value.empty() ? Trim(ParamValue(params, fallbackName)) : value;
}

int TimeoutSecondsOf(const std::string& text, const std::string& name) {
    constexpr int kMaxSeconds = 86400;
    // Empty means not set (-1). Otherwise the whole text must parse: " 30" and "30s" fail, "-5"
    // parses but is refused, and "86400" passes while "86401" does not.
    if (text.empty()) return -1;
    int seconds = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
        seconds > kMaxSeconds)
        throw std::runtime_error(name + " must be a whole number of seconds from 0 to " +
                                 std::to_string(kMaxSeconds) + ", not " + text);
    return seconds;
}

std::string TimeoutParam(std::string_view name, int seconds) {
    // Only a negative limit writes nothing, so 0 still gives ` name="0"`.
    return seconds < 0 ? std::string() : CmdLineParam(name, std::to_string(seconds));
}

std::string CmdLineParam(std::string_view name, std::string_view value) {
    std::string text = " " + std::string(name) + "=\"";
    for (char c : value) {
        // Example: the value a"$b becomes ` name="a\"\$b"`.
        if (c == '\\' || c == '"' || c == '$' || c == '`') text += '\\';
        text += c;
    }
    return text + "\"";
}

std::string EncodeConnectionKeyName(const std::string& name) {
    return ReplaceAll(name, "\\", "//");
}

std::string DecodeConnectionKeyName(const std::string& keyName) {
    // "//" is turned back first, then the older "_$slash$_", so both "x//y" and "x_$slash$_y" give
    // "x\y".
    return ReplaceAll(ReplaceAll(keyName, "//", "\\"), "_$slash$_", "\\");
}

// TLogonOption

TUserStore TLogonOption::Store() { return TUserStore::Current(); }

std::string TLogonOption::ConnectionKey(const std::string& name) const {
    // The connection "host\db" becomes GetRegistryKey() + "\host//db".
    return GetRegistryKey() + "\\" + EncodeConnectionKeyName(name);
}

bool TLogonOption::ReadStoreBool(const TUserStore& store, const std::string& key,
                                 const std::string& name) {
    auto value = store.ReadInteger(key, name);
    return value && *value != 0;
}

long long TLogonOption::ReadStoreInteger(const TUserStore& store, const std::string& key,
                                         const std::string& name) {
    auto value = store.ReadInteger(key, name);
    if (!value) throw std::runtime_error("Invalid data type for '" + name + "'");
    return *value;
}

std::string TLogonOption::AbsoluteFileName(const std::string& fileName) {
    // A relative name resolves against the current directory and "." and ".." parts are folded, so
    // "a/../s.ini" becomes s.ini in that directory.
    return fs::absolute(fs::path(fileName)).lexically_normal().string();
}

void TLogonOption::LoadFromRegistry(const std::string& name) {
    TUserStore store = Store();
    std::string key = ConnectionKey(name);
    SavePassword = ReadStoreBool(store, key, "Save Password");
    // The flag is read before the password because StoredPasswordOf needs it to decide whether to
    // decipher.
    PasswordEncrypted = ReadStoreBool(store, key, "PasswordEncrypted");
    Password = StoredPasswordOf(store.ReadString(key, "Password").value_or(""), PasswordEncrypted);
}

void TLogonOption::SaveToRegistry(const std::string& name) {
    TUserStore store = Store();
    std::string key = ConnectionKey(name);
    store.WriteInteger(key, "Save Password", SavePassword ? 1 : 0);
    // Always 1, since every non-empty password written is enciphered; with SavePassword off, ""
    // replaces any older stored password.
    store.WriteInteger(key, "PasswordEncrypted", 1);
    store.WriteString(key, "Password",
                      SavePassword ? PasswordToStore(Password) : "");
}

void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    LogonFields().Load(*this, TIniFile(AbsoluteFileName(fileName)), section);
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    // The create mode covers a new file and RestrictToOwner an existing one; both come before the
    // password is written.
    ini.SetCreateMode(fs::perms::owner_read | fs::perms::owner_write);
    RestrictToOwner(ini.FileName());
    LogonFields().Save(*this, ini, section);
}

void TLogonOption::GetRecentNames(std::vector<std::string>& names) const {
    names.clear();
    // Every sub-key of the list key is a remembered connection except "LastTime", which is matched
    // without regard to case.
    for (const auto& keyName : Store().SubKeyNames(GetRegistryKey()))
        if (!SameTextAscii(keyName, kLastTimeKey))
            names.push_back(DecodeConnectionKeyName(keyName));
}

std::string TLogonOption::ReadLastName(const std::string& role) const {
    // An empty role reads "LastServer", and the role "Source" reads "LastSourceServer"; a missing
    // value gives "".
    return Store().ReadString(GetRegistryKey(), "Last" + role + "Server").value_or("");
}

void TLogonOption::WriteLastName(const std::string& name, const std::string& role) {
    Store().WriteString(GetRegistryKey(), "Last" + role + "Server", name);
}

}  // namespace quarlen
