// Reading replies. Status values of reply documents, and the fields of a
// reply message without decoding its documents:
// the fixed fields of OP_REPLY, the body of OP_MSG, and the parts of a
// find/getMore reply body (status, cursor ID, where each batch document
// starts). Documents themselves are loaded by the BSON codec from the
// offsets found here. Every read is checked against the bytes present;
// a reply that does not hold what it should raises EMongoException
// "MongoWire: invalid response".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mongo/bson_document.h"

namespace quarlen {

// "ok" and similar flags: true when the value is a number equal to 1.
bool IsNumericOne(const TVariant& value);
// The text under the key, or empty when the key holds no text.
std::string TextOf(const IBSONDocument& document, std::string_view key);

// Offsets in a reply message.
constexpr std::size_t kReplyFlagsOffset = 16;
constexpr std::size_t kReplyCursorIdOffset = 20;
constexpr std::size_t kReplyNumberReturnedOffset = 32;
constexpr std::size_t kReplyDocumentsOffset = 36;
constexpr std::size_t kMsgBodyOffset = 21;  // flagBits (4) and section kind (1) after the header

[[noreturn]] void ThrowInvalidResponse();

std::int32_t ReadInt32(std::string_view bytes, std::size_t offset);
std::int64_t ReadInt64(std::string_view bytes, std::size_t offset);
void AppendInt32(std::string& out, std::int32_t value);
void AppendInt64(std::string& out, std::int64_t value);
void PatchInt32(std::string& out, std::size_t offset, std::int32_t value);

// The body of an OP_MSG reply (its kind-0 section), from kMsgBodyOffset
// to the end of the message (a checksum left out).
std::string_view OpMsgBody(std::string_view message);

// What a find or getMore reply body says.
struct TCursorBatch {
    bool ok = false;  // "ok" is numerically 1
    std::int64_t cursorId = 0;
    // Offsets of the batch documents, counted from the start of the body.
    std::vector<std::size_t> documents;
};

// Reads "ok" and cursor.id with cursor.firstBatch or cursor.nextBatch of a
// reply body; `batch` is reused. A malformed body raises the codec's error.
void ReadCursorBatch(std::string_view body, TCursorBatch& batch);

// Raises the EMongoQueryError of a refused find or getMore: the prefix and
// "cursor not found" for a lost cursor, else the prefix and the server's errmsg.
[[noreturn]] void ThrowQueryRefused(std::string_view body, const std::string& prefix);

}  // namespace quarlen
