// The process-wide MongoDB objects: the object factory owns the logon (with
// its connection) and the catalogue on that connection; the convert object
// factory hands the connection to the writers of conversions.
#pragma once

#include <memory>

#include "dest/mongo_logon.h"
#include "mongo/mongo_dictionary.h"

namespace quarlen {

class TMongoWriter;

class TMongoObjectFactory {
public:
    TMongoObjectFactory();
    TMongoObjectFactory(const TMongoObjectFactory&) = delete;
    TMongoObjectFactory& operator=(const TMongoObjectFactory&) = delete;

    TMongoConnection& GetConnection() { return logon_.GetConnection(); }
    TMongoDictionary& GetDictionary() { return dictionary_; }
    TMongoLogon& GetLogon() { return logon_; }

private:
    // Declared in this order so that the dictionary goes before the logon
    // whose connection it uses.
    TMongoLogon logon_;
    TMongoDictionary dictionary_;
};

// Holds the MongoDB connection for the conversions.
class TMongoConvertObjectFactory {
public:
    // A new MongoDB writer on the held connection. Defined with the writer
    // (dest/mongo_writer.cpp), in the destination subsystem that builds on this one.
    std::unique_ptr<TMongoWriter> CreateWriter();
    void SetConnection(TMongoConnection* connection) { connection_ = connection; }
    TMongoConnection* GetConnection() const { return connection_; }

private:
    TMongoConnection* connection_ = nullptr;
};

}  // namespace quarlen
