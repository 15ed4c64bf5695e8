/*
 * Supports destination tests against real servers. Each peer kind is started once per program and
 * cached by its name. PeerDatabase connects our own connection to a database on the peer, hands it
 * to a dictionary and a convert factory, reads collections back through an external Python script
 * and writes and counts through our wire. PeerApplication points the application's MongoDB
 * connection at the peer and shuts the application down when it goes.
 */
#include "support/mongo_collection_peer.h"

#include <map>
#include <stdexcept>

#include "mongo/json.h"
#include "support/test_env.h"

namespace quarlen::test {

const std::vector<MongoPeerKind>& WriterPeerKinds() {
    static const std::vector<MongoPeerKind> kinds = {
        {"JavaServer1_41", [] { return MongoPeer::JavaServer("1.41.0"); }},
        {"JavaServer1_47", [] { return MongoPeer::JavaServer("1.47.0"); }},
        {"FerretDb", [] { return MongoPeer::FerretDb(); }},
    };
    return kinds;
}

MongoPeer& SharedMongoPeer(const MongoPeerKind& kind) {
    static std::map<std::string, std::unique_ptr<MongoPeer>> peers;
    // operator[] inserts an empty pointer the first time a name is seen, so only that first call
    // starts the peer; later calls with the same name get the same instance.
    std::unique_ptr<MongoPeer>& peer = peers[kind.name];
    if (!peer) peer = kind.start();
    return *peer;
}

std::string FreshCollectionName(const std::string& prefix) {
    static int counter = 0;
    // The counter is pre-incremented, so the first call with "c" gives "c_1" and the next gives
    // "c_2".
    return prefix + "_" + std::to_string(++counter);
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Each single quote becomes '\'' (close the quote, add an escaped quote, reopen); for example,
    // it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

PeerDatabase::PeerDatabase(const MongoPeer& peer, std::string database)
    : peer_(peer), database_(std::move(database)) {
    Connection.Host = peer.Host();
    Connection.Port = peer.Port();
    Connection.Database = database_;
    // The connection is opened before the dictionary and factory get its address. Being declared
    // after Connection, they are destroyed before it.
    Connection.Connect();
    Dictionary.SetConnection(&Connection);
    ConvertFactory.SetConnection(&Connection);
}

PeerDatabase::~PeerDatabase() {
    // Errors from Disconnect are swallowed, because an exception leaving a destructor during
    // unwinding would terminate the program.
    try {
        Connection.Disconnect();
    } catch (const std::exception&) {
    }
}

std::string PeerDatabase::ReadBack(const std::string& collection) const {
    // 2>&1 puts the script's error text into output, so a failed read reports why; database and
    // collection are quoted as single shell words.
    std::string command = std::string(QUARLEN_SYSTEM_PYTHON) + " " + QUARLEN_SOURCE_DIR +
                          "/tests/support/mongo_read_back.py " + peer_.Host() + " " +
                          std::to_string(peer_.Port()) + " " + ShellQuoted(database_) + " " +
                          ShellQuoted(collection) + " 2>&1";
    std::string output;
    if (RunCommand(command, &output) != 0)
        throw std::runtime_error("pymongo could not read " + collection + ": " + output);
    return output;
}

void PeerDatabase::Insert(const std::string& collection, const std::string& json) {
    Connection.RequireWire().Insert(collection, JsonToBson(json));
}

long long PeerDatabase::Count(const std::string& collection) {
    IBSONDocumentPtr command = NewBSONDocument();
    command->SetItem("count", TVariant(collection));
    IBSONDocumentPtr reply = Connection.RequireWire().RunCommand(command);
    // The count reply's "n" is read as a double and truncated to an integer.
    return static_cast<long long>(reply->GetItem("n").AsDouble());
}

PeerApplication::PeerApplication(const MongoPeer& peer, const std::string& database)
    : app_(TQuarlen::GetInstance()) {
    TMongoConnection& connection = Connection();
    connection.Host = peer.Host();
    connection.Port = peer.Port();
    connection.Database = database;
    // A constructor that throws never runs its destructor, so the application is shut down here
    // before the error is rethrown.
    try {
        connection.Connect();
    } catch (...) {
        TQuarlen::Shutdown();
        throw;
    }
}

PeerApplication::~PeerApplication() { TQuarlen::Shutdown(); }

TMongoConnection& PeerApplication::Connection() const {
    return app_.MongoObjectFactory()->GetConnection();
}

}  // namespace quarlen::test
