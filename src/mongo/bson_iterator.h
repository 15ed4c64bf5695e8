// Reading an encoded document in place: an iterator over its elements that
// hands out each element's type, key and value as views into the bytes, for
// callers that keep nothing of the document (reply parsing, counts, walks
// over every field). Nothing is copied and nothing is allocated.
//
// The bytes are untrusted. The iterator accepts exactly what loading the
// bytes into a document (bson_reader.cpp) accepts, and fails with the same
// messages: each element is checked when the iterator reaches it (lengths
// against the declared length and the bytes present, terminators, the key's
// UTF-8, boolean bytes, binary subtypes and lengths, array indexes). Two
// checks wait until they are asked for, so that a walk that skips a value
// does not pay for it: a text's UTF-8 is checked by Text, and an embedded
// document or array is checked element by element as its own iterator walks
// it (skipping it checks only that its length fits). CheckBSON walks
// everything, as a load does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "mongo/bson_elements.h"

namespace quarlen {

class TBSONIterator {
public:
    // Over the document at the start of `bytes`; bytes after its declared
    // length are not read.
    explicit TBSONIterator(std::string_view bytes);

    // Moves to the next element and checks it; false once the document's
    // end is reached and checked. Malformed bytes throw EBSONException;
    // kinds of values that loading does not implement throw EInvalidOperation.
    bool Next();

    TBSONType Type() const { return type_; }
    std::string_view Key() const { return key_; }
    // The value's bytes as they are encoded (for a text: its length, the
    // text and the terminating zero). For an embedded document or array it
    // is checked first that its declared length fits.
    std::string_view Value() const;
    // Where the value starts in the bytes the outermost iterator was given.
    std::size_t ValueOffset() const { return valueAt_; }

    // The value of an element of the type named; another type throws
    // EBSONException.
    double Double() const;
    std::int32_t Int32() const;
    // Int64, DateTime (milliseconds since 1970) and Timestamp.
    std::int64_t Int64() const;
    bool Bool() const;
    // String, Symbol and JavaScript: the text without its terminator, whose
    // UTF-8 is checked on every call.
    std::string_view Text() const;
    // Document and Array: an iterator over the embedded elements, one level
    // deeper; nesting past kMaxBsonNesting levels throws.
    TBSONIterator Embedded() const;

    // The number of a Double, Int32 or Int64; none for any other type.
    std::optional<double> Number() const;

private:
    struct TArrayFrame {
        std::size_t start;      // where the array's declared length is
        std::int32_t declared;  // the length it declares, possibly a lie
        std::size_t offset;     // of the array element, for messages
        std::size_t next;       // the index the next key must be
    };

    TBSONIterator(const TBSONIterator& parent, bool isArray);

    // Answers where `count` bytes at the position start and moves past them.
    const char* Take(std::size_t count) {
        CheckRoom(pos_, count);
        const char* at = data_ + pos_;
        pos_ += count;
        return at;
    }
    // Whether `count` bytes from `at` stay within the bounds; fails with
    // the message of the bound they would pass.
    void CheckRoom(std::size_t at, std::size_t count) const {
        if (count > stop_ - at) [[unlikely]]
            ThrowPastEnd(at, count);
    }
    [[noreturn]] void ThrowPastEnd(std::size_t at, std::size_t count) const;
    std::uint8_t Byte() { return static_cast<std::uint8_t>(*Take(1)); }
    // Little-endian, whatever the machine's order.
    static std::int32_t Int32At(const char* at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(at[i]);
        return static_cast<std::int32_t>(value);
    }
    std::int32_t TakeInt32() { return Int32At(Take(4)); }
    // Next's steps, inlined into it: every element passes through them, and
    // a call each would cost more than the work.
    // A zero-terminated text; `ascii` tells whether it is plain ASCII.
    [[gnu::always_inline]] inline std::string_view CString(bool& ascii);
    [[gnu::always_inline]] inline void ReadValue();
    [[gnu::always_inline]] inline void ReadString();
    void ReadBinary();
    // Moves past an embedded document or array that the caller did not walk.
    void SkipEmbedded();
    // After each element of an array and at its end: the array's declared
    // length is not passed.
    void CheckArrayLength(std::size_t offset) const;
    void CheckArrayKey(std::size_t offset);
    [[noreturn]] void WrongType(const char* wanted) const;

    const char* data_;
    std::size_t size_;            // the bytes present
    std::size_t pos_ = 0;         // of the next unread byte
    std::size_t limit_ = 0;       // reads do not pass this (the declared end, or the parent's)
    std::size_t stop_ = 0;        // the nearer of limit_ and size_
    std::size_t declaredEnd_ = 0;  // where the document's terminator must stand
    std::size_t base_ = 0;        // offsets in messages count from here
    int depth_ = 1;
    std::optional<TArrayFrame> array_;
    bool pendingEmbedded_ = false;  // the current element's value is not yet passed
    bool done_ = false;

    TBSONType type_ = TBSONType::Null;
    std::string_view key_;
    std::size_t elementOffset_ = 0;  // for messages, from base_
    std::size_t valueAt_ = 0;
    std::size_t valueSize_ = 0;  // known for all but embedded documents and arrays
};

// Checks a whole document, every element at every depth, as loading it
// does, and throws what loading would throw.
void CheckBSON(std::string_view bytes);

}  // namespace quarlen
