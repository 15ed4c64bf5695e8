// The element types of BSON, named once for the encoder, the decoder and the
// reply parser, and a walker over the elements of an encoded document that
// leaves their values undecoded (the reply parser finds a cursor's documents
// with it and decodes each one only when asked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mongo/bson_errors.h"

namespace quarlen {

enum class TBSONType : std::uint8_t {
    Double = 0x01,
    String = 0x02,
    Document = 0x03,
    Array = 0x04,
    Binary = 0x05,
    Undefined = 0x06,
    ObjectId = 0x07,
    Boolean = 0x08,
    DateTime = 0x09,
    Null = 0x0A,
    RegEx = 0x0B,
    DBPointer = 0x0C,
    JavaScript = 0x0D,
    Symbol = 0x0E,
    JavaScriptWithScope = 0x0F,
    Int32 = 0x10,
    Timestamp = 0x11,
    Int64 = 0x12,
    Decimal128 = 0x13,
    MaxKey = 0x7F,
    MinKey = 0xFF,
};

// The binary subtypes the codec knows; higher ones are refused.
inline constexpr std::uint8_t kFunctionSubtype = 1;
// Bytes preceded by their own int32 length.
inline constexpr std::uint8_t kOldBinarySubtype = 2;
inline constexpr std::uint8_t kOldUuidSubtype = 3;
inline constexpr std::uint8_t kUuidSubtype = 4;
inline constexpr std::uint8_t kMD5Subtype = 5;
inline constexpr std::uint8_t kLastBinarySubtype = 6;

// A number as the codec's messages show it: `digits` upper-case hexadecimal digits.
std::string BSONHex(std::uint64_t value, int digits);

// Fails with EBSONException: the message and where in the document it applies.
[[noreturn]] void ThrowBSONAt(const std::string& message, std::size_t offset);

// The old binary subtype repeats the length of its bytes inside them; the
// two must agree, or the value is not what it says it is.
void CheckOldBinary(const char* bytes, std::int32_t length, std::size_t offset);

// One element of an encoded document, as views into its bytes.
struct TBSONElementView {
    TBSONType type = TBSONType::Null;
    std::string_view key;
    std::string_view value;
    // Where the value starts in the bytes given to the walker.
    std::size_t valueOffset = 0;
};

// The number of value bytes of an element of `type` whose value starts at
// `offset`; fails with EBSONException for an unknown type or a length that
// cannot be right.
std::size_t BSONValueSize(TBSONType type, std::string_view bytes, std::size_t offset);

// The little-endian 32-bit integer at `offset`; fails with EBSONException
// when the bytes end before it.
std::int32_t BSONInt32At(std::string_view bytes, std::size_t offset);

// Calls visit(element) for each element of the document that starts at
// `offset` of `bytes`. Every length is checked against the declared document
// length and the bytes present; a malformed document fails with EBSONException.
template <class Visit>
void ForEachBSONElement(std::string_view bytes, std::size_t offset, Visit visit) {
    std::int32_t declared = BSONInt32At(bytes, offset);
    if (declared < 5 || static_cast<std::size_t>(declared) > bytes.size() - offset)
        throw EBSONException("Invalid BSON document length");
    std::string_view document = bytes.substr(offset, static_cast<std::size_t>(declared));
    std::size_t at = 4;
    while (at < document.size() - 1) {
        TBSONElementView element;
        element.type = static_cast<TBSONType>(document[at++]);
        std::size_t keyEnd = document.find('\0', at);
        if (keyEnd == std::string_view::npos) throw EBSONException("BSON key not terminated");
        element.key = document.substr(at, keyEnd - at);
        at = keyEnd + 1;
        std::size_t size = BSONValueSize(element.type, document, at);
        if (size > document.size() - 1 - at) throw EBSONException("More BSON data than declared");
        element.value = document.substr(at, size);
        element.valueOffset = offset + at;
        visit(element);
        at += size;
    }
    if (at != document.size() - 1 || document.back() != '\0')
        throw EBSONException("Less BSON data than declared");
}

}  // namespace quarlen
