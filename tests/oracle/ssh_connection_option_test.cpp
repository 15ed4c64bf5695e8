// The SSH settings of a logon: the remembered connection's values in the
// per-user store, the keys of a session file's logon section, the copy into
// and out of the tunnel, and the settings travelling with an Oracle logon.
#include "oracle/ssh_connection_option.h"

#include <gtest/gtest.h>

#include "oracle/db_logon_option.h"
#include "oracle/ssh_connection.h"
#include "platform/ini_file.h"
#include "platform/user_store.h"
#include "session/password_cipher.h"
#include "support/error_text.h"
#include "support/scoped_config_home.h"

namespace quarlen {
namespace {

using test::MessageOf;

namespace fs = std::filesystem;

// The store key under which the registry tests save and load the option.
const char* const kKey = "Software\\Corvane\\OracleList\\scott@dbhost:1521:ORCL";

// Port 2222 and the non-empty fields differ from the defaults, so a load that fell back to
// defaults would show.
TSSHConnectionOption Sample(bool savePassword) {
    TSSHConnectionOption option;
    option.SSHHost = "bastion.example.com";
    option.SSHPort = 2222;
    option.SSHUserName = "tunnel";
    option.SSHSavePassword = savePassword;
    option.SSHPassword = "s3cret pw";
    return option;
}

class SSHOptionTest : public ::testing::Test {
protected:
    TUserStore Store() const { return TUserStore::Current(); }
    fs::path SessionFile() const { return home_.Dir() / "session.uld"; }

    test::ScopedConfigHome home_;
};

// In the store, an unsaved password is written as an empty string rather than left out, since the
// "(missing)" fallback must not appear. SSHPasswordEncrypted is 1 either way. Loading deciphers
// the saved password back to plain text.
TEST_F(SSHOptionTest, RegistryKeepsTheEncipheredPasswordOnlyWhenAskedTo) {
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        Sample(save).SaveToRegistry(kKey);
        std::string stored = Store().ReadString(kKey, "SSHPassword").value_or("(missing)");
        EXPECT_EQ(stored, save ? EncryptPassword("s3cret pw") : "");
        EXPECT_EQ(Store().ReadInteger(kKey, "SSHPasswordEncrypted"), 1);
        EXPECT_EQ(Store().ReadInteger(kKey, "SSHSavePassword"), save ? 1 : 0);

        TSSHConnectionOption loaded;
        loaded.LoadFromRegistry(kKey);
        EXPECT_EQ(loaded.SSHHost, "bastion.example.com");
        EXPECT_EQ(loaded.SSHPort, 2222);
        EXPECT_EQ(loaded.SSHUserName, "tunnel");
        EXPECT_EQ(loaded.SSHSavePassword, save);
        EXPECT_TRUE(loaded.SSHPasswordEncrypted);
        EXPECT_EQ(loaded.SSHPassword, save ? "s3cret pw" : "");
    }
}

// SSHPort and SSHSavePassword are required values. Deleting either after a full save makes the
// load throw "Invalid data type for" followed by that value's name.
TEST_F(SSHOptionTest, RegistryValuesWrittenTogetherWithUseSSHAreRequired) {
    for (const char* missing : {"SSHPort", "SSHSavePassword"}) {
        SCOPED_TRACE(missing);
        Sample(true).SaveToRegistry(kKey);
        TUserStore store = Store();
        store.DeleteValue(kKey, missing);
        TSSHConnectionOption loaded;
        EXPECT_EQ(MessageOf([&] { loaded.LoadFromRegistry(kKey); }),
                  std::string("Invalid data type for '") + missing + "'");
    }
}

// Without an SSHPasswordEncrypted value the flag loads as false, and the stored password is used
// without deciphering.
TEST_F(SSHOptionTest, RegistryPasswordOfAnOlderWriterWithoutTheEncipheredFlagIsTakenAsItIs) {
    TUserStore store = Store();
    store.WriteString(kKey, "SSHHost", "h");
    store.WriteInteger(kKey, "SSHPort", 22);
    store.WriteInteger(kKey, "SSHSavePassword", 1);
    store.WriteString(kKey, "SSHPassword", "plain");
    TSSHConnectionOption loaded;
    loaded.LoadFromRegistry(kKey);
    EXPECT_FALSE(loaded.SSHPasswordEncrypted);
    EXPECT_EQ(loaded.SSHPassword, "plain");
}

// Unlike the store, the session file gets the enciphered password even with SSHSavePassword off.
// The permission check requires that no group or other bits remain on the file after the save.
TEST_F(SSHOptionTest, IniAlwaysKeepsTheEncipheredPasswordInAFileOnlyItsOwnerReads) {
    Sample(false).SaveToIni(SessionFile().string(), "SourceDB");
    TIniFile ini(SessionFile());
    EXPECT_EQ(ini.ReadString("SourceDB", "SSHPassword", ""), EncryptPassword("s3cret pw"));
    EXPECT_EQ(ini.ReadString("SourceDB", "SSHPasswordEncrypted", ""), "1");
    EXPECT_EQ(ini.ReadString("SourceDB", "SSHSavePassword", ""), "0");
    EXPECT_EQ(ini.ReadString("SourceDB", "SSHPort", ""), "2222");
    EXPECT_EQ(
        fs::status(SessionFile()).permissions() & (fs::perms::group_all | fs::perms::others_all),
        fs::perms::none);

    TSSHConnectionOption loaded;
    loaded.LoadFromIni(SessionFile().string(), "SourceDB");
    EXPECT_EQ(loaded.SSHHost, "bastion.example.com");
    EXPECT_EQ(loaded.SSHPort, 2222);
    EXPECT_EQ(loaded.SSHUserName, "tunnel");
    EXPECT_FALSE(loaded.SSHSavePassword);
    EXPECT_EQ(loaded.SSHPassword, "s3cret pw");
}

// The object starts from Sample(true), which shows that every absent key is reset to its default
// rather than keeping the earlier value. The defaults are port 22, an empty user and password, and
// both flags false.
TEST_F(SSHOptionTest, IniSectionWithoutSSHKeysGivesTheDefaults) {
    TIniFile(SessionFile()).WriteString("SourceDB", "SSHHost", "gate");
    TSSHConnectionOption loaded = Sample(true);
    loaded.LoadFromIni(SessionFile().string(), "SourceDB");
    EXPECT_EQ(loaded.SSHHost, "gate");
    EXPECT_EQ(loaded.SSHPort, 22);
    EXPECT_EQ(loaded.SSHUserName, "");
    EXPECT_FALSE(loaded.SSHSavePassword);
    EXPECT_FALSE(loaded.SSHPasswordEncrypted);
    EXPECT_EQ(loaded.SSHPassword, "");
}

// With the enciphered flag set, a password that is not hexadecimal makes the load throw "Error:
// not a Hex String".
TEST_F(SSHOptionTest, IniPasswordThatIsNotHexadecimalFailsTheLoad) {
    TIniFile ini(SessionFile());
    ini.WriteString("SourceDB", "SSHPasswordEncrypted", "1");
    ini.WriteString("SourceDB", "SSHPassword", "not-hex");
    TSSHConnectionOption loaded;
    EXPECT_EQ(MessageOf([&] { loaded.LoadFromIni(SessionFile().string(), "SourceDB"); }),
              "Error: not a Hex String");
}

// ApplyToTunnel also selects password authentication, and the tunnel then reports local port 4217.
// Changing the tunnel's port to 22 before LoadFromTunnel shows the port is read from the tunnel,
// not kept from the earlier option.
TEST_F(SSHOptionTest, TunnelTakesAndGivesHostPortUserAndPassword) {
    TSSHConnection tunnel;
    Sample(true).ApplyToTunnel(tunnel);
    EXPECT_EQ(tunnel.Host, "bastion.example.com");
    EXPECT_EQ(tunnel.Port, 2222);
    EXPECT_EQ(tunnel.UserName, "tunnel");
    EXPECT_EQ(tunnel.Password, "s3cret pw");
    EXPECT_EQ(tunnel.AuthenticationKind, "Password");
    EXPECT_EQ(tunnel.LocalPort(), 4217);

    tunnel.Port = 22;
    TSSHConnectionOption back;
    back.LoadFromTunnel(tunnel);
    EXPECT_EQ(back.SSHHost, "bastion.example.com");
    EXPECT_EQ(back.SSHPort, 22);
    EXPECT_EQ(back.SSHUserName, "tunnel");
    EXPECT_EQ(back.SSHPassword, "s3cret pw");
}

// With the tunnel registered, an Oracle logon option carries the SSH
// settings through the store and the session file exactly when it uses SSH.
class OracleSSHOptionTest : public SSHOptionTest {
protected:
    void SetUp() override { RegisterSSHTunnel(); }
    // TearDown passes an empty provider so tests run after this one do not see the registered
    // tunnel.
    void TearDown() override { SetSSHTunnelProvider({}); }

    // SSHOption is reached through a pointer and cast to TSSHConnectionOption to take the sample
    // values.
    static void Fill(TOracleDBLogonOption& option, bool useSSH) {
        option.Username = "scott";
        option.Password = "tiger";
        option.Protocol = kTcpIpConnect;
        option.Server = "dbhost";
        option.Database = "ORCL";
        option.UseSSH = useSSH;
        static_cast<TSSHConnectionOption&>(*option.SSHOption) = Sample(true);
    }
};

// The same logon is checked through both the session file and the store. With UseSSH off, no
// SSHHost key is written. Either load then gives the default SSH values (empty host and password,
// port 22), even though Fill set sample values.
TEST_F(OracleSSHOptionTest, SettingsTravelWithTheLogonOnlyWhenItUsesSSH) {
    for (bool useSSH : {true, false}) {
        SCOPED_TRACE(useSSH);
        fs::path file = home_.Dir() / (useSSH ? "ssh.uld" : "direct.uld");
        TOracleDBLogonOption option;
        Fill(option, useSSH);
        option.SaveToIni(file.string(), "SourceDB");
        option.SaveToRegistry(useSSH ? "ssh" : "direct");
        EXPECT_EQ(TIniFile(file).ValueExists("SourceDB", "SSHHost"), useSSH);

        for (bool fromIni : {true, false}) {
            TOracleDBLogonOption loaded;
            if (fromIni)
                loaded.LoadFromIni(file.string(), "SourceDB");
            else
                loaded.LoadFromRegistry(useSSH ? "ssh" : "direct");
            auto& ssh = static_cast<TSSHConnectionOption&>(*loaded.SSHOption);
            EXPECT_EQ(loaded.UseSSH, useSSH);
            EXPECT_EQ(ssh.SSHHost, useSSH ? "bastion.example.com" : "");
            EXPECT_EQ(ssh.SSHPort, useSSH ? 2222 : 22);
            EXPECT_EQ(ssh.SSHPassword, useSSH ? "s3cret pw" : "");
        }
    }
}

}  // namespace
}  // namespace quarlen
