// Exception classes of the BSON codec and of the JSON text form of documents.
// The message is always the text shown to the user or written to the log.
#pragma once

#include <stdexcept>
#include <string>

namespace quarlen {

// Failures of the binary codec: malformed documents, values it cannot write.
class EBSONException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Features outside the codec's reach (multi-dimensional arrays, values by
// reference, some binary subtypes, code with scope).
class EInvalidOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Failures of the JSON reader; the message ends with the context text that
// shows where in the input the reader stopped.
class EJsonDecodeException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Failures of the JSON writer; the message ends with the path of the value.
class EJsonEncodeException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quarlen
