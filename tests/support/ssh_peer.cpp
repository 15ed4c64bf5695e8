/*
 * Runs the network peers for the SSH tests: a private sshd on a loopback port, a TCP echo service,
 * and helpers that connect, send bytes through and back, and keep ports busy. The SshServer
 * constructor does its setup in order: keys in a scratch folder, an authorized_keys copy of the
 * client key, an optional password database, then the config file and the start. When a step
 * cannot be done, it records a reason in problem_ or passwordProblem_ instead of throwing.
 * EchoServer accepts on its own thread and echoes each connection on another thread; its
 * destructor shuts the sockets down before joining, so blocked accept and recv calls return.
 */
#include "support/ssh_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace quarlen::test {

namespace fs = std::filesystem;

namespace {

const char* const kSshd = "/usr/sbin/sshd";

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

bool MakeKey(const fs::path& file, const std::string& type = "ed25519") {
    // Writes file and file.pub with no passphrase, an ed25519 key unless another type is given;
    // true when ssh-keygen exits with 0.
    return RunCommand("ssh-keygen -q -t " + type + " -N '' -C quarlen-test -f " + Quoted(file)) ==
           0;
}

std::string FirstLine(const fs::path& file) {
    // Empty when the file is missing or empty.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The password database with the user's entry holding `password`.
bool WriteShadowCopy(const fs::path& file, const std::string& user, const std::string& password,
                     std::string* why) {
    const char* script =
        "import crypt,sys; print(crypt.crypt(sys.argv[1], crypt.mksalt(crypt.METHOD_SHA512)))";
    std::string hash;
    std::string command =
        std::string(QUARLEN_SYSTEM_PYTHON) + " -W ignore -c \"" + script + "\" '" + password + "'";
    // The password is hashed as SHA-512 crypt by the system Python. On failure the captured output
    // becomes the reason.
    if (RunCommand(command, &hash) != 0) {
        *why = "cannot hash a password with Python's crypt module: " + hash;
        return false;
    }
    // Strips the newline that print adds. On an output made only of newlines, find_last_not_of
    // gives npos, and npos + 1 wraps to 0, which erases everything.
    hash.erase(hash.find_last_not_of("\r\n") + 1);
    std::ifstream in("/etc/shadow");
    std::ostringstream out;
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(user + ":", 0) == 0) {
            // Only the password field of the user's line is replaced: rest points at the colon
            // that ends that field, so the later fields stay, and "u:x:1:" becomes "u:<hash>:1:".
            // A line with no second colon keeps only the user and the hash.
            size_t rest = line.find(':', user.size() + 1);
            line = user + ":" + hash + (rest == std::string::npos ? "" : line.substr(rest));
            found = true;
        }
        out << line << '\n';
    }
    if (!found) {
        *why = "/etc/shadow has no entry for " + user;
        return false;
    }
    WriteFileBytes(file, out.str());
    // Owner read and write only, mode 0600.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    return true;
}

}  // namespace

SshServer::SshServer() : dir_(scratch_.Path()) {
    if (!fs::exists(kSshd)) {
        problem_ =
            "sshd is not installed (Debian package openssh-server, installed by "
            "scripts/install_deps.sh)";
        return;
    }
    std::error_code ec;
    // The error_code form keeps a folder that already exists, or cannot be made, from throwing;
    // the is_directory check below decides.
    fs::create_directories("/run/sshd", ec);
    if (!fs::is_directory("/run/sshd")) {
        problem_ =
            "sshd needs its privilege-separation folder /run/sshd, which cannot be created here";
        return;
    }
    // Three keys: the server's host key, the client key authorized below, and a key the server
    // does not know.
    if (!MakeKey(dir_ / "host_ed25519") || !MakeKey(ClientKey()) || !MakeKey(UnknownKey())) {
        problem_ = "ssh-keygen cannot make the test keys";
        return;
    }
    // The client's public key is the only authorized key.
    fs::copy_file(dir_ / "client_ed25519.pub", dir_ / "authorized_keys");

    fs::path shadow = dir_ / "shadow";
    // Password logons are prepared only as root; otherwise passwordProblem_ gives the reason and
    // no shadow copy is written.
    if (::geteuid() != 0)
        passwordProblem_ = "password logons need root: sshd checks them against /etc/shadow";
    else
        WriteShadowCopy(shadow, User(), Password(), &passwordProblem_);

    for (int attempt = 0; attempt < 3 && !sshd_; ++attempt) {
        // Each of up to three tries takes a new free port, in case another process binds the port
        // before sshd does.
        port_ = FreeLoopbackPort();
        fs::path config = dir_ / "sshd_config";
        WriteFileBytes(config,
                       "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\nHostKey " +
                           (dir_ / "host_ed25519").string() +
                           "\nPidFile none\nStrictModes no\nUsePAM no\nPermitRootLogin yes\n"
                           "PubkeyAuthentication yes\nPasswordAuthentication yes\n"
                           "KbdInteractiveAuthentication no\nAuthorizedKeysFile " +
                           (dir_ / "authorized_keys").string() +
                           "\nAllowTcpForwarding yes\nLogLevel VERBOSE\n");
        std::string sshd = std::string(kSshd) + " -D -e -f " + Quoted(config);
        // For password logons, sshd runs in a private mount namespace where the shadow copy is
        // bind-mounted over /etc/shadow. It checks the test password there, and the real file
        // stays unchanged outside that namespace.
        if (PasswordLogin() &&
            Start({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                   "mount --bind " + Quoted(shadow) + " /etc/shadow && exec " + sshd}))
            break;
        // If that start failed, password logons are given up for this server, and sshd is started
        // plainly on the same port.
        if (PasswordLogin())
            passwordProblem_ = "sshd cannot get its own password database (unshare --mount failed)";
        Start({kSshd, "-D", "-e", "-f", config.string()});
    }
    // -e sends sshd's log to stderr, which goes into sshd.log, so the reason carries sshd's own
    // messages.
    if (!sshd_) problem_ = "sshd did not start: " + ReadFileBytes(dir_ / "sshd.log");
}

SshServer::~SshServer() = default;

bool SshServer::Start(const std::vector<std::string>& argv) {
    // Counts as started when the port accepts within WaitForPort's limit and the process is still
    // running; otherwise the child is dropped and false is returned.
    sshd_ = std::make_unique<ChildProcess>(argv, dir_ / "sshd.log");
    if (WaitForPort(port_, 5000) && sshd_->Running()) return true;
    sshd_.reset();
    return false;
}

std::string SshServer::User() const {
    // The effective user, whose shadow entry gets the test password; "root" when there is no
    // passwd entry for that user.
    passwd* entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : "root";
}

std::string SshServer::KnownHostsLine() const {
    std::istringstream fields(FirstLine(HostPublicKey()));
    std::string type, key;
    fields >> type >> key;
    return "[127.0.0.1]:" + std::to_string(port_) + " " + type + " " + key;
}

std::string SshServer::HostKeyFingerprint() const { return ListKey(HostPublicKey()).fingerprint; }

void SshServer::DropSessions() const {
    if (!sshd_) return;
    // Sends SIGTERM to every child of the listening sshd, as listed under /proc, and so ends the
    // sessions it has forked. The listener keeps running.
    std::string pid = std::to_string(sshd_->Pid());
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    for (int child; children >> child;) ::kill(child, SIGTERM);
}

KeyListing ListKey(const fs::path& keyFile) {
    std::string output;
    // The first two fields of ssh-keygen -l are read into bits and fingerprint. The exit status is
    // not checked; if the output cannot be parsed, the listing keeps its default values.
    RunCommand("ssh-keygen -l -E sha256 -f " + Quoted(keyFile), &output);
    KeyListing listing;
    std::istringstream(output) >> listing.bits >> listing.fingerprint;
    return listing;
}

// EchoServer

EchoServer::EchoServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at 0, so the system picks a free one, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0)
        throw std::runtime_error("the echo service cannot listen");
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The acceptor starts last, once port_ is known.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

EchoServer::~EchoServer() {
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    // Shutting each connection wakes its Echo's recv so the joins return. Closing comes last, so
    // no Echo thread is left using a closed descriptor number that could be reused.
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    for (auto& thread : threads_) thread.join();
    for (int fd : connections_) ::close(fd);
}

void EchoServer::AcceptLoop() {
    // Ends when accept4 fails, as the destructor's shutdown causes. connections_ and threads_ are
    // changed only on this thread until it is joined.
    for (int fd; (fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        connections_.push_back(fd);
        threads_.emplace_back([this, fd] { Echo(fd); });
    }
}

void EchoServer::Echo(int fd) {
    char buffer[16384];
    // Echoes until the peer closes or recv fails, sending again whatever a partial send left.
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        for (ssize_t sent = 0; sent < n;) {
            ssize_t m = ::send(fd, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
            if (m <= 0) return;
            sent += m;
        }
    }
    ::shutdown(fd, SHUT_WR);
}

int ConnectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Returns -1 when nothing accepts on the port.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // A broken tunnel fails the test instead of hanging it.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return fd;
}

std::string RoundTrip(int fd, const std::string& bytes) {
    // Sending runs on its own thread, so a peer that echoes while it reads cannot fill both
    // directions and stall. After the last byte, SHUT_WR tells the peer that nothing more will
    // come.
    std::thread sender([fd, &bytes] {
        for (size_t sent = 0; sent < bytes.size();) {
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
    });
    std::string received;
    char buffer[16384];
    // Reads until the peer closes its side or recv fails, for example on a receive timeout such as
    // ConnectLoopback sets; what arrived so far is returned.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, static_cast<size_t>(n));
    sender.join();
    return received;
}

// PortBlocker

bool PortBlocker::Hold(int firstPort, int count) {
    // Holds count consecutive loopback ports from firstPort by listening on each one.
    for (int port = firstPort; port < firstPort + count; ++port) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // On the first port that cannot be held, every socket held so far is closed, so a failed
        // Hold leaves nothing held.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 1) != 0) {
            ::close(fd);
            for (int held : sockets_) ::close(held);
            sockets_.clear();
            return false;
        }
        sockets_.push_back(fd);
    }
    return true;
}

PortBlocker::~PortBlocker() {
    // Closing the sockets frees the ports.
    for (int fd : sockets_) ::close(fd);
}

}  // namespace quarlen::test
