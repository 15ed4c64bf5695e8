#include "mongo/mongo_wire_reply.h"

#include <cstring>
#include <optional>

#include "mongo/mongo_errors.h"

namespace quarlen {

namespace {

constexpr std::int32_t kMsgChecksumPresent = 1;
// The server's error code of a cursor that no longer exists.
constexpr double kCursorNotFoundCode = 43;

// One element of a BSON document: its type, key and value bytes.
struct TRawElement {
    std::uint8_t type = 0;
    std::string_view key;
    std::string_view value;
};

// The length of a zero-terminated string at `offset`, terminator excluded.
std::size_t CStringLength(std::string_view bytes, std::size_t offset) {
    std::size_t end = bytes.find('\0', offset);
    if (end == std::string_view::npos) ThrowInvalidResponse();
    return end - offset;
}

// A value whose first four bytes give a length: `extra` bytes before it
// are not counted by that length (strings count their bytes after it).
std::size_t LengthPrefixed(std::string_view bytes, std::size_t offset, std::size_t extra) {
    std::int32_t length = ReadInt32(bytes, offset);
    if (length < 0) ThrowInvalidResponse();
    return extra + static_cast<std::size_t>(length);
}

// The number of value bytes of an element of the type at `offset`.
std::size_t ValueSize(std::uint8_t type, std::string_view bytes, std::size_t offset) {
    switch (type) {
        case 0x06: case 0x0A: case 0x7F: case 0xFF: return 0;
        case 0x08: return 1;
        case 0x10: return 4;
        case 0x01: case 0x09: case 0x11: case 0x12: return 8;
        case 0x07: return 12;
        case 0x13: return 16;
        case 0x02: case 0x0D: case 0x0E: {
            // A string counts its terminating zero byte: at least 1.
            std::size_t size = LengthPrefixed(bytes, offset, 4);
            if (size < 5) ThrowInvalidResponse();
            return size;
        }
        case 0x03: case 0x04: case 0x0F: return LengthPrefixed(bytes, offset, 0);
        case 0x05: return LengthPrefixed(bytes, offset, 5);
        case 0x0C: return LengthPrefixed(bytes, offset, 4) + 12;
        case 0x0B: {
            std::size_t pattern = CStringLength(bytes, offset) + 1;
            return pattern + CStringLength(bytes, offset + pattern) + 1;
        }
        default: ThrowInvalidResponse();
    }
}

// Walks the elements of the document that starts at `offset` of `bytes`.
template <class Visit>
void ForEachElement(std::string_view bytes, std::size_t offset, Visit visit) {
    std::int32_t declared = ReadInt32(bytes, offset);
    if (declared < 5 || static_cast<std::size_t>(declared) > bytes.size() - offset) ThrowInvalidResponse();
    std::string_view document = bytes.substr(offset, static_cast<std::size_t>(declared));
    std::size_t at = 4;
    while (at < document.size() - 1) {
        TRawElement element;
        element.type = static_cast<std::uint8_t>(document[at++]);
        std::size_t keyLength = CStringLength(document, at);
        element.key = document.substr(at, keyLength);
        at += keyLength + 1;
        std::size_t size = ValueSize(element.type, document, at);
        if (size > document.size() - 1 - at) ThrowInvalidResponse();
        element.value = document.substr(at, size);
        visit(element, offset + at);
        at += size;
    }
    if (at != document.size() - 1 || document.back() != '\0') ThrowInvalidResponse();
}

std::optional<double> NumberOf(const TRawElement& element) {
    switch (element.type) {
        case 0x01: {
            double value;
            std::memcpy(&value, element.value.data(), sizeof value);
            return value;
        }
        case 0x10: return ReadInt32(element.value, 0);
        case 0x12: return static_cast<double>(ReadInt64(element.value, 0));
        default: return std::nullopt;
    }
}


void ReadCursor(std::string_view body, std::size_t offset, TCursorBatch& batch) {
    ForEachElement(body, offset, [&](const TRawElement& element, std::size_t valueOffset) {
        if (element.key == "id") {
            batch.cursorId = static_cast<std::int64_t>(NumberOf(element).value_or(0));
        } else if ((element.key == "firstBatch" || element.key == "nextBatch") && element.type == 0x04) {
            ForEachElement(body, valueOffset, [&](const TRawElement& item, std::size_t itemOffset) {
                if (item.type != 0x03) ThrowInvalidResponse();
                batch.documents.push_back(itemOffset);
            });
        }
    });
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
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return static_cast<std::int32_t>(value);
}

std::int64_t ReadInt64(std::string_view bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 8) ThrowInvalidResponse();
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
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
    if (message.size() <= kMsgBodyOffset || message[kMsgBodyOffset - 1] != 0) ThrowInvalidResponse();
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
        ForEachElement(body, 0, [&](const TRawElement& element, std::size_t valueOffset) {
            if (element.key == "cursor" && element.type == 0x03)
                ReadCursor(body, valueOffset, batch);
            else if (element.key == "ok")
                batch.ok = NumberOf(element) == 1.0;
        });
    } catch (const EMongoException&) {
        // A malformed body is reported the way the codec reports it.
        LoadBSON(*NewBSONDocument(), body);
        throw;
    }
}

void ThrowQueryRefused(std::string_view body, const std::string& prefix) {
    IBSONDocumentPtr reply = NewBSONDocument();
    LoadBSON(*reply, body);
    const TVariant* code = reply->Find("code");
    if (code && (code->IsInteger() || code->Type() == VT_R8) && code->AsDouble() == kCursorNotFoundCode)
        throw EMongoQueryError(prefix + "cursor not found");
    throw EMongoQueryError(prefix + TextOf(*reply, "errmsg"));
}

}  // namespace quarlen
