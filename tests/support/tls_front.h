// A TLS-terminating stand-in for a MongoDB server: socat listens with TLS on
// a free loopback port and forwards the plain stream to a peer. The
// certificates are made when it starts: a test certificate authority and a
// server certificate for the name "localhost" only (no address), signed by it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "support/test_env.h"

namespace quarlen::test {

class TlsFront {
public:
    // Terminates TLS in front of 127.0.0.1:backendPort (0: only makes the
    // certificates). Missing() tells why it could not start (socat or
    // openssl not installed).
    explicit TlsFront(int backendPort);
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    const std::string& Missing() const { return missing_; }
    int Port() const { return port_; }
    // The PEM file of the authority that signed the server's certificate.
    std::string CAFile() const { return (scratch_.Path() / "ca.pem").string(); }

    // Starts `openssl s_server` (a TLS server that speaks no MongoDB) that
    // presents the "localhost" certificate only to a client that asks for
    // "localhost" by SNI, and a certificate for "other.example" (same
    // authority) to any other; answers its port.
    int StartSniServer();

private:
    void MakeCertificates();
    void MakeServerCertificate(const std::string& name);

    ScratchDir scratch_;
    std::string missing_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> socat_;
    std::unique_ptr<ChildProcess> sniServer_;
};

}  // namespace quarlen::test
