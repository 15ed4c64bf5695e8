#include "oracle/ssh_forwarder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace quarlen {

namespace {

constexpr size_t kChunkSize = 32 * 1024;

// Freeing an open channel closes it first; one never opened is only freed.
struct TChannelFree {
    void operator()(ssh_channel channel) const { ssh_channel_free(channel); }
};
using TChannelPtr = std::unique_ptr<ssh_channel_struct, TChannelFree>;

// An owned socket descriptor.
class TSocket {
public:
    explicit TSocket(int fd) : fd_(fd) {}
    TSocket(TSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TSocket& operator=(TSocket&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~TSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

// One accepted local connection and its channel.
struct TSSHForwarder::TLink {
    TLink(TSocket socket, TChannelPtr opened)
        : local(std::move(socket)), channel(std::move(opened)) {}

    TSocket local;
    TChannelPtr channel;
    std::string toLocal;         // channel bytes the local socket has not taken yet
    bool localEof = false;       // the local side has finished sending
    bool channelEof = false;     // the far side has finished sending
    bool localShutDown = false;  // the local side was told so
    bool failed = false;

    bool Finished() const { return failed || (localEof && channelEof && toLocal.empty()); }
    // Local bytes are read only as far as the channel's window takes them,
    // so that writing them never waits for the far side.
    uint32_t Window() const {
        return localEof || failed ? 0 : ssh_channel_window_size(channel.get());
    }
};

TSSHForwarder::TSSHForwarder(ssh_session session, int listenSocket, std::string destHost,
                             int destPort)
    : session_(session),
      listenSocket_(listenSocket),
      destHost_(std::move(destHost)),
      destPort_(destPort) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    event_ = ssh_event_new();
    if (wakeFd_ < 0 || !event_ || ssh_event_add_session(event_, session_) != SSH_OK) {
        if (wakeFd_ >= 0) ::close(wakeFd_);
        if (event_) ssh_event_free(event_);
        ::close(listenSocket_);
        throw std::runtime_error("Can not use SSH tunneling: cannot prepare the forwarding");
    }
    thread_ = std::thread([this] { Run(); });
}

TSSHForwarder::~TSSHForwarder() { Stop(); }

void TSSHForwarder::Stop() {
    if (!thread_.joinable()) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
    ssh_event_remove_session(event_, session_);
    ssh_event_free(event_);
    ::close(wakeFd_);
}

std::string TSSHForwarder::LastError() const {
    std::lock_guard lock(errorMutex_);
    return lastError_;
}

void TSSHForwarder::Fail(TLink& link, const std::string& why) {
    link.failed = true;
    std::lock_guard lock(errorMutex_);
    lastError_ = why;
}

void TSSHForwarder::Run() {
    try {
        Serve();
    } catch (const std::exception& error) {
        std::lock_guard lock(errorMutex_);
        lastError_ = error.what();
    }
    running_ = false;
}

void TSSHForwarder::Serve() {
    std::vector<TLink> links;
    TSocket listener(listenSocket_);
    while (true) {
        std::vector<pollfd> fds{
            {wakeFd_, POLLIN, 0}, {listener.Fd(), POLLIN, 0}, {ssh_get_fd(session_), POLLIN, 0}};
        for (const TLink& link : links) {
            short events = static_cast<short>((link.Window() > 0 ? POLLIN : 0) |
                                              (link.toLocal.empty() ? 0 : POLLOUT));
            // A socket with nothing to wait for is left out, so that its
            // hang-up does not wake the loop over and over.
            fds.push_back({events ? link.local.Fd() : -1, events, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        if (fds[0].revents) break;
        // What the server sent goes into the channels' buffers.
        if (fds[2].revents) ssh_event_dopoll(event_, 0);
        for (size_t i = 0; i < links.size(); ++i) ServeLocal(links[i], fds[3 + i].revents);
        if (fds[1].revents & POLLIN) Accept(links);
        DrainChannels(links);
        std::erase_if(links, [](const TLink& link) { return link.Finished(); });
        // Any read above may have found the connection gone.
        if (!SessionAlive()) break;
    }
}

bool TSSHForwarder::SessionAlive() {
    if ((ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR)) == 0 &&
        ssh_is_connected(session_))
        return true;
    std::lock_guard lock(errorMutex_);
    const char* error = ssh_get_error(session_);
    lastError_ = std::string("The SSH connection was lost") +
                 (error && *error ? ": " + std::string(error) : "");
    return false;
}

void TSSHForwarder::Accept(std::vector<TLink>& links) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    TSocket local(::accept4(listenSocket_, reinterpret_cast<sockaddr*>(&peer), &length,
                            SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (local.Fd() < 0) return;
    int on = 1;
    ::setsockopt(local.Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    TLink link(std::move(local), TChannelPtr(ssh_channel_new(session_)));
    if (!link.channel || ssh_channel_open_forward(link.channel.get(), destHost_.c_str(), destPort_,
                                                  "127.0.0.1", ntohs(peer.sin_port)) != SSH_OK) {
        Fail(link, "Can not forward to " + destHost_ + ":" + std::to_string(destPort_) +
                       " through the SSH server: " + ssh_get_error(session_));
        return;
    }
    links.push_back(std::move(link));
}

void TSSHForwarder::ServeLocal(TLink& link, short revents) {
    if (link.failed) return;
    if ((revents & (POLLIN | POLLHUP | POLLERR)) && link.Window() > 0) {
        char buffer[kChunkSize];
        ssize_t n = ::recv(link.local.Fd(), buffer, std::min<size_t>(kChunkSize, link.Window()), 0);
        if (n > 0) {
            if (ssh_channel_write(link.channel.get(), buffer, static_cast<uint32_t>(n)) != n)
                return Fail(link, std::string("Can not write to the SSH channel: ") +
                                      ssh_get_error(session_));
        } else if (n == 0) {
            link.localEof = true;
            ssh_channel_send_eof(link.channel.get());
        } else if (errno != EAGAIN && errno != EINTR) {
            return Fail(link,
                        std::string("The forwarded connection failed: ") + std::strerror(errno));
        }
    }
    if ((revents & POLLOUT) && !link.toLocal.empty()) {
        ssize_t n = ::send(link.local.Fd(), link.toLocal.data(), link.toLocal.size(), MSG_NOSIGNAL);
        if (n > 0)
            link.toLocal.erase(0, static_cast<size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return Fail(link,
                        std::string("The forwarded connection failed: ") + std::strerror(errno));
    }
}

// Moves what the channels hold to their local sockets. A channel is read
// only while its socket has taken everything before, which keeps the
// server's window closed for a local side that does not read. Reading one
// channel can process packets of another, so passes repeat until quiet.
void TSSHForwarder::DrainChannels(std::vector<TLink>& links) {
    char buffer[kChunkSize];
    for (bool moved = true; moved;) {
        moved = false;
        for (TLink& link : links) {
            if (link.failed || link.channelEof || !link.toLocal.empty()) continue;
            int n = ssh_channel_read_nonblocking(link.channel.get(), buffer, kChunkSize, 0);
            if (n > 0) {
                moved = true;
                ssize_t sent =
                    ::send(link.local.Fd(), buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
                if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                    Fail(link,
                         std::string("The forwarded connection failed: ") + std::strerror(errno));
                    continue;
                }
                link.toLocal.assign(buffer + std::max<ssize_t>(sent, 0), buffer + n);
            } else if (n == SSH_EOF || ssh_channel_is_eof(link.channel.get())) {
                link.channelEof = true;
            } else if (n == SSH_ERROR) {
                Fail(link,
                     std::string("Can not read from the SSH channel: ") + ssh_get_error(session_));
            }
        }
    }
    for (TLink& link : links) {
        if (link.channelEof && link.toLocal.empty() && !link.localShutDown && !link.failed) {
            ::shutdown(link.local.Fd(), SHUT_WR);
            link.localShutDown = true;
        }
    }
}

}  // namespace quarlen
