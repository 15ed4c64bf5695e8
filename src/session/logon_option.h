// Logon settings shared by the Oracle logon, the MongoDB logon and the SSH
// tunnel settings: the password with its "remember" flag, the list of
// remembered connections in the per-user store, the logon section of an INI
// (session) file and the logon parameters of the command line.
//
// Stored passwords are always enciphered (session/password_cipher.h). The
// clear password lives only in `Password`; it is never put into a log line,
// an error message or an exception text by this family.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/text_codec.h"
#include "session/option_fields.h"

namespace quarlen {

class TUserStore;

// The command line as a list of arguments; an argument "name=value" is a
// name/value entry (the value is everything after the first "=").
using TParamList = std::vector<std::string>;

// The value of the first entry whose name equals `name` without regard to
// case; empty when there is none.
std::string ParamValue(const TParamList& params, std::string_view name);
// The trimmed value of `name`, or of `fallbackName` when that is empty.
std::string TrimmedParam(const TParamList& params, std::string_view name,
                         std::string_view fallbackName);
// " name=\"value\"": one command-line parameter as GetCmdLineParams writes
// it. Inside the quotes the characters that a POSIX shell would still
// interpret (\ " $ `) are escaped with a backslash, so every value reaches
// the program unchanged.
std::string CmdLineParam(std::string_view name, std::string_view value);

// A time limit in whole seconds from 0 (no limit) to a day (86400); -1 for
// an empty text (not set). Anything else is refused, naming `name`.
int TimeoutSecondsOf(const std::string& text, const std::string& name);
// CmdLineParam of a time limit that is set (0 or more); empty otherwise.
std::string TimeoutParam(std::string_view name, int seconds);

// Rows of the logon sections of INI files.
//
// A stored password: deciphered on reading when `encrypted` (read before it)
// says it was enciphered; written enciphered whenever it is not empty.
std::string StoredPasswordOf(const std::string& stored, bool encrypted);
std::string PasswordToStore(const std::string& password);

template <class Owner>
TOptionField<Owner> PasswordField(std::string key, std::string Owner::*password,
                                  bool Owner::*encrypted) {
    return {std::move(key),
            [password, encrypted](Owner& owner, const TIniKey& key) {
                owner.*password = StoredPasswordOf(key.Text(), owner.*encrypted);
            },
            [password](const Owner& owner) -> std::optional<std::string> {
                return PasswordToStore(owner.*password);
            },
            EqualMember(password)};
}

// The flag that the stored password is enciphered: read as it stands,
// always written as set, since every password written is enciphered. It
// tells how a password was stored, not what it is, so it is not compared.
template <class Owner>
TOptionField<Owner> EncipheredFlagField(std::string key, bool Owner::*encrypted) {
    TOptionField<Owner> field = BoolField(std::move(key), encrypted).NotCompared();
    field.Save = [](const Owner&) -> std::optional<std::string> { return "1"; };
    return field;
}

// A time limit in seconds (see TimeoutSecondsOf), -1 when the key is
// missing or empty; written only when set, so that files of sessions that
// never set one stay as they were.
template <class Owner>
TOptionField<Owner> TimeoutField(std::string key, int Owner::*seconds) {
    TOptionField<Owner> field{
        std::move(key),
        [seconds](Owner& owner, const TIniKey& key) {
            owner.*seconds = TimeoutSecondsOf(Trim(key.Text()), key.Where());
        },
        [seconds](const Owner& owner) -> std::optional<std::string> {
            return std::to_string(owner.*seconds);
        },
        EqualMember(seconds)};
    return field.WrittenWhen([seconds](const Owner& owner) { return owner.*seconds >= 0; });
}

// Registry sub-key names of remembered connections: "\" would open a
// sub-key, so it is stored as "//"; reading also accepts the older "_$slash$_".
std::string EncodeConnectionKeyName(const std::string& name);
std::string DecodeConnectionKeyName(const std::string& keyName);

class TLogonOption : public TObject {
public:
    std::string Password;            // clear text, in memory only
    bool SavePassword = false;       // remember the password in the per-user store
    bool PasswordEncrypted = false;  // the stored password was enciphered
    std::string ErrorMessage;        // message of the last failed Validate

    // The per-user store key of the remembered connections: "Software\Corvane\" + kind + "List".
    virtual std::string GetRegistryKey() const = 0;
    // False with ErrorMessage set when a required setting is missing.
    virtual bool Validate() = 0;
    // Base values of the remembered connection `name`: "Save Password",
    // "PasswordEncrypted", "Password" (deciphered when enciphered and not empty).
    virtual void LoadFromRegistry(const std::string& name);
    // "Password" holds the enciphered password only when SavePassword is set.
    virtual void SaveToRegistry(const std::string& name);
    // Base keys "SavePassword", "PasswordEncrypted", "Password" of the
    // section; the file name is made absolute first.
    virtual void LoadFromIni(const std::string& fileName, const std::string& section);
    // Writes the enciphered password whenever it is not empty; the file is
    // made readable by its owner only, since it now holds a password.
    virtual void SaveToIni(const std::string& fileName, const std::string& section);
    virtual std::string GetTypeName() const = 0;
    virtual void LoadFromParams(const TParamList& params) = 0;
    // The logon parameters as one text, each written by CmdLineParam; the
    // password is in clear (whoever shows the text masks it).
    virtual std::string GetCmdLineParams() const = 0;
    virtual std::string GetLogDescription() const { return {}; }

    // Every remembered connection name, decoded, in store order; "LastTime" is skipped.
    void GetRecentNames(std::vector<std::string>& names) const;
    // "Last" + role + "Server" in the registry key: the connection last used.
    std::string ReadLastName(const std::string& role = {}) const;
    void WriteLastName(const std::string& name, const std::string& role = {});

protected:
    // The key path of the remembered connection `name`.
    std::string ConnectionKey(const std::string& name) const;
    static TUserStore Store();
    // A missing value reads as false; stored as 0/1 integers.
    static bool ReadStoreBool(const TUserStore& store, const std::string& key,
                              const std::string& name);
    // A missing value fails with the registry's error naming the value.
    static long long ReadStoreInteger(const TUserStore& store, const std::string& key,
                                      const std::string& name);
    static std::string AbsoluteFileName(const std::string& fileName);
};

}  // namespace quarlen
