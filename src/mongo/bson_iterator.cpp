/*
 * Walks an encoded document element by element in place, checking each element as it is reached
 * with the same rules and messages as the loader in bson_reader.cpp. Next reads the type byte, the
 * key and the value. ReadValue records where the value lies, and the typed accessors then read it
 * without copying. An embedded document or array is only marked pending: the following Next passes
 * it by the length that Value checks. Embedded builds a child that shares the bytes and bounds but
 * keeps its own position, so walking the child never moves the parent. Every read goes through
 * Take and CheckRoom against stop_, and ThrowPastEnd picks the message by which bound was passed.
 */
#include "mongo/bson_iterator.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>

#include "mongo/bson_document.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

// Lets the first length read of the outermost document be bounded only by the bytes present, until
// its declared length is known.
constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

// Reads sizeof(T) bytes at any alignment as a little-endian value; on a little-endian machine this
// is a plain copy.
template <class T>
T LittleEndian(const char* at) {
    T value;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, at, sizeof value);
    } else {
        std::uint64_t bits = 0;
        for (int i = static_cast<int>(sizeof value) - 1; i >= 0; --i)
            bits = bits << 8 | static_cast<std::uint8_t>(at[i]);
        std::memcpy(&value, &bits, sizeof value);
    }
    return value;
}

// The top bit of each of the eight bytes in a word; any of them set means a byte outside ASCII.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Most texts are ASCII, which needs no closer look: eight bytes at a time.
bool ValidText(std::string_view text) {
    // The bytes are only ORed together, so an ASCII text costs one pass and IsValidUtf8 runs only
    // when some byte has its high bit set. A 3-byte text skips the word loop and is covered by the
    // tail loop. The subtraction cannot wrap, since at never passes the size.
    std::uint64_t high = 0;
    std::size_t at = 0;
    for (; text.size() - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        high |= word;
    }
    for (; at < text.size(); ++at) high |= static_cast<unsigned char>(text[at]);
    return (high & kHighBits) == 0 || IsValidUtf8(text);
}

}  // namespace

// The length prefix is read while limit_ is unbounded and stop_ is size_, so fewer than 4 bytes
// fail with "Unexpected end of stream". Example: a declared 16 with 10 bytes present gives limit_
// 16 and stop_ 10, so a read past byte 10 fails the same way.
TBSONIterator::TBSONIterator(std::string_view bytes)
    : data_(bytes.data()), size_(bytes.size()), limit_(kUnbounded), stop_(size_) {
    std::int32_t declared = TakeInt32();
    // A length below 4 already counts more bytes than declared: the next read fails.
    declaredEnd_ = static_cast<std::size_t>(std::max<std::int32_t>(declared, 4));
    limit_ = declaredEnd_;
    stop_ = std::min(limit_, size_);
}

// A child starts at the parent's current value; the parent's own position is not moved, so the
// parent passes that value itself on its next Next.
TBSONIterator::TBSONIterator(const TBSONIterator& parent, bool isArray)
    : data_(parent.data_),
      size_(parent.size_),
      pos_(parent.valueAt_),
      limit_(parent.limit_),
      stop_(parent.stop_),
      base_(parent.base_),
      depth_(parent.depth_ + 1) {
    std::size_t start = pos_;
    std::int32_t declared = TakeInt32();
    if (isArray) {
        // The elements of an array are read within the enclosing document's
        // bounds and counted against the array's own length as they come.
        array_ = TArrayFrame{start, declared, parent.elementOffset_, 0};
        return;
    }
    base_ = start;
    declaredEnd_ = start + static_cast<std::size_t>(std::max<std::int32_t>(declared, 4));
    // A nested document may not reach past its parent's limit, even if it declares more.
    limit_ = std::min(declaredEnd_, parent.limit_);
    stop_ = std::min(limit_, size_);
}

void TBSONIterator::ThrowPastEnd(std::size_t at, std::size_t count) const {
    // The declared bound is tested first, so when both bounds are passed the message is about the
    // declared length, as in the loader's Take.
    if (count > limit_ - at) throw EBSONException("More BSON data than declared");
    throw EBSONException("Unexpected end of stream");
}

// Keys are short: their end is looked for eight bytes at a time where the
// bounds allow, and whether any byte has its high bit set (so that the key
// needs a closer look as UTF-8) is noted on the way.
std::string_view TBSONIterator::CString(bool& ascii) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    const char* start = data_ + pos_;
    const std::size_t reach = stop_ - pos_;
    std::size_t length = 0;
    std::uint64_t high = 0;
    // Whole words are read only while eight bytes remain before stop_, so the scan never reads
    // outside the bounds.
    while (reach - length >= 8) {
        auto word = LittleEndian<std::uint64_t>(start + length);
        // The lowest high bit of this marks the first zero byte.
        std::uint64_t zeros = (word - kOnes) & ~word & kHighBits;
        if (zeros == 0) {
            high |= word;
            length += 8;
            continue;
        }
        // With byte 0 in the low bits, the lowest marked bit gives the terminator's index.
        // Example: "ab" then a zero marks bit 23, so before is 2 and only the low 16 bits join
        // high; bytes after the terminator are left out.
        int before = std::countr_zero(zeros) / 8;
        // A before of 0 is skipped because a shift by 64 bits is undefined.
        if (before > 0) high |= word & (~std::uint64_t{0} >> (64 - 8 * before));
        ascii = (high & kHighBits) == 0;
        length += static_cast<std::size_t>(before);
        pos_ += length + 1;
        return {start, length};
    }
    while (length < reach && start[length] != '\0')
        high |= static_cast<unsigned char>(start[length++]);
    // reach + 1 always passes the nearer bound, so ThrowPastEnd only chooses the message.
    if (length == reach) ThrowPastEnd(pos_, reach + 1);  // no terminator within the bounds
    ascii = (high & kHighBits) == 0;
    pos_ += length + 1;
    return {start, length};
}

bool TBSONIterator::Next() {
    // Once the terminator has been read, further calls return false without reading.
    if (done_) return false;
    // An embedded value is passed here by its declared length, as checked by Value. This happens
    // whether or not the caller walked it, since a child's position is its own.
    if (pendingEmbedded_) {
        pos_ = valueAt_ + Value().size();
        pendingEmbedded_ = false;
    }
    // Runs before elementOffset_ is updated, so an array overrun is reported at the element that
    // caused it.
    if (array_ && array_->next > 0) CheckArrayLength(elementOffset_);
    elementOffset_ = pos_ - base_;
    std::uint8_t type = Byte();
    if (type == 0) {
        done_ = true;
        if (array_) {
            CheckArrayLength(elementOffset_);
            // Example: an array declaring 12 whose terminator leaves pos_ 10 bytes past start
            // fails as less data than declared, at the array element's offset.
            if (pos_ - array_->start < static_cast<std::size_t>(array_->declared))
                ThrowBSONAt("Less BSON array data than declared", array_->offset);
        } else if (pos_ != declaredEnd_) {
            throw EBSONException("Less BSON data than declared");
        }
        return false;
    }
    type_ = static_cast<TBSONType>(type);
    bool ascii = true;
    key_ = CString(ascii);
    // Array keys must be index digits, which are ASCII, so they get no UTF-8 check.
    if (array_)
        CheckArrayKey(elementOffset_);
    else if (!ascii && !IsValidUtf8(key_))
        ThrowBSONAt("BSON key is not valid UTF-8", elementOffset_);
    ReadValue();
    return true;
}

void TBSONIterator::ReadValue() {
    valueAt_ = pos_;
    switch (type_) {
        case TBSONType::Double:
        case TBSONType::DateTime:
        case TBSONType::Timestamp:
        case TBSONType::Int64:
            Take(8);
            break;
        case TBSONType::String:
        case TBSONType::Symbol:
        case TBSONType::JavaScript:
            ReadString();
            break;
        case TBSONType::Document:
        case TBSONType::Array:
            // Checked when walked, or when passed by the next step.
            pendingEmbedded_ = true;
            // valueSize_ is not set for these; Value derives their size from the declared length.
            return;
        case TBSONType::Binary:
            ReadBinary();
            break;
        case TBSONType::ObjectId:
            Take(12);
            break;
        case TBSONType::Boolean: {
            std::uint8_t byte = Byte();
            // Only 0 and 1 are accepted; a byte 0x02 fails, named in hex.
            if (byte > 1)
                ThrowBSONAt("Invalid BSON boolean value " + BSONHex(byte, 2), elementOffset_);
            break;
        }
        case TBSONType::Null:
            break;
        case TBSONType::RegEx: {
            bool ascii = true;
            CString(ascii);  // the pattern
            CString(ascii);  // the options
            break;
        }
        case TBSONType::JavaScriptWithScope:
            throw EInvalidOperation("Not Implemented");
        case TBSONType::Int32:
            Take(4);
            break;
        case TBSONType::Decimal128:
            // In two halves, as loading reads it: bytes that end between
            // them fail with loading's message.
            Take(8);
            // Example: with 12 bytes left before the declared end but only 6 present, one Take(16)
            // would fail as more than declared, while the first half fails as an unexpected end.
            Take(8);
            break;
        default:
            ThrowBSONAt("Unknown BSON element type " + BSONHex(static_cast<std::uint8_t>(type_), 2),
                        elementOffset_);
    }
    valueSize_ = pos_ - valueAt_;
}

void TBSONIterator::ReadString() {
    // The length counts the terminator, so an empty text has length 1 and "abc" has 4; Take checks
    // room before the terminator byte is looked at.
    std::int32_t length = TakeInt32();
    if (length < 1)
        ThrowBSONAt("Invalid BSON string length (" + std::to_string(length) + ")", elementOffset_);
    const char* text = Take(static_cast<std::size_t>(length));
    if (text[length - 1] != '\0') ThrowBSONAt("BSON string incorrectly terminated", elementOffset_);
}

void TBSONIterator::ReadBinary() {
    // The checks run in the loader's order, so among several faults the same one is reported:
    // subtype range, unimplemented subtypes, negative length, then UUID length.
    std::int32_t length = TakeInt32();
    std::uint8_t subtype = Byte();
    if (subtype > kLastBinarySubtype)
        ThrowBSONAt("Unknown BSON binary type " + BSONHex(subtype, 2), elementOffset_);
    if (subtype == kFunctionSubtype || subtype == kMD5Subtype)
        throw EInvalidOperation("Not Implemented");
    if (length < 0)
        ThrowBSONAt("Invalid BSON binary length (" + std::to_string(length) + ")", elementOffset_);
    bool uuid = subtype == kOldUuidSubtype || subtype == kUuidSubtype;
    if (uuid && length != 16)
        ThrowBSONAt("Unexpected UUID length (" + std::to_string(length) + ")", elementOffset_);
    const char* bytes = Take(static_cast<std::size_t>(length));
    if (subtype == kOldBinarySubtype) CheckOldBinary(bytes, length, elementOffset_);
}

void TBSONIterator::CheckArrayLength(std::size_t offset) const {
    // The bytes since start include the array's own 4-byte length. Example: declared 12 and start
    // 100, with pos_ 113 after an element, means 13 bytes used and fails. A negative declared
    // length always fails.
    if (array_->declared < 0 || pos_ - array_->start > static_cast<std::size_t>(array_->declared))
        ThrowBSONAt("More BSON array data than declared", offset);
}

void TBSONIterator::CheckArrayKey(std::size_t offset) {
    // Keys must be the decimal index counted from 0 with no leading zeros; a third element keyed
    // "02" fails as "02"<>"2".
    char expected[16];
    auto written = std::to_chars(expected, expected + sizeof expected, array_->next).ptr;
    std::string_view index(expected, static_cast<std::size_t>(written - expected));
    if (key_ != index)
        ThrowBSONAt("Unexpected BSON array index key: \"" + std::string(key_) + "\"<>\"" +
                        std::string(index) + "\"",
                    offset);
    ++array_->next;
}

std::string_view TBSONIterator::Value() const {
    // Only computes the span; the moving is done by Next.
    if (!pendingEmbedded_) return {data_ + valueAt_, valueSize_};
    // Checked as the embedded walk would end: its length fits the bounds
    // and it ends in its terminator.
    CheckRoom(valueAt_, 4);
    std::int32_t declared = Int32At(data_ + valueAt_);
    // 5 is the least a document or array can hold: its 4-byte length and its terminator.
    if (declared < 5) {
        if (type_ == TBSONType::Array)
            ThrowBSONAt("More BSON array data than declared", elementOffset_);
        throw EBSONException("More BSON data than declared");
    }
    auto size = static_cast<std::size_t>(declared);
    CheckRoom(valueAt_, size);
    // After the room check the last declared byte lies within the bounds, so reading it stays
    // inside the bytes.
    if (data_[valueAt_ + size - 1] != '\0') throw EBSONException("Less BSON data than declared");
    return {data_ + valueAt_, size};
}

void TBSONIterator::WrongType(const char* wanted) const {
    throw EBSONException("BSON element \"" + std::string(key_) + "\" is not " + wanted);
}

double TBSONIterator::Double() const {
    if (type_ != TBSONType::Double) WrongType("a double");
    // Reads in place at valueAt_; Next already checked that the bytes are present.
    return LittleEndian<double>(data_ + valueAt_);
}

std::int32_t TBSONIterator::Int32() const {
    if (type_ != TBSONType::Int32) WrongType("a 32-bit integer");
    return LittleEndian<std::int32_t>(data_ + valueAt_);
}

std::int64_t TBSONIterator::Int64() const {
    if (type_ != TBSONType::Int64 && type_ != TBSONType::DateTime && type_ != TBSONType::Timestamp)
        WrongType("a 64-bit integer");
    return LittleEndian<std::int64_t>(data_ + valueAt_);
}

bool TBSONIterator::Bool() const {
    if (type_ != TBSONType::Boolean) WrongType("a boolean");
    return data_[valueAt_] != 0;
}

std::string_view TBSONIterator::Text() const {
    if (type_ != TBSONType::String && type_ != TBSONType::Symbol && type_ != TBSONType::JavaScript)
        WrongType("a text");
    // valueSize_ less the 4-byte length and the terminator. The UTF-8 result is not kept, so each
    // call scans the text again.
    std::string_view text(data_ + valueAt_ + 4, valueSize_ - 5);
    // Texts are UTF-8 everywhere after this point (JSON, the windows, INI files).
    if (!ValidText(text)) ThrowBSONAt("BSON string is not valid UTF-8", elementOffset_);
    return text;
}

TBSONIterator TBSONIterator::Embedded() const {
    if (type_ != TBSONType::Document && type_ != TBSONType::Array)
        WrongType("a document or an array");
    // depth_ is 1 for the outermost iterator, so the same levels pass as under the loader's
    // CheckDepth(depth + 1).
    if (depth_ + 1 > kMaxBsonNesting)
        ThrowBSONAt("BSON nesting deeper than " + std::to_string(kMaxBsonNesting) + " levels",
                    elementOffset_);
    return TBSONIterator(*this, type_ == TBSONType::Array);
}

// Int64 values past 2^53 lose precision as doubles. DateTime and Timestamp give none here,
// although Int64 accepts them.
std::optional<double> TBSONIterator::Number() const {
    switch (type_) {
        case TBSONType::Double:
            return Double();
        case TBSONType::Int32:
            return Int32();
        case TBSONType::Int64:
            return static_cast<double>(Int64());
        default:
            return std::nullopt;
    }
}

namespace {

// Calling Text runs the deferred UTF-8 check. Each embedded value is walked by its own iterator
// and then passed by the parent's Next, which checks its length and terminator. Recursion depth is
// bounded by Embedded's nesting check.
void CheckElements(TBSONIterator& elements) {
    while (elements.Next()) {
        switch (elements.Type()) {
            case TBSONType::String:
            case TBSONType::Symbol:
            case TBSONType::JavaScript:
                elements.Text();
                break;
            case TBSONType::Document:
            case TBSONType::Array: {
                TBSONIterator embedded = elements.Embedded();
                CheckElements(embedded);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace

// The outermost iterator starts at depth 1, as a load does.
void CheckBSON(std::string_view bytes) {
    TBSONIterator elements(bytes);
    CheckElements(elements);
}

}  // namespace quarlen
