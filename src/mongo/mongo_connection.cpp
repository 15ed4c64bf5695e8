#include "mongo/mongo_connection.h"

#include <regex>
#include <stdexcept>

#include "base/log.h"
#include "mongo/json.h"
#include "mongo/mongo_auth.h"

namespace quarlen {

namespace {

// The command text goes to the debug log; the "pwd" of createUser and
// updateUser must not go with it.
std::string MaskCommandPasswords(const std::string& text) {
    static const std::regex pwd(
        R"re((["']?pwd["']?\s*:\s*)("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'))re", std::regex::icase);
    return std::regex_replace(text, pwd, "$1\"****\"");
}

}  // namespace

TMongoConnection::TMongoConnection() = default;

TMongoConnection::~TMongoConnection() = default;

void TMongoConnection::Connect() {
    wire_.reset();
    auto wire = std::make_unique<TMongoWire>(Database, WireOptions);
    wire->Open(Host, Port);
    if (HasCredentials()) Authenticate(*wire);
    wire_ = std::move(wire);
}

// Servers from MongoDB 4.0 on refuse MONGODB-CR; any failure of it falls
// through to SCRAM-SHA-1, whose failure is the one reported.
void TMongoConnection::Authenticate(TMongoWire& wire) const {
    try {
        AuthenticateCR(wire, Username, Password);
        return;
    } catch (const std::exception&) {
    }
    try {
        AuthenticateScramSha1(wire, Username, Password);
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    }
}

void TMongoConnection::Disconnect() {
    if (!wire_) return;
    std::unique_ptr<TMongoWire> wire = std::move(wire_);
    if (HasCredentials()) Logout(*wire);
}

bool TMongoConnection::IsConnected() { return wire_ && wire_->Ping(); }

TMongoWire& TMongoConnection::RequireWire() const {
    if (!wire_) throw EMongoNotConnected("MongoWire: not connected");
    return *wire_;
}

IBSONDocumentPtr TMongoConnection::RunCommandDocument(const std::string& commandText) {
    TLog::GetLogger().Debug("RunCommand: " + MaskCommandPasswords(commandText));
    TMongoWire& wire = RequireWire();
    return wire.RunCommand(JsonToBson(commandText));
}

std::string TMongoConnection::RunCommand(const std::string& commandText) {
    return BsonToJson(*RunCommandDocument(commandText));
}

std::string TMongoConnection::GetBuildInfo() { return RunCommand("{ \"buildInfo\" : 1 }"); }

std::string ServerVersionOf(const std::string& buildInfoText) {
    const TVariant* version = JsonToBson(buildInfoText)->Find("version");
    return version && version->Type() == VT_BSTR ? version->AsString() : buildInfoText;
}

}  // namespace quarlen
