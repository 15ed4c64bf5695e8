// A TLS-terminating stand-in for a MongoDB server: socat listens with TLS on
// a free loopback port and forwards the plain stream to a peer. The
// certificates are made when it starts: a test certificate authority and a
// server certificate for the name "localhost" only (no address), signed by it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/mongo_peers.h"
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

// Our Python test server with the options, reached directly or, with tls,
// through a TlsFront. Skip() tells why it cannot run here ("" when it runs).
class PythonServerMaybeTls {
public:
    PythonServerMaybeTls(bool tls, const std::vector<std::string>& options);

    const std::string& Skip() const { return skip_; }
    MongoPeer& Peer() const { return *peer_; }
    // Null without TLS.
    const TlsFront* Front() const { return front_.get(); }
    // Where the client connects: the front's port with TLS.
    int Port() const { return front_ ? front_->Port() : peer_->Port(); }

private:
    std::unique_ptr<MongoPeer> peer_;
    std::unique_ptr<TlsFront> front_;
    std::string skip_;
};

}  // namespace quarlen::test
