/*
 * Implements the helpers behind the element walker. They read little-endian int32 lengths with
 * bounds checks, size each element's value by its type, and format error offsets as hexadecimal.
 * BSONValueSize checks only the bytes it reads itself; ForEachBSONElement checks the size it
 * returns against the document.
 */
#include "mongo/bson_elements.h"

namespace quarlen {

namespace {

// The length of a zero-terminated string at `offset`, terminator excluded.
std::size_t CStringLength(std::string_view bytes, std::size_t offset) {
    std::size_t end = bytes.find('\0', offset);
    if (end == std::string_view::npos) throw EBSONException("BSON string not terminated");
    return end - offset;
}

// A value whose first four bytes give a length: `extra` bytes before it
// are not counted by that length (strings count their bytes after it).
std::size_t LengthPrefixed(std::string_view bytes, std::size_t offset, std::size_t extra) {
    std::int32_t length = BSONInt32At(bytes, offset);
    // A negative length is refused before it is widened to size_t, where it would become huge.
    if (length < 0) throw EBSONException("Invalid BSON length");
    return extra + static_cast<std::size_t>(length);
}

}  // namespace

std::string BSONHex(std::uint64_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    // Digits are filled from the right, four bits each, and bits beyond them are dropped, so
    // 0x1234 with 2 digits gives "34".
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

void ThrowBSONAt(const std::string& message, std::size_t offset) {
    throw EBSONException(message + " at offset " + BSONHex(offset, 8));
}

void CheckOldBinary(const char* bytes, std::int32_t length, std::size_t offset) {
    // The value's first four bytes are an inner length, which must equal the outer length minus
    // those four: an outer length of 10 needs an inner length of 6.
    if (length < 4 || BSONInt32At(std::string_view(bytes, 4), 0) != length - 4)
        ThrowBSONAt("BSON binary of subtype 02 whose inner length disagrees with its length (" +
                        std::to_string(length) + ")",
                    offset);
}

std::int32_t BSONInt32At(std::string_view bytes, std::size_t offset) {
    // The offset is checked first so that the subtraction cannot wrap.
    if (offset > bytes.size() || bytes.size() - offset < 4)
        throw EBSONException("Unexpected end of stream");
    std::uint32_t value = 0;
    // Bytes are assembled from the highest one down, so 01 00 00 00 gives 1 on any host byte
    // order.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return static_cast<std::int32_t>(value);
}

std::size_t BSONValueSize(TBSONType type, std::string_view bytes, std::size_t offset) {
    switch (type) {
        case TBSONType::Undefined:
        case TBSONType::Null:
        case TBSONType::MaxKey:
        case TBSONType::MinKey:
            return 0;
        case TBSONType::Boolean:
            return 1;
        case TBSONType::Int32:
            return 4;
        case TBSONType::Double:
        case TBSONType::DateTime:
        case TBSONType::Timestamp:
        case TBSONType::Int64:
            return 8;
        case TBSONType::ObjectId:
            return 12;
        case TBSONType::Decimal128:
            return 16;
        case TBSONType::String:
        case TBSONType::JavaScript:
        case TBSONType::Symbol: {
            // A string counts its terminating zero byte: at least 1.
            std::size_t size = LengthPrefixed(bytes, offset, 4);
            if (size < 5) throw EBSONException("Invalid BSON string length");
            return size;
        }
        case TBSONType::Document:
        case TBSONType::Array:
        case TBSONType::JavaScriptWithScope:
            // Documents, arrays and code with scope count their own four length bytes.
            return LengthPrefixed(bytes, offset, 0);
        case TBSONType::Binary:
            // Binary adds the four length bytes and the subtype byte, which its length does not
            // count.
            return LengthPrefixed(bytes, offset, 5);
        case TBSONType::DBPointer:
            // A DB pointer is a string followed by a 12-byte ObjectId.
            return LengthPrefixed(bytes, offset, 4) + 12;
        case TBSONType::RegEx: {
            // A regular expression is two zero-terminated strings, pattern then options, each
            // counted with its terminator.
            std::size_t pattern = CStringLength(bytes, offset) + 1;
            return pattern + CStringLength(bytes, offset + pattern) + 1;
        }
    }
    // Reached when the type byte matches none of the enumerators.
    throw EBSONException("Unknown BSON element type");
}

}  // namespace quarlen
