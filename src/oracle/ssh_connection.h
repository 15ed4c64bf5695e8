// The SSH tunnel of a database logon: logs on to an SSH server and forwards
// a local port on 127.0.0.1 to a host and port as the SSH server sees them,
// so that the database connection can go to 127.0.0.1 and that port.
//
// - The local port is the first free one from LocalPort() on (4217 at
//   creation), 20 ports at most; the port found is kept for the next connect.
// - Authentication: password when AuthenticationKind is "Password", else
//   public key (PrivateKeyFile, or the default identities and the agent).
// - The server's key is checked against the accepted keys
//   (oracle/ssh_server_key.h); an unknown key is asked about or refused.
// - The listener accepts on 127.0.0.1 only: the forwarded port reaches the
//   database, so other hosts must not be able to use it.
// - The forwarding runs on a background thread that owns the SSH session
//   until Disconnect.
#pragma once

#include <memory>
#include <string>

#include "oracle/ssh_tunnel.h"

struct ssh_session_struct;

namespace quarlen {

class TSSHForwarder;

inline constexpr int kFirstSSHLocalPort = 4217;
inline constexpr int kSSHLocalPortCount = 20;
inline constexpr int kSSHTimeoutSeconds = 15;

class TSSHConnection : public ISSHTunnel {
public:
    TSSHConnection();
    ~TSSHConnection() override;
    TSSHConnection(const TSSHConnection&) = delete;
    TSSHConnection& operator=(const TSSHConnection&) = delete;

    std::string Host;
    int Port = 22;
    std::string UserName;
    // The password, or for public-key authentication the key's passphrase.
    std::string Password;
    std::string AuthenticationKind = "Password";
    // Public-key authentication with this private key file; when empty,
    // with the user's default keys (~/.ssh) and the SSH agent.
    std::string PrivateKeyFile;

    // Closes a tunnel left open, logs on, checks the server's key, listens on
    // the first free local port and forwards it to destHost:destPort as the
    // SSH server resolves them. Fails with "Can not use SSH tunneling: bing
    // listen port error." when no port of the range is free, else with the
    // SSH client's message; nothing is left open after a failure.
    void Connect(const std::string& destHost, int destPort) override;
    // Stops the forwarding (closing the forwarded connections), then logs off.
    void Disconnect() override;
    bool IsActive() const override;
    int LocalPort() const override { return localPort_; }
    // The first local port the next connect tries.
    void SetLocalPort(int port) { localPort_ = port; }
    // Why the last forwarded connection failed, empty when none did: the
    // database client only sees its connection closed.
    std::string LastForwardError() const;

private:
    void LogOn();
    void Authenticate();

    int localPort_ = kFirstSSHLocalPort;
    ssh_session_struct* session_ = nullptr;
    std::unique_ptr<TSSHForwarder> forwarder_;
};

// Makes new database logons and their options use TSSHConnection and
// TSSHConnectionOption. Called once at start, before any logon is created.
void RegisterSSHTunnel();

}  // namespace quarlen
