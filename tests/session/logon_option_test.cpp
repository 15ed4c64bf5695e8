/*
 * Tests the logon-option layer: the DES-based password cipher against fixed known answers, the
 * reading and quoting of name=value parameters, and how a TLogonOption subclass saves and loads
 * its password through the per-user store and INI files. A minimal TTestLogonOption supplies the
 * abstract members so the base class's storage code runs unchanged. The LogonOptionStore fixture
 * gives each test its own config home, whose Dir() also holds the INI files. Hex helpers turn the
 * vectors into raw bytes and back, so ciphertexts compare as upper-case text.
 */
#include "session/logon_option.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/user_store.h"
#include "session/password_cipher.h"
#include "support/scoped_config_home.h"
#include "support/shell_words.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScopedConfigHome;

// Turns each pair of hex digits into one byte, high digit first; the loop needs i + 1 inside the
// string, so a trailing odd digit is dropped ("ABC" gives the single byte 0xAB).
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Writes each byte as two upper-case digits, high nibble first (0x3F becomes "3F"), matching the
// case of the expected strings; iterating as unsigned char keeps bytes above 0x7F from shifting as
// negative values.
std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Keeps only the nine rwx bits of owner, group and others and drops set-uid, set-gid and sticky,
// so the result can be compared directly with kOwnerReadWrite.
fs::perms AccessBits(const fs::path& file) {
    return fs::status(file).permissions() &
           (fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
}

// Mode 0600, which every file holding password text must end up with.
const fs::perms kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;

// --- Password cipher ---------------------------------------------------------

struct DesVector {
    // Each member is 16 hex digits, that is one 8-byte DES block.
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published DES known-answer values (FIPS 81 example and the NBS/Stallings vectors).
TEST(PasswordCipher, DesBlockMatchesKnownVectors) {
    const DesVector vectors[] = {
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key);
        // Both directions are checked: the last argument true gives the cipher block, false takes
        // the cipher block back to the plain one.
        EXPECT_EQ(ToHex(DesEcbBlock(FromHex(v.key), FromHex(v.plain), true)), v.cipher);
        EXPECT_EQ(ToHex(DesEcbBlock(FromHex(v.key), FromHex(v.cipher), false)), v.plain);
    }
}

// Expected texts made with the openssl command line, independent of this code:
//   key = first 8 upper-case hex digits of MD5("Qz7#k") = "6B751DF7"
//   printf '<password, NUL-padded to 8n>' |
//       openssl enc -des-ecb -nopad -K 3642373531444637 -provider legacy -provider default | xxd -p
//       -u
TEST(PasswordCipher, EnciphersToTheExpectedTexts) {
    // Each started 8-byte block yields 16 hex digits: "password" fills exactly one block,
    // "password1" needs two, and the empty password maps to the empty text both ways.
    const std::pair<std::string, std::string> cases[] = {
        {"tiger", "436774F2A09AE9C1"},
        {"password", "5B32286367DCD2C1"},
        {"password1", "5BA3DECF783CEA2BC1851BB8B2DE5FB7"},
        {"p\xC3\xA4ssw\xC3\xB6rd", "AA64F68DA2EB4D0EAE8152F7A610A75E"},
        {"", ""},
    };
    for (const auto& [clear, hex] : cases) {
        SCOPED_TRACE(clear);
        EXPECT_EQ(EncryptPassword(clear), hex);
        // Deciphering must strip the NUL padding, since "tiger" comes back without its three pad
        // bytes.
        EXPECT_EQ(DecryptPassword(hex), clear);
    }
}

TEST(PasswordCipher, RoundTripsAndSizes) {
    // Lengths around the 8-byte block size, characters that matter to INI and shell syntax, bytes
    // above 0x7F, and an inner NUL built with an explicit length so the string keeps all 7 bytes.
    const std::string passwords[] = {
        "",
        "a",
        "12345678",
        "123456789",
        " leading and trailing ",
        "quote\"=;",
        "\xE5\xAF\x86\xE7\xA0\x81 \xF0\x9F\x94\x91",
        std::string("mid\0nul", 7),
    };
    for (const auto& password : passwords) {
        SCOPED_TRACE(password);
        std::string hex = EncryptPassword(password);
        // Padding rounds up to whole blocks and each byte becomes two digits: 9 bytes give (9 + 7)
        // / 8 = 2 blocks, 32 digits; 8 bytes give 16; 0 bytes give 0.
        EXPECT_EQ(hex.size(), (password.size() + 7) / 8 * 16);
        EXPECT_EQ(DecryptPassword(hex), password);
        // The cleartext must not appear in the hex; for the empty password a byte hex never
        // contains is searched instead, because find("") always matches at 0.
        EXPECT_EQ(hex.find(password.empty() ? std::string("\x01") : password), std::string::npos);
    }
}

TEST(PasswordCipher, ReadingRules) {
    // "secret12" is exactly one block, so the junk appended below falls outside its 16 digits.
    std::string hex = EncryptPassword("secret12");
    std::string lower;
    for (char c : hex) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Lower-case digits are accepted on reading.
    EXPECT_EQ(DecryptPassword(lower), "secret12");
    // An odd last digit and an incomplete block are ignored.
    EXPECT_EQ(DecryptPassword(hex + "A"), "secret12");
    // "0102" is only 2 bytes, short of an 8-byte block, so it is ignored rather than refused.
    EXPECT_EQ(DecryptPassword(hex + "0102"), "secret12");
    // Bytes that are not UTF-8 come from an older 8-bit tool: ISO-8859-1.
    EXPECT_EQ(DecryptPassword(EncryptPassword("\xE9t\xE9")), "\xC3\xA9t\xC3\xA9");
}

TEST(PasswordCipher, Failures) {
    // Each case pairs a text that is not all hex with a trace label: a bad letter, a wholly bad
    // pair and an inner blank must all give the same message.
    const std::pair<std::string, std::string> badHex[] = {
        {"5B95C394EDE4003G", "G"}, {"XY", "X"}, {"12 4", "blank"}};
    for (const auto& [text, why] : badHex) {
        SCOPED_TRACE(why);
        try {
            DecryptPassword(text);
            // Reached only if DecryptPassword returned normally.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Error: not a Hex String");
        }
    }
    try {
        // A trailing NUL is refused on enciphering, because NUL is the pad byte and deciphering
        // would strip it; an inner NUL, as in the round-trip test, is kept.
        EncryptPassword(std::string("pw\0", 3));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
    }
}

// --- Parameters ---------------------------------------------------------------

TEST(LogonParams, ValuesByName) {
    // Names match case-insensitively, the value is everything after the first '=', the first of
    // duplicated names wins ("Mode=a=b" over "mode=second"), and an entry with no '=' such as
    // "plain" gives an empty value like a missing name.
    TParamList params = {
        "plain", "Mode=a=b", "mode=second", "Empty=", " user = x", "oracle_user=  ", "user=  u1  "};
    EXPECT_EQ(ParamValue(params, "MODE"), "a=b");
    EXPECT_EQ(ParamValue(params, "empty"), "");
    EXPECT_EQ(ParamValue(params, "missing"), "");
    EXPECT_EQ(ParamValue(params, "plain"), "");
    // The first name's value is trimmed and, when blank, the second name is used: "oracle_user"
    // holds only blanks, so "user" applies; " user = x" does not count as "user" because names are
    // not trimmed, giving "u1" rather than "x".
    EXPECT_EQ(TrimmedParam(params, "oracle_user", "user"), "u1");
    // A non-blank value for the first name stops the lookup there.
    EXPECT_EQ(TrimmedParam(params, "mode", "user"), "a=b");
}

// Every value must reach the program unchanged through a POSIX shell.
TEST(LogonParams, CmdLineParamSurvivesTheShell) {
    // Values a shell would expand or split: blanks, quotes, $ and backticks, backslashes, globs, !
    // and the empty value.
    const std::string values[] = {
        "plain",         "two words",    "quote\"inside", "$HOME and ${X}",    "back`tick`",
        "back\\slash\\", "single'quote", "star * ? !",    "\xC3\xA9t\xC3\xA9", ""};
    std::string line;
    for (const auto& v : values) line += CmdLineParam("p", v);
    // Each parameter starts with a blank and wraps the value in double quotes, so pieces can
    // simply be concatenated into one line.
    EXPECT_EQ(CmdLineParam("mongo_host", "h"), " mongo_host=\"h\"");

    // One word per value shows that quoting kept every value whole, including the empty one.
    std::vector<std::string> args = test::ShellWords(line);
    ASSERT_EQ(args.size(), std::size(values));
    for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(args[i], "p=" + values[i]);
}

// --- Remembered connections and INI sections -----------------------------------

class TTestLogonOption : public TLogonOption {
public:
    std::string ClassName() const override { return "TTestLogonOption"; }
    std::string GetRegistryKey() const override { return "Software\\Corvane\\TestList"; }
    bool Validate() override { return true; }
    std::string GetTypeName() const override { return "Test"; }
    void LoadFromParams(const TParamList& params) override {
        Password = ParamValue(params, "password");
    }
    std::string GetCmdLineParams() const override {
        return CmdLineParam("test_password", Password);
    }
};

class LogonOptionStore : public ::testing::Test {
protected:
    ScopedConfigHome home_;
    TTestLogonOption option_;
    // Same key GetRegistryKey returns, so tests can read what the option wrote; each saved name
    // becomes a subkey under it.
    std::string key_ = "Software\\Corvane\\TestList";
};

TEST_F(LogonOptionStore, SavePasswordDecidesWhatTheRegistryKeeps) {
    option_.Password = "s3cr\xC3\xABt";
    option_.SavePassword = true;
    // The same password is saved under two names, once with SavePassword on and once off, to
    // compare what each keeps.
    option_.SaveToRegistry("kept");
    option_.SavePassword = false;
    option_.SaveToRegistry("dropped");

    TUserStore store = TUserStore::Current();
    EXPECT_EQ(store.ReadString(key_ + "\\kept", "Password"), EncryptPassword("s3cr\xC3\xABt"));
    EXPECT_EQ(store.ReadString(key_ + "\\dropped", "Password"), "");
    EXPECT_EQ(store.ReadInteger(key_ + "\\kept", "Save Password"), 1);
    EXPECT_EQ(store.ReadInteger(key_ + "\\dropped", "Save Password"), 0);
    // With SavePassword off the password text is blank, yet PasswordEncrypted is still written as
    // 1.
    EXPECT_EQ(store.ReadInteger(key_ + "\\dropped", "PasswordEncrypted"), 1);
    // The store's file must hold no trace of the cleartext and stay private to the owner.
    EXPECT_EQ(ReadFileBytes(store.FileName()).find("s3cr"), std::string::npos);
    EXPECT_EQ(AccessBits(store.FileName()), kOwnerReadWrite);

    TTestLogonOption loaded;
    loaded.LoadFromRegistry("kept");
    EXPECT_EQ(loaded.Password, "s3cr\xC3\xABt");
    EXPECT_TRUE(loaded.SavePassword);
    EXPECT_TRUE(loaded.PasswordEncrypted);
    // Loading a second name into the same object replaces the earlier password and flags rather
    // than keeping them.
    loaded.LoadFromRegistry("dropped");
    EXPECT_EQ(loaded.Password, "");
    EXPECT_FALSE(loaded.SavePassword);
}

TEST_F(LogonOptionStore, LoadsOlderAndPartialEntries) {
    TUserStore store = TUserStore::Current();
    // Entries written by hand: one with a cleartext password and no flags, one flagged as
    // enciphered whose text is not hex.
    store.WriteString(key_ + "\\clear", "Password", "plain pw");
    store.WriteString(key_ + "\\broken", "Password", "NOT-HEX");
    store.WriteInteger(key_ + "\\broken", "PasswordEncrypted", 1);

    // Both flags are set first, so the checks show that missing flags load as false instead of
    // keeping old values.
    option_.SavePassword = option_.PasswordEncrypted = true;
    option_.LoadFromRegistry("clear");
    EXPECT_EQ(option_.Password, "plain pw");
    EXPECT_FALSE(option_.SavePassword);
    EXPECT_FALSE(option_.PasswordEncrypted);
    // The inner catch checks the message, then rethrows so EXPECT_THROW also sees the exception
    // type.
    EXPECT_THROW(
        {
            try {
                option_.LoadFromRegistry("broken");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Error: not a Hex String");
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(LogonOptionStore, RecentNamesAndLastName) {
    option_.SaveToRegistry("u@host:1:db");
    option_.SaveToRegistry("DOMAIN\\user@srv");
    TUserStore::Current().WriteString(key_ + "\\old_$slash$_style", "Password", "");
    TUserStore::Current().WriteString(key_ + "\\LastTime", "Password", "");

    // A backslash in a name is stored as "//" in the subkey name.
    EXPECT_TRUE(TUserStore::Current().KeyExists(key_ + "\\DOMAIN//user@srv"));
    // The list is cleared before filling, so "stale" must vanish.
    std::vector<std::string> names = {"stale"};
    option_.GetRecentNames(names);
    // Both stored forms of a backslash, "//" and the older "_$slash$_", are decoded, and the
    // LastTime subkey is not listed as a name.
    EXPECT_EQ(names, (std::vector<std::string>{"u@host:1:db", "DOMAIN\\user@srv", "old\\style"}));

    // Nothing written yet gives an empty name.
    EXPECT_EQ(option_.ReadLastName(), "");
    option_.WriteLastName("DOMAIN\\user@srv");
    // A second argument selects the value: with "Dest" the name goes to LastDestServer instead of
    // LastServer, both at the list key itself.
    option_.WriteLastName("u@host:1:db", "Dest");
    EXPECT_EQ(option_.ReadLastName(), "DOMAIN\\user@srv");
    EXPECT_EQ(option_.ReadLastName("Dest"), "u@host:1:db");
    EXPECT_EQ(TUserStore::Current().ReadString(key_, "LastDestServer"), "u@host:1:db");
    EXPECT_EQ(TUserStore::Current().ReadString(key_, "LastServer"), "DOMAIN\\user@srv");
}

TEST_F(LogonOptionStore, IniSectionKeepsThePasswordEncipheredAndTheFilePrivate) {
    // The file starts with another section and mode 0644, to show SaveToIni adds its section
    // beside it and narrows the mode.
    fs::path file = home_.Dir() / "emp.uld";
    test::WriteFileBytes(file, "[Convert]\r\nConvertType=TableToMongoCollection\r\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);

    option_.Password = "pa ss";
    option_.SavePassword = false;
    option_.SaveToIni(file.string(), "TargetDB");

    EXPECT_EQ(AccessBits(file), kOwnerReadWrite);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("TargetDB", "SavePassword", "?"), "0");
    EXPECT_EQ(ini.ReadString("TargetDB", "PasswordEncrypted", "?"), "1");
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", "?"), EncryptPassword("pa ss"));
    EXPECT_EQ(ini.ReadString("Convert", "ConvertType", "?"), "TableToMongoCollection");
    // The cleartext, blank included, must not appear in the file's bytes.
    EXPECT_EQ(ReadFileBytes(file).find("pa ss"), std::string::npos);

    TTestLogonOption loaded;
    loaded.LoadFromIni(file.string(), "TargetDB");
    EXPECT_EQ(loaded.Password, "pa ss");
    EXPECT_TRUE(loaded.PasswordEncrypted);
    EXPECT_FALSE(loaded.SavePassword);

    // A file that does not exist yet is also created private, and an empty password is written as
    // an empty value rather than left out, since the "?" default is not returned.
    fs::path fresh = home_.Dir() / "new.ulq";
    option_.Password.clear();
    option_.SaveToIni(fresh.string(), "TargetDB");
    EXPECT_EQ(AccessBits(fresh), kOwnerReadWrite);
    EXPECT_EQ(TIniFile(fresh).ReadString("TargetDB", "Password", "?"), "");
}

TEST_F(LogonOptionStore, IniDefaultsAndRelativeNames) {
    fs::path file = home_.Dir() / "s.uld";
    // Only a cleartext Password key, with neither flag present.
    test::WriteFileBytes(file, "[TargetDB]\r\nPassword=clear\r\n");
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    // Changes into the folder so the bare name "s.uld" has to resolve against the working
    // directory; the old directory is restored right after loading.
    ASSERT_EQ(::chdir(home_.Dir().Path().c_str()), 0);
    option_.SavePassword = option_.PasswordEncrypted = true;
    // The section is named in lower case, so finding [TargetDB] shows the section lookup ignores
    // case.
    option_.LoadFromIni("s.uld", "targetdb");
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_EQ(option_.Password, "clear");
    EXPECT_FALSE(option_.SavePassword);
    // Missing flags load as false, and the password is taken as cleartext.
    EXPECT_FALSE(option_.PasswordEncrypted);
}

}  // namespace
}  // namespace quarlen
