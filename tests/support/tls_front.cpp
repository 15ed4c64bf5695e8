#include "support/tls_front.h"

#include <stdexcept>

namespace quarlen::test {

namespace {

constexpr int kStartTimeoutMs = 10000;

void Run(const std::string& command) {
    std::string output;
    if (RunCommand(command, &output) != 0)
        throw std::runtime_error("certificate set-up failed: " + command + "\n" + output);
}

bool Installed(const std::string& program) {
    return RunCommand("command -v " + program + " >/dev/null") == 0;
}

}  // namespace

TlsFront::TlsFront(int backendPort) {
    for (const char* program : {"socat", "openssl"}) {
        if (!Installed(program)) {
            missing_ = std::string(program) + " is not installed (run scripts/install_deps.sh)";
            return;
        }
    }
    MakeCertificates();
    port_ = FreeLoopbackPort();
    std::string dir = scratch_.Path().string();
    socat_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"socat",
                                 "OPENSSL-LISTEN:" + std::to_string(port_) +
                                     ",bind=127.0.0.1,reuseaddr,fork,cert=" + dir +
                                     "/server.pem,key=" + dir + "/server.key,verify=0",
                                 "TCP:127.0.0.1:" + std::to_string(backendPort)},
        scratch_.Path() / "socat.log");
    if (!WaitForPort(port_, kStartTimeoutMs) || !socat_->Running())
        throw std::runtime_error("socat did not start on port " + std::to_string(port_) + ":\n" +
                                 ReadFileBytes(scratch_.Path() / "socat.log"));
}

TlsFront::~TlsFront() { socat_.reset(); }

// EC keys: made in a moment, unlike RSA ones.
void TlsFront::MakeCertificates() {
    std::string dir = "'" + scratch_.Path().string() + "'";
    std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    WriteFileBytes(scratch_.Path() / "server.ext",
                   "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                   "extendedKeyUsage=serverAuth\n");
    Run("cd " + dir + " && openssl req -x509" + key +
        " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Quarlen Test CA'"
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign");
    Run("cd " + dir + " && openssl req" + key +
        " -keyout server.key -out server.csr -subj '/CN=localhost'");
    Run("cd " + dir +
        " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
        " -out server.pem -days 2 -extfile server.ext");
}

}  // namespace quarlen::test
