// Exception classes of the MongoDB client below the document level: the
// connection, the wire protocol and authentication. The message is the text
// shown to the user or written to the log.
#pragma once

#include <stdexcept>
#include <string>

namespace quarlen {

class EMongoException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server could not be reached: "MongoWire: failed to connect to
// "host:port": " and the system's reason.
class EMongoConnectFailed : public EMongoException {
public:
    using EMongoException::EMongoException;
};

// A request on a connection that is not (or no longer) open.
class EMongoNotConnected : public EMongoException {
public:
    using EMongoException::EMongoException;
};

// The reply stream carried something that belongs to no request.
class EMongoTransferError : public EMongoException {
public:
    using EMongoException::EMongoException;
};

// A query the server refused or answered without documents.
class EMongoQueryError : public EMongoException {
public:
    using EMongoException::EMongoException;
};

// A command the server answered with "ok" other than 1, or a write it refused.
// Code is the server's error code (0 when it gave none), so that callers can
// tell an expected refusal, such as dropping a collection that is not there,
// from a real one.
class EMongoCommandError : public EMongoException {
public:
    explicit EMongoCommandError(const std::string& message, int code = 0)
        : EMongoException(message), Code(code) {}
    int Code = 0;
};

// A write whose reply cannot be trusted: the row may or may not have been
// written.
class EMongoUnknownWrite : public EMongoCommandError {
public:
    using EMongoCommandError::EMongoCommandError;
};

// Error codes of MongoDB servers that the client acts on.
constexpr int kMongoNamespaceNotFound = 26;
constexpr int kMongoCommandNotFound = 59;

// A reply that did not come within the socket timeout: "MongoWire: no reply
// from "host:port" within N s". The connection is closed.
class EMongoTimeout : public EMongoException {
public:
    using EMongoException::EMongoException;
};

// A wait for the server that a stop request ended. The connection is closed.
class EMongoStopped : public EMongoException {
public:
    using EMongoException::EMongoException;
};

class EMongoAuthenticationFailed : public EMongoException {
public:
    using EMongoException::EMongoException;
};

}  // namespace quarlen
