#include "mongo/tls_session.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "mongo/tcp_socket.h"
#include "platform/socket_wait.h"

namespace quarlen {

namespace {

struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// The oldest error of OpenSSL's queue, which is then emptied.
std::string OpenSslError() {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown TLS error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// The socket BIO of OpenSSL writes with write(), which raises SIGPIPE when
// the server has gone away, and blocks without a bound; this one sends with
// MSG_NOSIGNAL, so that a lost server is an error like on a plain
// connection, and waits through WaitForSocket, so that a silent server or a
// stop request ends the wait. The reason is kept for the session to raise.
struct TBioSocket {
    int handle = -1;
    int waitLimitMs = 0;
    TSocketWait ended = TSocketWait::Ready;  // TimedOut or Stopped after a wait that failed
};

TBioSocket& SocketOf(BIO* bio) { return *static_cast<TBioSocket*>(BIO_get_data(bio)); }

// Polls until the socket is ready; false (with the reason kept) when it never was.
bool AwaitSocket(TBioSocket& socket, short events) {
    socket.ended = WaitForSocket(socket.handle, events, socket.waitLimitMs);
    if (socket.ended == TSocketWait::Ready) return true;
    errno = socket.ended == TSocketWait::TimedOut ? ETIMEDOUT : ECANCELED;
    return false;
}

int BioWrite(BIO* bio, const char* data, int length) {
    TBioSocket& socket = SocketOf(bio);
    while (AwaitSocket(socket, POLLOUT)) {
        ssize_t count = ::send(socket.handle, data, static_cast<std::size_t>(length),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return static_cast<int>(count);
    }
    return -1;
}

int BioRead(BIO* bio, char* data, int size) {
    TBioSocket& socket = SocketOf(bio);
    while (AwaitSocket(socket, POLLIN)) {
        ssize_t count = ::recv(socket.handle, data, static_cast<std::size_t>(size), MSG_DONTWAIT);
        if (count == 0) BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
        if (count >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return static_cast<int>(count);
    }
    return -1;
}

long BioControl(BIO* bio, int command, long, void*) {
    if (command == BIO_CTRL_FLUSH) return 1;
    if (command == BIO_CTRL_EOF) return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0;
    return 0;
}

BIO* NewSocketBio(TBioSocket& socket) {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "quarlen socket");
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_ctrl(m, BioControl);
        return m;
    }();
    BIO* bio = BIO_new(method);
    if (!bio) return nullptr;
    BIO_set_data(bio, &socket);
    BIO_set_init(bio, 1);
    return bio;
}

constexpr int kShutdownWaitMs = 1000;

bool IsIpAddress(const std::string& host) {
    unsigned char address[16];
    return ::inet_pton(AF_INET, host.c_str(), address) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), address) == 1;
}

}  // namespace

struct TTlsSession::TState {
    TBioSocket socket;  // before ssl: the BIO of ssl points at it
    std::unique_ptr<SSL_CTX, ContextFree> context;
    std::unique_ptr<SSL, SslFree> ssl;
};

TTlsSession::TTlsSession(int handle, const std::string& host, int port, const TTlsOptions& options,
                         int handshakeTimeoutMs)
    : state_(std::make_unique<TState>()), peer_(host + ":" + std::to_string(port)) {
    state_->socket.handle = handle;
    state_->socket.waitLimitMs = handshakeTimeoutMs;
    auto fail = [&](const std::string& reason) -> ETcpSocketError {
        return ETcpSocketError("TLS handshake failed: " + reason);
    };
    ERR_clear_error();
    state_->context.reset(SSL_CTX_new(TLS_client_method()));
    SSL_CTX* context = state_->context.get();
    if (!context) throw fail(OpenSslError());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    bool loaded = options.CAFile.empty() ? SSL_CTX_set_default_verify_paths(context) == 1
                                         : SSL_CTX_load_verify_locations(
                                               context, options.CAFile.c_str(), nullptr) == 1;
    if (!loaded && !options.AllowInvalidCertificates)
        throw fail("cannot read the CA file \"" + options.CAFile + "\": " + OpenSslError());
    SSL_CTX_set_verify(
        context, options.AllowInvalidCertificates ? SSL_VERIFY_NONE : SSL_VERIFY_PEER, nullptr);

    state_->ssl.reset(SSL_new(context));
    SSL* ssl = state_->ssl.get();
    BIO* bio = ssl ? NewSocketBio(state_->socket) : nullptr;
    if (!bio) throw fail(OpenSslError());
    SSL_set_bio(ssl, bio, bio);
    bool address = IsIpAddress(host);
    // SNI carries names only, never addresses.
    if (!address) SSL_set_tlsext_host_name(ssl, host.c_str());
    if (!options.AllowInvalidHostnames && !options.AllowInvalidCertificates) {
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        int set = address ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                          : SSL_set1_host(ssl, host.c_str());
        if (set != 1) throw fail(OpenSslError());
    }
    int connected = SSL_connect(ssl);
    if (connected == 1) return;
    // A server that does not speak TLS may never answer the client's hello;
    // the handshake's time limit then ends the wait.
    if (state_->socket.ended == TSocketWait::Stopped) ThrowIfWaitEnded();
    if (state_->socket.ended == TSocketWait::TimedOut)
        throw fail("the server did not answer in time (does it speak TLS?)");
    long verify = SSL_get_verify_result(ssl);
    if (verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH)
        throw fail("host name mismatch: the server's certificate is not valid for \"" + host +
                   "\"");
    if (verify != X509_V_OK)
        throw fail(std::string("certificate verify failed: ") +
                   X509_verify_cert_error_string(verify));
    throw fail(OpenSslError());
}

TTlsSession::~TTlsSession() = default;

void TTlsSession::SetWaitLimit(int milliseconds) { state_->socket.waitLimitMs = milliseconds; }

void TTlsSession::ThrowIfWaitEnded() const {
    if (state_->socket.ended == TSocketWait::TimedOut)
        throw ETcpSocketTimeout(std::system_category().message(ETIMEDOUT));
    if (state_->socket.ended == TSocketWait::Stopped)
        throw ETcpSocketStopped(kSocketStoppedMessage);
}

std::size_t TTlsSession::Receive(void* buffer, std::size_t size) {
    std::size_t count = 0;
    ERR_clear_error();
    if (SSL_read_ex(state_->ssl.get(), buffer, size, &count) == 1) return count;
    int error = SSL_get_error(state_->ssl.get(), 0);
    ThrowIfWaitEnded();
    // A peer that closes without the closing alert ends the stream all the same.
    if (error == SSL_ERROR_ZERO_RETURN ||
        (error == SSL_ERROR_SSL &&
         ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)) {
        ERR_clear_error();
        return 0;
    }
    if (error == SSL_ERROR_SYSCALL && errno != 0)
        throw ETcpSocketError(std::system_category().message(errno));
    throw ETcpSocketError("TLS receive from \"" + peer_ + "\" failed: " + OpenSslError());
}

std::size_t TTlsSession::Send(const void* buffer, std::size_t length) {
    std::size_t count = 0;
    ERR_clear_error();
    if (SSL_write_ex(state_->ssl.get(), buffer, length, &count) == 1) return count;
    int error = SSL_get_error(state_->ssl.get(), 0);
    ThrowIfWaitEnded();
    if (error == SSL_ERROR_SYSCALL && errno != 0)
        throw ETcpSocketError(std::system_category().message(errno));
    throw ETcpSocketError("TLS send to \"" + peer_ + "\" failed: " + OpenSslError());
}

// The closing alert is a courtesy: it may not hold up a disconnect.
void TTlsSession::Shutdown() {
    state_->socket.waitLimitMs = kShutdownWaitMs;
    SSL_shutdown(state_->ssl.get());
    ERR_clear_error();
}

}  // namespace quarlen
