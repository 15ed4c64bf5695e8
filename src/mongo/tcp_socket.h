// A blocking TCP client socket over POSIX sockets, IPv4 and IPv6.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "mongo/tls_session.h"

struct addrinfo;

namespace quarlen {

// Carries the system's message for the socket error code (or for the name
// resolution failure).
class ETcpSocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A wait for the peer ran out of its time limit (the socket is then closed).
class ETcpSocketTimeout : public ETcpSocketError {
public:
    using ETcpSocketError::ETcpSocketError;
};

// The message of ETcpSocketStopped.
inline constexpr const char* kSocketStoppedMessage = "the wait was ended by a stop request";

// A wait for the peer was ended by a stop request (the socket is then closed).
class ETcpSocketStopped : public ETcpSocketError {
public:
    using ETcpSocketError::ETcpSocketError;
};

class TTcpSocket {
public:
    // The family restricts the addresses Connect may use; AF_UNSPEC allows
    // IPv4 and IPv6.
    explicit TTcpSocket(int family = AF_UNSPEC);
    ~TTcpSocket();
    TTcpSocket(const TTcpSocket&) = delete;
    TTcpSocket& operator=(const TTcpSocket&) = delete;

    // A host beginning with a decimal digit must be a numeric address (it is
    // never looked up by name); any other host is resolved. The addresses of
    // the result are tried in order until one accepts the connection. Every
    // socket gets TCP keep-alive.
    void Connect(const std::string& host, int port);
    // Turns the connected socket into a TLS connection with host (see
    // TTlsSession); the handshake has what is left of the connect timeout.
    // A failure disconnects and raises ETcpSocketError.
    void StartTls(const std::string& host, int port, const TTlsOptions& options);
    // How long Connect and StartTls may take together; 0: no limit.
    void SetConnectTimeout(int milliseconds) { connectTimeoutMs_ = milliseconds; }
    // How long one wait for the peer to send or take data may take; 0: no
    // limit. Running out raises ETcpSocketTimeout.
    void SetIoTimeout(int milliseconds);
    // Shuts the connection down in both directions and releases the socket.
    void Disconnect();
    bool Connected() const { return connected_; }
    // The numeric address (and port) of the last successful Connect.
    const std::string& Address() const { return address_; }

    // Every wait below ends at the I/O timeout (ETcpSocketTimeout) or at a
    // stop request (ETcpSocketStopped), and disconnects then.

    // One receive call: the number of bytes read, 0 when the peer closed. A
    // socket error disconnects and throws.
    std::size_t ReceiveBuf(void* buffer, std::size_t size);
    // One send call: the number of bytes sent. A socket error disconnects and throws.
    std::size_t SendBuf(const void* buffer, std::size_t length);

    // Sends every byte (several send calls when needed).
    void SendAll(const void* buffer, std::size_t length);
    // Receives until `size` bytes are read or the peer closes; the count read.
    std::size_t ReceiveAll(void* buffer, std::size_t size);

    void SetNoDelay(bool on);

private:
    [[noreturn]] void Fail(int error);
    // A TLS transfer; its failure disconnects like a socket error.
    template <class Call>
    std::size_t Disconnecting(Call call);
    // Waits until the socket is ready for events, within the I/O timeout.
    void AwaitReady(short events);
    // The connect timeout left of the connect under way; 0: no limit.
    int ConnectTimeLeftMs() const;

    int family_;
    int handle_ = -1;
    bool connected_ = false;
    std::string address_;
    int connectTimeoutMs_ = 0;
    int ioTimeoutMs_ = 0;
    std::chrono::steady_clock::time_point connectStart_;
    std::unique_ptr<TTlsSession> tls_;
};

}  // namespace quarlen
