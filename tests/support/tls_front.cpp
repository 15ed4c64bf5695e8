/*
 * Sets up TLS peers for tests with the openssl and socat programs. A throwaway authority and
 * server certificates are made with openssl in the scratch folder. socat terminates TLS and
 * forwards each connection to a plain backend port, and StartSniServer adds an openssl s_server
 * that picks its certificate by SNI. PythonServerMaybeTls puts a TlsFront in front of the Python
 * test peer only when TLS is asked for and the peer can run.
 */
#include "support/tls_front.h"

#include <stdexcept>

namespace quarlen::test {

namespace {

constexpr int kStartTimeoutMs = 10000;

// Any nonzero exit becomes an exception carrying the command and its output, so set-up failures
// show openssl's own words.
void Run(const std::string& command) {
    std::string output;
    if (RunCommand(command, &output) != 0)
        throw std::runtime_error("certificate set-up failed: " + command + "\n" + output);
}

bool Installed(const std::string& program) {
    // command -v is the shell's own lookup; its output is discarded and only the exit status
    // counts.
    return RunCommand("command -v " + program + " >/dev/null") == 0;
}

}  // namespace

TlsFront::TlsFront(int backendPort) {
    // The first missing program is reported and nothing else is made, so Port() stays 0.
    for (const char* program : {"socat", "openssl"}) {
        if (!Installed(program)) {
            missing_ = std::string(program) + " is not installed (run scripts/install_deps.sh)";
            return;
        }
    }
    MakeCertificates();
    if (backendPort == 0) return;
    port_ = FreeLoopbackPort();
    std::string dir = scratch_.Path().string();
    // With fork, each client gets its own socat child; with verify=0, no client certificate is
    // asked for.
    socat_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"socat",
                                 "OPENSSL-LISTEN:" + std::to_string(port_) +
                                     ",bind=127.0.0.1,reuseaddr,fork,cert=" + dir +
                                     "/localhost.pem,key=" + dir + "/localhost.key,verify=0",
                                 "TCP:127.0.0.1:" + std::to_string(backendPort)},
        scratch_.Path() / "socat.log");
    // Both checks are needed: the port could answer for another process even though socat itself
    // has exited.
    if (!WaitForPort(port_, kStartTimeoutMs) || !socat_->Running())
        throw std::runtime_error("socat did not start on port " + std::to_string(port_) + ":\n" +
                                 ReadFileBytes(scratch_.Path() / "socat.log"));
}

TlsFront::~TlsFront() {
    // socat is stopped before s_server, and both stop before the scratch folder is removed, since
    // that folder is the first member and is destroyed last.
    socat_.reset();
    sniServer_.reset();
}

// EC keys: made in a moment, unlike RSA ones.
void TlsFront::MakeCertificates() {
    // -nodes leaves the key unencrypted, so later commands need no passphrase; CA:TRUE and
    // keyCertSign let this certificate sign the server certificates.
    Run("cd '" + scratch_.Path().string() +
        "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
        " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Quarlen Test CA'"
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign");
    MakeServerCertificate("localhost");
}

// NAME.pem and NAME.key: a server certificate for the DNS name only.
void TlsFront::MakeServerCertificate(const std::string& name) {
    std::string dir = "'" + scratch_.Path().string() + "'";
    WriteFileBytes(scratch_.Path() / (name + ".ext"),
                   "subjectAltName=DNS:" + name +
                       "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    Run("cd " + dir +
        " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + name +
        ".key -out " + name + ".csr -subj '/CN=" + name + "'");
    // -CAcreateserial makes ca.srl on first use, so StartSniServer can sign a second certificate
    // with the same authority.
    Run("cd " + dir + " && openssl x509 -req -in " + name +
        ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -out " + name + ".pem -days 2 -extfile " +
        name + ".ext");
}

int TlsFront::StartSniServer() {
    MakeServerCertificate("other.example");
    std::string dir = scratch_.Path().string() + "/";
    int port = FreeLoopbackPort();
    // The default -cert is other.example; -servername with -cert2 switches to localhost only when
    // the client's SNI names it. -rev makes the server answer each line reversed instead of
    // speaking MongoDB.
    sniServer_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"openssl", "s_server", "-accept", std::to_string(port), "-cert",
                                 dir + "other.example.pem", "-key", dir + "other.example.key",
                                 "-servername", "localhost", "-cert2", dir + "localhost.pem",
                                 "-key2", dir + "localhost.key", "-rev"},
        scratch_.Path() / "s_server.log");
    if (!WaitForPort(port, kStartTimeoutMs) || !sniServer_->Running())
        throw std::runtime_error("openssl s_server did not start on port " +
                                 std::to_string(port) + ":\n" +
                                 ReadFileBytes(scratch_.Path() / "s_server.log"));
    return port;
}

PythonServerMaybeTls::PythonServerMaybeTls(bool tls, const std::vector<std::string>& options)
    : peer_(MongoPeer::PythonServer(options)) {
    skip_ = peer_->Missing();
    // Without TLS, or when the peer cannot run, there is no front and Skip keeps the peer's
    // reason; otherwise the front's reason replaces it.
    if (!tls || !skip_.empty()) return;
    front_ = std::make_unique<TlsFront>(peer_->Port());
    skip_ = front_->Missing();
}

}  // namespace quarlen::test
