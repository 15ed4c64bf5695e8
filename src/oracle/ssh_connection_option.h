// The SSH settings of a database logon: which SSH server the tunnel logs on
// to and as whom. They sit in the remembered connection's key of the
// per-user store and in the logon section of session files, beside the
// logon's own values, and are written there only when the logon uses SSH.
//
// The stored password is enciphered with the password cipher of the logon
// options; the clear text lives only in SSHPassword.
#pragma once

#include <string>

#include "oracle/ssh_tunnel.h"

namespace quarlen {

class TSSHConnectionOption : public ISSHTunnelOption {
public:
    std::string SSHHost;
    int SSHPort = 22;
    std::string SSHUserName;
    bool SSHSavePassword = false;       // remember the password in the per-user store
    std::string SSHPassword;            // clear text, in memory only
    bool SSHPasswordEncrypted = false;  // the stored password was enciphered

    // "SSHHost", "SSHPort", "SSHUserName", "SSHSavePassword",
    // "SSHPasswordEncrypted", "SSHPassword" of the key. "SSHPort" and
    // "SSHSavePassword" are always written together with "UseSSH", so a
    // missing one fails with the store's error naming it;
    // "SSHPasswordEncrypted" reads as false when missing.
    void LoadFromRegistry(const std::string& keyPath) override;
    // The password is stored (enciphered) only when SSHSavePassword is set.
    void SaveToRegistry(const std::string& keyPath) const override;
    // Missing keys read as empty texts, port 22 and false.
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    // The enciphered password is written whenever it is not empty.
    void SaveToIni(const std::string& fileName, const std::string& section) const override;
    // Host, port, user name and password; the tunnel must be a TSSHConnection.
    void LoadFromTunnel(const ISSHTunnel& tunnel) override;
    void ApplyToTunnel(ISSHTunnel& tunnel) const override;
};

}  // namespace quarlen
