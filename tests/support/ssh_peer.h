// The SSH peer of the tunnel tests: Debian's sshd on a free loopback port
// with its own config file, a host key and client keys made for the test,
// and a TCP echo service to forward to.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/test_env.h"

namespace quarlen::test {

// sshd for the user running the tests, who may log on with ClientKey() and,
// when PasswordLogin(), with Password(). Stopped by its PID on destruction.
class SshServer {
public:
    SshServer();
    ~SshServer();
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    // Empty when sshd runs; else why it could not be started.
    const std::string& Problem() const { return problem_; }
    int Port() const { return port_; }
    std::string User() const;

    // A private key listed in authorized_keys, and one that is not.
    std::filesystem::path ClientKey() const { return dir_ / "client_ed25519"; }
    std::filesystem::path UnknownKey() const { return dir_ / "other_ed25519"; }
    std::filesystem::path HostPublicKey() const { return dir_ / "host_ed25519.pub"; }

    // Password logons are checked against the password database; the
    // server gets its own copy holding Password() for the user, bound over
    // /etc/shadow in a mount namespace of its own (root with mount rights
    // only). Empty when that was not possible, with the reason.
    bool PasswordLogin() const { return passwordProblem_.empty(); }
    const std::string& PasswordProblem() const { return passwordProblem_; }
    static std::string Password() { return "tunnel-Pw 1"; }

    // "[127.0.0.1]:port ssh-ed25519 AAAA...": the known_hosts line of the host key.
    std::string KnownHostsLine() const;
    // "SHA256:..." of the host key, as ssh-keygen shows it.
    std::string HostKeyFingerprint() const;

    // Ends the server's per-connection processes (by their PIDs), as a
    // server shutdown or a network failure would.
    void DropSessions() const;

private:
    bool Start(const std::vector<std::string>& argv);

    ScratchDir scratch_;
    std::filesystem::path dir_;
    std::string problem_;
    std::string passwordProblem_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> sshd_;
};

// "SHA256:..." and the size in bits of a key file, from ssh-keygen -l.
struct KeyListing {
    std::string fingerprint;
    int bits = 0;
};
KeyListing ListKey(const std::filesystem::path& keyFile);

// Echoes every byte back on every connection; a half-closed connection is
// half-closed back. Serves on its own threads until destroyed.
class EchoServer {
public:
    EchoServer();
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;
    int Port() const { return port_; }

private:
    void AcceptLoop();
    void Echo(int fd);

    int listener_ = -1;
    int port_ = 0;
    std::vector<int> connections_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

// A blocking connection to 127.0.0.1:port whose reads and writes give up
// after 10 seconds; -1 when refused.
int ConnectLoopback(int port);
// Sends bytes on one thread while reading on this one until the peer ends:
// what came back.
std::string RoundTrip(int fd, const std::string& bytes);

// Listening sockets on 127.0.0.1 that keep ports busy while they live.
class PortBlocker {
public:
    // False (and nothing held) when any of the ports cannot be taken.
    bool Hold(int firstPort, int count);
    ~PortBlocker();

private:
    std::vector<int> sockets_;
};

}  // namespace quarlen::test
