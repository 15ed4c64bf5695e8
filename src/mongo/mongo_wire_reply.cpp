#include "mongo/mongo_wire_reply.h"

#include "mongo/bson_elements.h"
#include "mongo/bson_iterator.h"
#include "mongo/mongo_errors.h"

namespace quarlen {

namespace {

constexpr std::int32_t kMsgChecksumPresent = 1;
// The server's error code of a cursor that no longer exists.
constexpr double kCursorNotFoundCode = 43;

// Servers send the cursor id as an int64 and hand out ids of 63 random
// bits, which a double cannot hold: it is read as the integer it is. Another
// kind of value names no cursor a getMore could use.
std::int64_t CursorIdOf(const TBSONIterator& element) {
    switch (element.Type()) {
        case TBSONType::Int64:
            return element.Int64();
        case TBSONType::Int32:
            return element.Int32();
        default:
            ThrowInvalidResponse();
    }
}

// The documents of the batch are passed unread: each is loaded when the
// cursor comes to it.
void ReadCursor(TBSONIterator cursor, TCursorBatch& batch) {
    while (cursor.Next()) {
        if (cursor.Key() == "id") {
            batch.cursorId = CursorIdOf(cursor);
        } else if ((cursor.Key() == "firstBatch" || cursor.Key() == "nextBatch") &&
                   cursor.Type() == TBSONType::Array) {
            TBSONIterator documents = cursor.Embedded();
            while (documents.Next()) {
                if (documents.Type() != TBSONType::Document) ThrowInvalidResponse();
                batch.documents.push_back(documents.ValueOffset());
            }
        }
    }
}

}  // namespace

bool IsNumericOne(const TVariant& value) {
    VARTYPE kind = value.Type();
    bool numeric = value.IsInteger() || kind == VT_R4 || kind == VT_R8 || kind == VT_CY;
    return numeric && value.AsDouble() == 1.0;
}

std::string TextOf(const IBSONDocument& document, std::string_view key) {
    const TVariant* value = document.Find(key);
    return value && value->Type() == VT_BSTR ? value->AsString() : std::string();
}

void ThrowInvalidResponse() { throw EMongoException("MongoWire: invalid response"); }

std::int32_t ReadInt32(std::string_view bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) ThrowInvalidResponse();
    return BSONInt32At(bytes, offset);
}

std::int64_t ReadInt64(std::string_view bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 8) ThrowInvalidResponse();
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return static_cast<std::int64_t>(value);
}

void AppendInt32(std::string& out, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void AppendInt64(std::string& out, std::int64_t value) {
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void PatchInt32(std::string& out, std::size_t offset, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::string_view OpMsgBody(std::string_view message) {
    // Only kind-0 sections are asked for.
    if (message.size() <= kMsgBodyOffset || message[kMsgBodyOffset - 1] != 0)
        ThrowInvalidResponse();
    bool checksum = (ReadInt32(message, kReplyFlagsOffset) & kMsgChecksumPresent) != 0;
    std::size_t end = message.size() - (checksum ? 4 : 0);
    if (end <= kMsgBodyOffset) ThrowInvalidResponse();
    return message.substr(kMsgBodyOffset, end - kMsgBodyOffset);
}

void ReadCursorBatch(std::string_view body, TCursorBatch& batch) {
    batch.ok = false;
    batch.cursorId = 0;
    batch.documents.clear();
    try {
        TBSONIterator reply(body);
        while (reply.Next()) {
            if (reply.Key() == "cursor" && reply.Type() == TBSONType::Document)
                ReadCursor(reply.Embedded(), batch);
            else if (reply.Key() == "ok")
                batch.ok = reply.Number() == 1.0;
        }
    } catch (const EBSONException&) {
        // A malformed body is reported the way the decoder reports it.
        LoadBSON(*NewBSONDocument(), body);
        ThrowInvalidResponse();
    } catch (const EMongoException&) {
        LoadBSON(*NewBSONDocument(), body);
        throw;
    }
}

void ThrowQueryRefused(std::string_view body, const std::string& prefix) {
    IBSONDocumentPtr reply = NewBSONDocument();
    LoadBSON(*reply, body);
    const TVariant* code = reply->Find("code");
    if (code && (code->IsInteger() || code->Type() == VT_R8) &&
        code->AsDouble() == kCursorNotFoundCode)
        throw EMongoQueryError(prefix + "cursor not found");
    throw EMongoQueryError(prefix + TextOf(*reply, "errmsg"));
}

}  // namespace quarlen
