/*
 * Starts and tracks test MongoDB server processes. Each factory checks that its program is
 * installed; if not, it returns a peer that was never started, with Missing() explaining why.
 * Otherwise it builds an argv containing a "{port}" placeholder and calls Start. Start picks a
 * free loopback port, fills in the placeholder and calls Launch. Launch runs the child with its
 * log in a scratch folder and fails with the log's tail if the port does not open. Restart reuses
 * the stored argv and port. Records parses the JSON lines the Python server writes for each
 * request.
 */
#include "support/mongo_peers.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace quarlen::test {

namespace fs = std::filesystem;

namespace {

// The time, in milliseconds, that a peer gets to open its port.
constexpr int kStartTimeoutMs = 30000;

std::string AccountHome() {
    // The account's password-database home comes first; HOME is the fallback and "." the last
    // resort.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    const char* home = std::getenv("HOME");
    return home ? home : ".";
}

// The last lines of a peer's log, for the failure message.
std::string LogTail(const fs::path& log) {
    std::string text;
    try {
        // An unreadable log gives "(no log)" instead of a second exception that would hide the
        // start failure.
        text = ReadFileBytes(log);
    } catch (const std::exception&) {
        return "(no log)";
    }
    constexpr std::size_t kTail = 2000;
    // Keeps the last 2000 bytes; a 5000-byte log gives bytes 3000 through 4999.
    return text.size() > kTail ? text.substr(text.size() - kTail) : text;
}

// The text of "name": "value" or the digits of "name": 123 in one JSON line
// written by Python's json module.
std::string JsonField(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    std::size_t at = line.find(key);
    // A missing key gives an empty string, which makes a later stoi throw std::invalid_argument.
    if (at == std::string::npos) return {};
    at += key.size();
    // A quoted value ends at the next quote, with no handling of escapes; for example, "keys":
    // "a,b" gives a,b. An unquoted value ends at the next ',' or '}'.
    if (line[at] == '"') {
        std::size_t end = line.find('"', at + 1);
        return line.substr(at + 1, end - at - 1);
    }
    std::size_t end = line.find_first_of(",}", at);
    return line.substr(at, end - at);
}

std::string HexToBytes(const std::string& hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // Reads two hex digits per byte; a trailing odd digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

fs::path MongoPeersDir() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("QUARLEN_PEERS_DIR"); dir && *dir) return dir;
    return fs::path(AccountHome()) / ".cache" / "quarlen-peers";
}

std::unique_ptr<MongoPeer> MongoPeer::JavaServer(const std::string& version) {
    std::unique_ptr<MongoPeer> peer(new MongoPeer);
    fs::path dir = MongoPeersDir() / ("mongo-java-server-" + version);
    // Without the ".installed" marker no process is started, so Available() is false and the test
    // skips.
    if (!fs::exists(dir / ".installed")) {
        peer->missing_ = "mongo-java-server " + version + " is not installed in " + dir.string() +
                         " (run scripts/install_peers.sh)";
        return peer;
    }
    std::string classPath = (dir / "lib" / "*").string() + ":" + (dir / "classes").string();
    peer->Start("mongo-java-server " + version,
                {"java", "-Xss512k", "-XX:TieredStopAtLevel=1", "-cp", classPath,
                 "QuarlenMongoPeer", "127.0.0.1", "{port}"});
    return peer;
}

std::unique_ptr<MongoPeer> MongoPeer::FerretDb(const std::string& user, const std::string& password,
                                               const std::string& database) {
    std::unique_ptr<MongoPeer> peer(new MongoPeer);
    fs::path program = MongoPeersDir() / "ferretdb-1.24.2" / "bin" / "ferretdb";
    if (!fs::exists(program)) {
        peer->missing_ = "FerretDB 1.24.2 is not installed at " + program.string() +
                         " (run scripts/install_peers.sh)";
        return peer;
    }
    // The scratch folder is made before Start, so the SQLite data and the state folder live in it;
    // Start keeps a scratch folder that already exists.
    peer->scratch_ = std::make_unique<ScratchDir>();
    std::string state = peer->scratch_->Path().string();
    std::vector<std::string> argv = {program.string(),
                                     "--handler=sqlite",
                                     "--sqlite-url=file:" + state + "/",
                                     "--state-dir=" + state,
                                     "--listen-addr=127.0.0.1:{port}",
                                     "--debug-addr=-",
                                     "--telemetry=disable",
                                     "--log-level=warn"};
    // The login flags are added only when a user name is given.
    if (!user.empty()) {
        argv.insert(argv.end(), {"--test-enable-new-auth", "--setup-database=" + database,
                                 "--setup-username=" + user, "--setup-password=" + password});
    }
    peer->Start("FerretDB", std::move(argv));
    return peer;
}

std::unique_ptr<MongoPeer> MongoPeer::PythonServer(const std::vector<std::string>& options) {
    std::unique_ptr<MongoPeer> peer(new MongoPeer);
    if (!fs::exists(QUARLEN_SYSTEM_PYTHON)) {
        peer->missing_ =
            std::string("the system Python ") + QUARLEN_SYSTEM_PYTHON + " is not installed";
        return peer;
    }
    peer->scratch_ = std::make_unique<ScratchDir>();
    std::vector<std::string> argv = {
        QUARLEN_SYSTEM_PYTHON,
        std::string(QUARLEN_SOURCE_DIR) + "/tests/support/mongo_test_server.py",
        "--port",
        "{port}",
        "--record",
        (peer->scratch_->Path() / "requests.jsonl").string()};
    // Caller options come after the fixed ones.
    argv.insert(argv.end(), options.begin(), options.end());
    peer->Start("the Python test server", std::move(argv));
    return peer;
}

void MongoPeer::Start(const std::string& name, std::vector<std::string> argv) {
    // Peers whose factory made no scratch folder get one here for their log.
    if (!scratch_) scratch_ = std::make_unique<ScratchDir>();
    port_ = FreeLoopbackPort();
    for (auto& arg : argv) {
        if (std::size_t at = arg.find("{port}"); at != std::string::npos)
            arg.replace(at, 6, std::to_string(port_));
    }
    name_ = name;
    argv_ = std::move(argv);
    Launch();
}

void MongoPeer::Launch() {
    fs::path log = scratch_->Path() / "peer.log";
    process_ = std::make_unique<ChildProcess>(argv_, log);
    // The port must open within the timeout and the child must still be running; otherwise the
    // child is dropped and the error carries the log's tail.
    if (!WaitForPort(port_, kStartTimeoutMs) || !process_->Running()) {
        process_.reset();
        throw std::runtime_error(name_ + " did not start on port " + std::to_string(port_) +
                                 ":\n" + LogTail(log));
    }
}

void MongoPeer::Kill() {
    if (process_) process_->Kill();
    process_.reset();
}

void MongoPeer::Restart() {
    process_.reset();
    // Launches again with the stored argv and port, so clients reconnect to the same address.
    Launch();
}

MongoPeer::~MongoPeer() { process_.reset(); }

std::vector<RecordedRequest> MongoPeer::Records() const {
    std::vector<RecordedRequest> records;
    // A peer that was never started has no scratch folder, so it has no records.
    if (!scratch_) return records;
    std::ifstream in(scratch_->Path() / "requests.jsonl");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.back() != '}') continue;  // still being written
        RecordedRequest record;
        // A line that lacks a numeric field makes stoi throw.
        record.opCode = std::stoi(JsonField(line, "opCode"));
        record.requestId = std::stoi(JsonField(line, "requestID"));
        record.bytes = HexToBytes(JsonField(line, "hex"));
        record.keys = JsonField(line, "keys");
        record.documents = std::stoi(JsonField(line, "documentCount"));
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<RecordedRequest> MongoPeer::WaitForRecords(std::size_t count, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<RecordedRequest> records = Records();
    // Polls every 20 ms and rereads the whole file. At the deadline it returns whatever it has,
    // which may be fewer than count, so callers must check the size.
    while (records.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        records = Records();
    }
    return records;
}

}  // namespace quarlen::test
