/*
 * Sets up an SSH port forward with libssh. Connect drops any earlier tunnel. LogOn then dials the
 * server itself, hands the socket to a new session, checks the server key and authenticates.
 * Connect then binds a loopback listener on the first free port of the range and gives the session
 * and listener to a TSSHForwarder. Disconnect destroys the forwarder before freeing the session,
 * and any exception in Connect runs Disconnect, so no half-made tunnel is kept.
 */
#include "oracle/ssh_connection.h"

#include <arpa/inet.h>
#include <libssh/libssh.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "oracle/ssh_connection_option.h"
#include "oracle/ssh_forwarder.h"
#include "oracle/ssh_server_key.h"
#include "platform/socket_wait.h"

namespace quarlen {

namespace {

const char* const kNoFreePortMessage = "Can not use SSH tunneling: bing listen port error.";

std::string SessionError(ssh_session session) {
    const char* error = ssh_get_error(session);
    // A null or empty libssh message is reported as "unknown error", so the text never ends in ":
    // ".
    return error && *error ? error : "unknown error";
}

// A socket connected to the SSH server with keep-alive on, so that a tunnel
// whose server vanished is noticed; the connect waits no longer than the
// SSH timeout and ends at a stop request. libssh takes the socket over.
int DialSSHServer(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string server = host + ":" + std::to_string(port);
    int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0)
        throw std::runtime_error("Can not connect to SSH server " + server + ": " +
                                 ::gai_strerror(rc));
    int error = ECONNREFUSED;
    for (addrinfo* address = list; address; address = address->ai_next) {
        int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC,
                          address->ai_protocol);
        if (fd < 0) continue;
        // Each address gets the whole timeout: 15000 ms with kSSHTimeoutSeconds at 15.
        error = ConnectWithin(fd, address->ai_addr, address->ai_addrlen,
                              kSSHTimeoutSeconds * 1000);
        if (error == 0) {
            ::freeaddrinfo(list);
            SetKeepAlive(fd);
            return fd;
        }
        ::close(fd);
        // A timeout or a stop request ends the search instead of waiting again on the next
        // address; any other failure moves on to the next address.
        if (error == ECANCELED || error == ETIMEDOUT) break;
    }
    ::freeaddrinfo(list);
    throw std::runtime_error("Can not connect to SSH server " + server + ": " +
                             (error == ECANCELED ? "the wait was ended by a stop request"
                                                 : std::strerror(error)));
}

void SetOption(ssh_session session, ssh_options_e option, const void* value) {
    if (ssh_options_set(session, option, value) != SSH_OK)
        throw std::runtime_error("Can not set up the SSH client: " + SessionError(session));
}

// A socket listening on 127.0.0.1:port, or -1 when the port is taken. A
// port left in TIME_WAIT by an earlier tunnel counts as free.
int ListenOn(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("Can not use SSH tunneling: ") + std::strerror(errno));
    // SO_REUSEADDR is what lets a port still in TIME_WAIT be bound again.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A failed bind or a failed listen closes the socket and gives -1, so the caller moves on to
    // the next port.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd, SOMAXCONN) == 0)
        return fd;
    ::close(fd);
    return -1;
}

}  // namespace

TSSHConnection::TSSHConnection() = default;

TSSHConnection::~TSSHConnection() { Disconnect(); }

void TSSHConnection::Connect(const std::string& destHost, int destPort) {
    Disconnect();
    try {
        LogOn();
        int listener = -1;
        // Tries at most kSSHLocalPortCount ports from localPort_, never above 65535: from 4217 it
        // tries 4217 to 4236, and from 65530 only 65530 to 65535. The port found replaces
        // localPort_, so if 4219 is the first free one, the next Connect starts there.
        for (int port = localPort_;
             listener < 0 && port < localPort_ + kSSHLocalPortCount && port <= 65535; ++port) {
            listener = ListenOn(port);
            if (listener >= 0) localPort_ = port;
        }
        if (listener < 0) throw std::runtime_error(kNoFreePortMessage);
        forwarder_ = std::make_unique<TSSHForwarder>(session_, listener, destHost, destPort);
    } catch (...) {
        // Releases the session LogOn may have made before the error leaves.
        Disconnect();
        throw;
    }
}

void TSSHConnection::LogOn() {
    if (Host.empty())
        throw std::runtime_error("Can not connect to the SSH server: no SSH host is set.");
    session_ = ssh_new();
    if (!session_) throw std::runtime_error("Can not create the SSH client");
    std::string knownHosts = SSHKnownHostsFile().string();
    long timeout = kSSHTimeoutSeconds;
    int port = Port;
    int noDelay = 1;
    bool processConfig = false;
    // The user's ~/.ssh/config could change host, port or user behind the
    // settings' back; the accepted keys are the program's own store only.
    SetOption(session_, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    SetOption(session_, SSH_OPTIONS_HOST, Host.c_str());
    SetOption(session_, SSH_OPTIONS_PORT, &port);
    if (!UserName.empty()) SetOption(session_, SSH_OPTIONS_USER, UserName.c_str());
    SetOption(session_, SSH_OPTIONS_TIMEOUT, &timeout);
    SetOption(session_, SSH_OPTIONS_NODELAY, &noDelay);
    SetOption(session_, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
    SetOption(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.c_str());
    socket_t fd = DialSSHServer(Host, Port);
    // Until this option succeeds, the socket is still this code's to close; after it, the session
    // has it.
    if (ssh_options_set(session_, SSH_OPTIONS_FD, &fd) != SSH_OK) {
        ::close(fd);
        throw std::runtime_error("Can not set up the SSH client: " + SessionError(session_));
    }
    if (ssh_connect(session_) != SSH_OK)
        throw std::runtime_error("Can not connect to SSH server " + Host + ":" +
                                 std::to_string(Port) + ": " + SessionError(session_));
    // The key check comes before authentication, so no password or key is sent to a server whose
    // key is refused.
    VerifySSHServerKey(session_, Host, Port);
    Authenticate();
}

void TSSHConnection::Authenticate() {
    int result;
    std::string what;
    if (AuthenticationKind == "Password") {
        result = ssh_userauth_password(session_, nullptr, Password.c_str());
        what = "the password";
    } else if (!PrivateKeyFile.empty()) {
        ssh_key key = nullptr;
        if (ssh_pki_import_privkey_file(PrivateKeyFile.c_str(),
                                        Password.empty() ? nullptr : Password.c_str(), nullptr,
                                        nullptr, &key) != SSH_OK) {
            throw std::runtime_error(
                "Can not read the SSH private key file \"" + PrivateKeyFile +
                "\": it is missing, not a private key, or its passphrase is wrong.");
        }
        result = ssh_userauth_publickey(session_, nullptr, key);
        ssh_key_free(key);
        what = "the key \"" + PrivateKeyFile + "\"";
    } else {
        // Tries the agent and the default identities; Password, when set, is the passphrase for
        // those key files.
        result = ssh_userauth_publickey_auto(session_, nullptr,
                                             Password.empty() ? nullptr : Password.c_str());
        what = "every key of the SSH agent and of ~/.ssh";
    }
    std::string server = Host + ":" + std::to_string(Port);
    // Any result other than success, denied or partial is reported with libssh's own message.
    switch (result) {
        case SSH_AUTH_SUCCESS:
            return;
        case SSH_AUTH_DENIED:
            throw std::runtime_error("The SSH server " + server + " refused " + what +
                                     " of user \"" + UserName + "\".");
        case SSH_AUTH_PARTIAL:
            throw std::runtime_error(
                "The SSH server " + server + " accepted " + what + " of user \"" + UserName +
                "\" but asks for a further authentication, which is not supported.");
        default:
            throw std::runtime_error("SSH authentication at " + server +
                                     " failed: " + SessionError(session_));
    }
}

void TSSHConnection::Disconnect() {
    // The forwarder was given session_, so it is destroyed before the session is disconnected and
    // freed.
    forwarder_.reset();
    if (!session_) return;
    ssh_disconnect(session_);
    ssh_free(session_);
    session_ = nullptr;
}

// Active only while a forwarder exists and reports itself running; a forwarder that no longer runs
// makes this false before any Disconnect.
bool TSSHConnection::IsActive() const { return forwarder_ && forwarder_->Running(); }

std::string TSSHConnection::LastForwardError() const {
    return forwarder_ ? forwarder_->LastError() : std::string();
}

void RegisterSSHTunnel() {
    // The first factory makes tunnels and the second their options, each returning a new object as
    // the interface type.
    SetSSHTunnelProvider(
        {[] { return std::unique_ptr<ISSHTunnel>(std::make_unique<TSSHConnection>()); },
         [] {
             return std::unique_ptr<ISSHTunnelOption>(std::make_unique<TSSHConnectionOption>());
         }});
}

}  // namespace quarlen
