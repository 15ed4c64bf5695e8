#include "mongo/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <system_error>

namespace quarlen {

namespace {

std::string SystemMessage(int error) { return std::system_category().message(error); }

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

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
    int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc == EAI_SYSTEM) throw ETcpSocketError(SystemMessage(errno));
    if (rc != 0) throw ETcpSocketError(::gai_strerror(rc));
    return AddrInfoList(list);
}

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
    Disconnect();
    AddrInfoList list = Resolve(host, port, family_);
    int lastError = ECONNREFUSED;
    for (addrinfo* address = list.get(); address; address = address->ai_next) {
        int handle =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (handle < 0) {
            lastError = errno;
            continue;
        }
        int error = ConnectHandle(handle, *address);
        if (error == 0) {
            handle_ = handle;
            connected_ = true;
            address_ = NumericAddress(*address);
            return;
        }
        lastError = error;
        ::close(handle);
    }
    throw ETcpSocketError(SystemMessage(lastError));
}

int TTcpSocket::ConnectHandle(int handle, const addrinfo& address) const {
    if (connectTimeoutMs_ <= 0) {
        int rc;
        do {
            rc = ::connect(handle, address.ai_addr, address.ai_addrlen);
        } while (rc != 0 && errno == EINTR);
        return rc == 0 ? 0 : errno;
    }
    int flags = ::fcntl(handle, F_GETFL);
    ::fcntl(handle, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(handle, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd wait{handle, POLLOUT, 0};
            int ready;
            do {
                ready = ::poll(&wait, 1, connectTimeoutMs_);
            } while (ready < 0 && errno == EINTR);
            socklen_t size = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0 || ::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    ::fcntl(handle, F_SETFL, flags);
    return error;
}

// The handshake waits no longer than a connect would: a server that takes
// the connection but never answers the hello must not hang the client.
void TTcpSocket::StartTls(const std::string& host, int port, const TTlsOptions& options) {
    if (handle_ < 0) Fail(ENOTCONN);
    try {
        SetTimeouts(connectTimeoutMs_);
        tls_ = std::make_unique<TTlsSession>(handle_, host, port, options);
        SetTimeouts(0);
    } catch (const ETcpSocketError&) {
        Disconnect();
        throw;
    }
}

void TTcpSocket::SetTimeouts(int milliseconds) {
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    ::setsockopt(handle_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(handle_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

void TTcpSocket::Disconnect() {
    if (tls_ && connected_) tls_->Shutdown();
    tls_.reset();
    if (handle_ < 0) return;
    if (connected_) ::shutdown(handle_, SHUT_RDWR);
    connected_ = false;
    ::close(handle_);
    handle_ = -1;
}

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

std::size_t TTcpSocket::ReceiveBuf(void* buffer, std::size_t size) {
    if (handle_ < 0) Fail(ENOTCONN);
    if (tls_) return Disconnecting([&] { return tls_->Receive(buffer, size); });
    ssize_t count;
    do {
        count = ::recv(handle_, buffer, size, 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0) Fail(errno);
    return static_cast<std::size_t>(count);
}

std::size_t TTcpSocket::SendBuf(const void* buffer, std::size_t length) {
    if (handle_ < 0) Fail(ENOTCONN);
    if (tls_) return Disconnecting([&] { return tls_->Send(buffer, length); });
    ssize_t count;
    do {
        // MSG_NOSIGNAL: a peer that went away is an error here, not SIGPIPE.
        count = ::send(handle_, buffer, length, MSG_NOSIGNAL);
    } while (count < 0 && errno == EINTR);
    if (count < 0) Fail(errno);
    return static_cast<std::size_t>(count);
}

void TTcpSocket::SendAll(const void* buffer, std::size_t length) {
    const char* bytes = static_cast<const char*>(buffer);
    while (length > 0) {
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
        if (count == 0) break;
        total += count;
    }
    return total;
}

void TTcpSocket::SetNoDelay(bool on) {
    int value = on ? 1 : 0;
    if (handle_ < 0 || ::setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) != 0)
        Fail(handle_ < 0 ? ENOTCONN : errno);
}

}  // namespace quarlen
