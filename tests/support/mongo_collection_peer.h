// A MongoDB database on a test peer for the destination tests: our
// connection, dictionary and convert object factory on it, collections read
// back with pymongo (an independent client) and documents put in with our wire.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/application.h"
#include "dest/mongo_object_factory.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_dictionary.h"
#include "support/mongo_peers.h"

namespace quarlen::test {

// The peers the writer is proven against.
struct MongoPeerKind {
    const char* name;
    std::unique_ptr<MongoPeer> (*start)();
};
const std::vector<MongoPeerKind>& WriterPeerKinds();
inline void PrintTo(const MongoPeerKind& kind, std::ostream* out) { *out << kind.name; }

// A peer of the kind, started on first use and kept for the rest of the test
// program (it is stopped by its PID when the program ends), so that tests can
// share one JVM or FerretDB. Each test uses collections of its own.
MongoPeer& SharedMongoPeer(const MongoPeerKind& kind);

// A collection name no other test of the program uses.
std::string FreshCollectionName(const std::string& prefix);

// The text as one single-quoted word of /bin/sh.
std::string ShellQuoted(const std::string& text);

class PeerDatabase {
public:
    PeerDatabase(const MongoPeer& peer, std::string database);
    ~PeerDatabase();

    TMongoConnection Connection;
    TMongoDictionary Dictionary;
    TMongoConvertObjectFactory ConvertFactory;

    // The documents of the collection as pymongo reads them, described by
    // mongo_read_back.py ("--- n" per document, then path, type and value per line).
    std::string ReadBack(const std::string& collection) const;
    // Puts a document (JSON text) into the collection with our own wire.
    void Insert(const std::string& collection, const std::string& json);
    long long Count(const std::string& collection);

private:
    const MongoPeer& peer_;
    std::string database_;
};

// The application object for one test, its MongoDB logon connected to a
// database on the peer; shut down when the object goes.
class PeerApplication {
public:
    PeerApplication(const MongoPeer& peer, const std::string& database);
    ~PeerApplication();
    PeerApplication(const PeerApplication&) = delete;
    PeerApplication& operator=(const PeerApplication&) = delete;

    TRARiRezez& App() const { return app_; }
    TMongoConnection& Connection() const;

private:
    TRARiRezez& app_;
};

}  // namespace quarlen::test
