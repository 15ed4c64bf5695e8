/*
 * Implements a TCP client connection that resolves a host, tries its addresses within one shared
 * connect limit, and can then wrap the socket in a TTlsSession. Connect records connectStart_, and
 * StartTls measures its handshake time from the same start, so StartTls must follow Connect. After
 * that, each transfer goes through tls_ when it exists or through polled recv and send, and
 * errors, timeouts and stops on those paths disconnect before the exception leaves.
 */
#include "mongo/tcp_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <system_error>

#include "platform/socket_wait.h"

namespace quarlen {

namespace {

// Turns an errno value into the system's text for it, the message each ETcpSocketError built from
// a socket error carries.
std::string SystemMessage(int error) { return std::system_category().message(error); }

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// Returns the address list for host and port, restricted to family; the deleter frees it with
// freeaddrinfo when it goes out of scope, also when Connect throws.
AddrInfoList Resolve(const std::string& host, int port, int family) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    // A host that starts with a digit is taken as an address, never as a name.
    if (!host.empty() && std::isdigit(static_cast<unsigned char>(host[0])))
        hints.ai_flags |= AI_NUMERICHOST;
    addrinfo* list = nullptr;
    // The port is passed as decimal text, which AI_NUMERICSERV requires, so no service name is
    // looked up.
    int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    // EAI_SYSTEM means the cause is in errno, so its system message is used instead of the
    // resolver's own text.
    if (rc == EAI_SYSTEM) throw ETcpSocketError(SystemMessage(errno));
    if (rc != 0) throw ETcpSocketError(::gai_strerror(rc));
    return AddrInfoList(list);
}

// A getnameinfo failure yields an empty string rather than an exception, so a connection that
// succeeded never fails over its address text.
std::string NumericAddress(const addrinfo& address) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(address.ai_addr, address.ai_addrlen, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {};
    return address.ai_family == AF_INET6 ? "[" + std::string(host) + "]:" + service
                                         : std::string(host) + ":" + service;
}

}  // namespace

TTcpSocket::TTcpSocket(int family) : family_(family) {}

TTcpSocket::~TTcpSocket() { Disconnect(); }

void TTcpSocket::Connect(const std::string& host, int port) {
    // Any earlier connection, with its TLS session, is released first, so one object can
    // reconnect.
    Disconnect();
    connectStart_ = std::chrono::steady_clock::now();
    AddrInfoList list = Resolve(host, port, family_);
    int lastError = ECONNREFUSED;
    for (addrinfo* address = list.get(); address; address = address->ai_next) {
        int handle =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (handle < 0) {
            lastError = errno;
            continue;
        }
        // Each attempt gets only what remains of the single connect limit, so several unreachable
        // addresses cannot each use the full timeout.
        int error = ConnectWithin(handle, address->ai_addr, address->ai_addrlen, ConnectTimeLeftMs());
        if (error == 0) {
            SetKeepAlive(handle);
            handle_ = handle;
            connected_ = true;
            address_ = NumericAddress(*address);
            return;
        }
        ::close(handle);
        // A stop request ends the whole connect instead of moving on to the next address.
        if (error == ECANCELED) throw ETcpSocketStopped(kSocketStoppedMessage);
        lastError = error;
        if (error == ETIMEDOUT && connectTimeoutMs_ > 0 && ConnectTimeLeftMs() <= 0) break;
    }
    throw ETcpSocketError(SystemMessage(lastError));
}

// A limit that ran out is a wait of 1 ms, never 0 (which means no limit).
int TTcpSocket::ConnectTimeLeftMs() const {
    // Time counts from connectStart_, so StartTls gets what Connect left: a 5000 ms limit with
    // 4200 ms spent connecting leaves the handshake 800 ms.
    if (connectTimeoutMs_ <= 0) return 0;
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - connectStart_);
    return std::max<int>(1, connectTimeoutMs_ - static_cast<int>(spent.count()));
}

// The handshake has what the connect left of its time: a server that takes
// the connection but never answers the hello must not hang the client.
void TTcpSocket::StartTls(const std::string& host, int port, const TTlsOptions& options) {
    if (handle_ < 0) Fail(ENOTCONN);
    try {
        tls_ = std::make_unique<TTlsSession>(handle_, host, port, options, ConnectTimeLeftMs());
        // The handshake ran under the connect limit; from here each TLS wait uses the I/O timeout,
        // which SetIoTimeout keeps in step.
        tls_->SetWaitLimit(ioTimeoutMs_);
    } catch (const ETcpSocketError&) {
        Disconnect();
        throw;
    }
}

void TTcpSocket::SetIoTimeout(int milliseconds) {
    ioTimeoutMs_ = milliseconds;
    if (tls_) tls_->SetWaitLimit(milliseconds);
}

void TTcpSocket::AwaitReady(short events) {
    // A timeout or stop closes the connection before the exception, so a socket whose wait failed
    // never still reports Connected.
    switch (WaitForSocket(handle_, events, ioTimeoutMs_)) {
        case TSocketWait::Ready:
            return;
        case TSocketWait::TimedOut:
            Disconnect();
            throw ETcpSocketTimeout(SystemMessage(ETIMEDOUT));
        case TSocketWait::Stopped:
            Disconnect();
            throw ETcpSocketStopped(kSocketStoppedMessage);
    }
}

void TTcpSocket::Disconnect() {
    // The closing alert travels over the socket, so it has to go out before the socket is shut
    // down and closed.
    if (tls_ && connected_) tls_->Shutdown();
    tls_.reset();
    if (handle_ < 0) return;
    if (connected_) ::shutdown(handle_, SHUT_RDWR);
    connected_ = false;
    ::close(handle_);
    handle_ = -1;
}

// Every failure of a TLS transfer, timeouts and stops included since they derive from
// ETcpSocketError, disconnects before it propagates, as plain socket errors do through Fail.
template <class Call>
std::size_t TTcpSocket::Disconnecting(Call call) {
    try {
        return call();
    } catch (const ETcpSocketError&) {
        Disconnect();
        throw;
    }
}

void TTcpSocket::Fail(int error) {
    Disconnect();
    throw ETcpSocketError(SystemMessage(error));
}

// The socket stays blocking for the TLS library; the waits are polls, and
// the transfers themselves never block.
std::size_t TTcpSocket::ReceiveBuf(void* buffer, std::size_t size) {
    if (handle_ < 0) Fail(ENOTCONN);
    if (tls_) return Disconnecting([&] { return tls_->Receive(buffer, size); });
    while (true) {
        AwaitReady(POLLIN);
        // Readiness can be spurious; MSG_DONTWAIT then yields EAGAIN instead of blocking, and the
        // loop polls again, as it does after EINTR.
        ssize_t count = ::recv(handle_, buffer, size, MSG_DONTWAIT);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Fail(errno);
    }
}

std::size_t TTcpSocket::SendBuf(const void* buffer, std::size_t length) {
    if (handle_ < 0) Fail(ENOTCONN);
    if (tls_) return Disconnecting([&] { return tls_->Send(buffer, length); });
    while (true) {
        AwaitReady(POLLOUT);
        // MSG_NOSIGNAL: a peer that went away is an error here, not SIGPIPE.
        ssize_t count = ::send(handle_, buffer, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Fail(errno);
    }
}

void TTcpSocket::SendAll(const void* buffer, std::size_t length) {
    const char* bytes = static_cast<const char*>(buffer);
    while (length > 0) {
        // A partial send advances the position: with 10 bytes and 4 sent, the next call sends the
        // remaining 6 from offset 4.
        std::size_t sent = SendBuf(bytes, length);
        bytes += sent;
        length -= sent;
    }
}

std::size_t TTcpSocket::ReceiveAll(void* buffer, std::size_t size) {
    char* bytes = static_cast<char*>(buffer);
    std::size_t total = 0;
    while (total < size) {
        std::size_t count = ReceiveBuf(bytes + total, size - total);
        // The peer closed: the loop stops early and returns fewer bytes than size, which the
        // caller has to check.
        if (count == 0) break;
        total += count;
    }
    return total;
}

void TTcpSocket::SetNoDelay(bool on) {
    int value = on ? 1 : 0;
    // The error code is chosen before Fail disconnects, while errno still holds the setsockopt
    // failure.
    if (handle_ < 0 || ::setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) != 0)
        Fail(handle_ < 0 ? ENOTCONN : errno);
}

}  // namespace quarlen
