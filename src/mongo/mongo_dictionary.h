// The MongoDB catalogue as the rest of the system asks for it: databases,
// collections of the connection's database, and the fields of a collection
// (the top-level keys of its first document).
#pragma once

#include <string>
#include <vector>

namespace quarlen {

class TMongoConnection;

class TMongoDictionary {
public:
    void SetConnection(TMongoConnection* connection) { connection_ = connection; }
    TMongoConnection* GetConnection() const { return connection_; }

    // listDatabases, run against "admin" whatever the connection's database:
    // servers refuse it anywhere else.
    std::vector<std::string> GetDatabaseNames();
    std::string GetDatabaseName() const;
    // The first batch of listCollections; empty when the reply has no cursor.
    std::vector<std::string> GetCollectionNames();
    // The top-level keys of the collection's first document, in document
    // order. Never raises: an error is logged at debug level and the names
    // found so far are answered.
    std::vector<std::string> GetFieldNames(const std::string& collection);

private:
    TMongoConnection& Connection() const;

    TMongoConnection* connection_ = nullptr;
};

}  // namespace quarlen
