// TLS over a connected socket, from OpenSSL 3: the server's certificate is
// checked against the system's trust store or a CA file, the host name is
// verified against it, and the host name is sent as SNI.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quarlen {

struct TTlsOptions {
    bool Enabled = false;
    // PEM file of the certificate authorities to trust; empty: the system's
    // trust store.
    std::string CAFile;
    // For test servers only: any certificate, or a certificate of another
    // host, is accepted.
    bool AllowInvalidCertificates = false;
    bool AllowInvalidHostnames = false;
};

class TTlsSession {
public:
    // Runs the handshake on the connected socket handle, waiting no longer
    // than handshakeTimeoutMs (0: no limit) and not past a stop request
    // (ETcpSocketStopped). A refused certificate or host name, or a failed
    // handshake, raises ETcpSocketError "TLS handshake failed: " and the
    // reason ("certificate verify failed: ...", "host name mismatch: ...",
    // "the server did not answer in time ...").
    TTlsSession(int handle, const std::string& host, int port, const TTlsOptions& options,
                int handshakeTimeoutMs);
    ~TTlsSession();
    TTlsSession(const TTlsSession&) = delete;
    TTlsSession& operator=(const TTlsSession&) = delete;

    // How long each wait of Receive and Send may take; 0: no limit.
    void SetWaitLimit(int milliseconds);
    // As recv and send: the count, 0 when the peer closed; an error raises
    // ETcpSocketError, a wait that ran out ETcpSocketTimeout, a stop
    // request ETcpSocketStopped.
    std::size_t Receive(void* buffer, std::size_t size);
    std::size_t Send(const void* buffer, std::size_t length);
    // Sends the closing alert (best effort).
    void Shutdown();

private:
    // Raises the timeout or the stop that ended the socket's last wait, if one did.
    void ThrowIfWaitEnded() const;

    struct TState;
    std::unique_ptr<TState> state_;
    std::string peer_;  // "host:port", for messages
};

}  // namespace quarlen
