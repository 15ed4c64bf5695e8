// A blocking TCP client socket over POSIX sockets, IPv4 and IPv6.
#pragma once

#include <sys/socket.h>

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
    // the result are tried in order until one accepts the connection.
    void Connect(const std::string& host, int port);
    // Turns the connected socket into a TLS connection with host (see
    // TTlsSession), waiting for the handshake no longer than the connect
    // timeout when one is set; a failure disconnects and raises ETcpSocketError.
    void StartTls(const std::string& host, int port, const TTlsOptions& options);
    // How long Connect waits for each address to accept; 0: the system's wait.
    void SetConnectTimeout(int milliseconds) { connectTimeoutMs_ = milliseconds; }
    // Shuts the connection down in both directions and releases the socket.
    void Disconnect();
    bool Connected() const { return connected_; }
    // The numeric address (and port) of the last successful Connect.
    const std::string& Address() const { return address_; }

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
    // Receive and send time-outs of the socket; 0: none.
    void SetTimeouts(int milliseconds);
    // connect(), within the connect timeout when one is set; 0 or errno.
    int ConnectHandle(int handle, const ::addrinfo& address) const;

    int family_;
    int handle_ = -1;
    bool connected_ = false;
    std::string address_;
    int connectTimeoutMs_ = 0;
    std::unique_ptr<TTlsSession> tls_;
};

}  // namespace quarlen
