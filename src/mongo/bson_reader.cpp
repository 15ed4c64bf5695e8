// Reading documents from BSON. The input is untrusted (server replies, files):
// every length is checked against both the declared document length and the
// bytes actually present before it is used, with comparisons that cannot
// overflow, and nesting is capped.
#include <charconv>
#include <cmath>
#include <cstring>

#include "mongo/bson_document.h"
#include "mongo/bson_elements.h"
#include "platform/date_time.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

// Milliseconds within this range are converted with the calendar-exact day
// count helpers; beyond it (hundreds of thousands of years) plain arithmetic.
constexpr std::int64_t kCalendarMsRange = 8'640'000'000'000'000;

// The outermost document is bounded only by its own declared length.
constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

// Kinds that an array can hold typed; other shared kinds give VT_VARIANT.
bool TypedArrayKind(VARTYPE kind) {
    // An array keeps its items' kind only when it is one of these. All VT_I4 stays typed, while an
    // empty array (VT_EMPTY) or a mixed one becomes VT_VARIANT.
    return kind == VT_I4 || kind == VT_R8 || kind == VT_BSTR || kind == VT_BOOL ||
           kind == VT_DATE || kind == VT_UNKNOWN;
}

}  // namespace

// Decodes one document from a byte span into a TBSONDocument, with one position shared by every
// nested level. Each document level passes a Frame with its own base and limit, while arrays read
// within their enclosing document's frame.
class TBSONDecoder {
public:
    TBSONDecoder(const char* data, std::size_t size) : data_(data), size_(size) {}

    // Bytes consumed so far; Load uses it to move the stream past what was read, also after a
    // failure.
    std::size_t Position() const { return pos_; }
    void Document(TBSONDocument& document, std::size_t outerLimit, int depth);

private:
    // The document being read: its start (offset 0 of messages) and the end
    // that reads must not pass.
    struct Frame {
        std::size_t base;
        std::size_t limit;
    };

    const char* Take(std::size_t count, const Frame& frame);
    std::uint8_t Byte(const Frame& frame) { return static_cast<std::uint8_t>(*Take(1, frame)); }
    std::int32_t Int32(const Frame& frame) {
        return static_cast<std::int32_t>(Little(Take(4, frame), 4));
    }
    std::int64_t Int64(const Frame& frame) {
        return static_cast<std::int64_t>(Little(Take(8, frame), 8));
    }
    // Assembles the bytes lowest first, so the result is the same on any machine order.
    static std::uint64_t Little(const char* bytes, int size) {
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
        return value;
    }
    std::string_view CString(const Frame& frame);
    std::string_view String(const Frame& frame, std::size_t offset);
    void CheckDepth(int depth, std::size_t offset);

    void Value(std::uint8_t type, TVariant& value, const Frame& frame, std::size_t offset,
               int depth, TBSONDocument* reuse);
    void Binary(TVariant& value, const Frame& frame, std::size_t offset);
    TVariantArray Array(const Frame& frame, std::size_t arrayOffset, int depth);

    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

const char* TBSONDecoder::Take(std::size_t count, const Frame& frame) {
    // The declared limit is tested before the bytes present, so the message tells which bound was
    // passed. While the outermost limit is kUnbounded, only the bytes present apply.
    if (count > frame.limit - pos_) throw EBSONException("More BSON data than declared");
    if (count > size_ - pos_) throw EBSONException("Unexpected end of stream");
    const char* at = data_ + pos_;
    pos_ += count;
    return at;
}

std::string_view TBSONDecoder::CString(const Frame& frame) {
    // The terminator is sought only up to the nearer bound. If it is missing, reach + 1 passes
    // that bound, so Take always throws and a null zero is never used.
    std::size_t reach = std::min(frame.limit, size_) - pos_;
    const void* zero = std::memchr(data_ + pos_, 0, reach);
    if (zero == nullptr) {
        Take(reach + 1, frame);  // fails with the message of the bound that was hit
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(zero) - (data_ + pos_));
    std::string_view text(data_ + pos_, length);
    pos_ += length + 1;
    return text;
}

std::string_view TBSONDecoder::String(const Frame& frame, std::size_t offset) {
    // The length counts the terminator; unlike the iterator, this checks the text's UTF-8 at once.
    std::int32_t length = Int32(frame);
    if (length < 1)
        ThrowBSONAt("Invalid BSON string length (" + std::to_string(length) + ")", offset);
    const char* text = Take(static_cast<std::size_t>(length), frame);
    if (text[length - 1] != '\0') ThrowBSONAt("BSON string incorrectly terminated", offset);
    std::string_view value(text, static_cast<std::size_t>(length - 1));
    // Texts are UTF-8 everywhere after this point (JSON, the windows, INI files).
    if (!IsValidUtf8(value)) ThrowBSONAt("BSON string is not valid UTF-8", offset);
    return value;
}

void TBSONDecoder::CheckDepth(int depth, std::size_t offset) {
    if (depth > kMaxBsonNesting)
        ThrowBSONAt("BSON nesting deeper than " + std::to_string(kMaxBsonNesting) + " levels",
                    offset);
}

void TBSONDecoder::Document(TBSONDocument& document, std::size_t outerLimit, int depth) {
    // Each load advances generation_, and every slot met during the load is stamped with it.
    document.DropStaleSlots();
    if (++document.generation_ == 0) {
        // After a wrap no slot may look current by accident.
        for (TBSONDocument::Slot& slot : document.slots_) slot.stamp = 0;
        document.generation_ = 1;
    }
    // base is where the document's length stands, so message offsets count from the document's
    // start; the length itself is read under the outer limit.
    Frame frame{pos_, outerLimit};
    std::int32_t declared = Int32(frame);
    // A length below 4 already counts more bytes than declared: the next read fails.
    std::size_t declaredEnd =
        frame.base + static_cast<std::size_t>(std::max<std::int32_t>(declared, 4));
    // A nested document cannot reach past its parent, even if it declares more.
    frame.limit = std::min(declaredEnd, outerLimit);

    std::size_t hint = 0;  // reloads usually meet the keys in their former order
    for (;;) {
        std::size_t offset = pos_ - frame.base;
        std::uint8_t type = Byte(frame);
        if (type == 0) {
            if (pos_ != declaredEnd) throw EBSONException("Less BSON data than declared");
            break;
        }
        std::string_view key = CString(frame);
        // The slot after the last one matched is tried first, then Lookup. Reloading a, b, c into
        // a document holding a, b, c in that order finds each without Lookup.
        std::size_t slot = document.HoldsKey(hint, key) ? hint : document.Lookup(key);
        // A key the document holds already was checked when its slot was made.
        if ((slot == TBSONDocument::kNoSlot || !document.slots_[slot].utf8Key) &&
            !IsValidUtf8(key))
            ThrowBSONAt("BSON key is not valid UTF-8", offset);
        if (slot == TBSONDocument::kNoSlot) {
            // The value is decoded into a local before a slot is made, so a value that throws adds
            // no slot for its key.
            TVariant value;
            Value(type, value, frame, offset, depth, nullptr);
            document.SlotFor(key).value = std::move(value);
            slot = document.slots_.size() - 1;
        } else {
            TBSONDocument::Slot& target = document.slots_[slot];
            // A slot holding an embedded TBSONDocument is passed on, so if the element is a
            // document again it is reloaded in place; any other type replaces the slot's value.
            auto* reuse = target.value.Type() == VT_UNKNOWN
                              ? dynamic_cast<TBSONDocument*>(target.value.AsObject().get())
                              : nullptr;
            Value(type, target.value, frame, offset, depth, reuse);
            target.stamp = document.generation_;
            document.lastFound_ = slot;
        }
        // Set after each element and cleared only once the terminator is checked, so a load that
        // throws midway leaves it set.
        document.dirty_ = true;
        hint = slot + 1;
    }
    document.dirty_ = false;
}

void TBSONDecoder::Value(std::uint8_t type, TVariant& value, const Frame& frame, std::size_t offset,
                         int depth, TBSONDocument* reuse) {
    switch (static_cast<TBSONType>(type)) {
        case TBSONType::Double: {
            // The 8 bytes are taken as an integer and their bits copied into the double.
            std::uint64_t bits = static_cast<std::uint64_t>(Int64(frame));
            double number;
            std::memcpy(&number, &bits, 8);
            value.SetDouble(number);
            return;
        }
        case TBSONType::String:
        case TBSONType::Symbol:
            // Symbol becomes a plain string, the same as String.
            value.SetString(String(frame, offset));
            return;
        case TBSONType::Document: {
            // depth + 1 is checked before recursing, so no read happens past the nesting cap.
            CheckDepth(depth + 1, offset);
            if (reuse != nullptr) {
                Document(*reuse, frame.limit, depth + 1);
                return;
            }
            auto embedded = std::make_shared<TBSONDocument>();
            Document(*embedded, frame.limit, depth + 1);
            value.SetObject(embedded);
            return;
        }
        case TBSONType::Array:
            CheckDepth(depth + 1, offset);
            value.SetArray(Array(frame, offset, depth + 1));
            return;
        case TBSONType::Binary:
            Binary(value, frame, offset);
            return;
        case TBSONType::ObjectId: {
            static const char kDigits[] = "0123456789abcdef";
            const char* bytes = Take(12, frame);
            // Two lowercase hex digits per byte are written from index 10, after the prefix, then
            // a quote and a parenthesis close the 36 characters; a byte 0xA7 gives "a7".
            char text[36];
            std::memcpy(text, kObjectIdPrefix.data(), kObjectIdPrefix.size());
            for (int i = 0; i < 12; ++i) {
                auto b = static_cast<std::uint8_t>(bytes[i]);
                text[10 + 2 * i] = kDigits[b >> 4];
                text[11 + 2 * i] = kDigits[b & 0xF];
            }
            text[34] = '"';
            text[35] = ')';
            value.SetString(std::string_view(text, sizeof text));
            return;
        }
        case TBSONType::Boolean: {
            std::uint8_t byte = Byte(frame);
            if (byte > 1) ThrowBSONAt("Invalid BSON boolean value " + BSONHex(byte, 2), offset);
            value.SetBool(byte == 1);
            return;
        }
        case TBSONType::DateTime: {
            std::int64_t ms = Int64(frame);
            // Inside the exclusive bounds the calendar helper converts; outside them, ms is
            // divided into days and shifted by kUnixEpochDays.
            value.SetDate(ms > -kCalendarMsRange && ms < kCalendarMsRange
                              ? UnixMsToDateTime(ms)
                              : static_cast<double>(ms) / kMsPerDay + kUnixEpochDays);
            return;
        }
        case TBSONType::Null:
            value.SetNull();
            return;
        case TBSONType::RegEx: {
            std::string_view pattern = CString(frame);
            std::string_view options = CString(frame);
            std::string text;
            // Plus two for the slashes; pattern ab with options i gives the prefix followed by
            // /ab/i.
            text.reserve(kBsonRegExPrefix.size() + pattern.size() + options.size() + 2);
            text.append(kBsonRegExPrefix).append("/").append(pattern).append("/").append(options);
            value.SetString(text);
            return;
        }
        case TBSONType::JavaScript: {
            std::string_view code = String(frame, offset);
            std::string text;
            text.reserve(kBsonJavaScriptPrefix.size() + code.size());
            text.append(kBsonJavaScriptPrefix).append(code);
            value.SetString(text);
            return;
        }
        case TBSONType::JavaScriptWithScope:
            throw EInvalidOperation("Not Implemented");
        case TBSONType::Int32:
            value.SetInteger(VT_I4, Int32(frame));
            return;
        case TBSONType::Timestamp:
        case TBSONType::Int64:
            // Timestamp and Int64 both become VT_I8, so the two cannot be told apart afterwards.
            value.SetInteger(VT_I8, Int64(frame));
            return;
        case TBSONType::Decimal128: {
            TDecimal128 decimal;
            // The low half comes first in the bytes.
            decimal.Low = static_cast<std::uint64_t>(Int64(frame));
            decimal.High = static_cast<std::uint64_t>(Int64(frame));
            value.SetDecimal128(decimal);
            return;
        }
        default:
            ThrowBSONAt("Unknown BSON element type " + BSONHex(type, 2), offset);
    }
}

void TBSONDecoder::Binary(TVariant& value, const Frame& frame, std::size_t offset) {
    // The checks run in the same order as the iterator's ReadBinary, so both report the same fault
    // first.
    std::int32_t length = Int32(frame);
    std::uint8_t subtype = Byte(frame);
    if (subtype > kLastBinarySubtype)
        ThrowBSONAt("Unknown BSON binary type " + BSONHex(subtype, 2), offset);
    if (subtype == kFunctionSubtype || subtype == kMD5Subtype)
        throw EInvalidOperation("Not Implemented");
    if (length < 0)
        ThrowBSONAt("Invalid BSON binary length (" + std::to_string(length) + ")", offset);
    if (subtype == kOldUuidSubtype || subtype == kUuidSubtype) {
        if (length != 16)
            ThrowBSONAt("Unexpected UUID length (" + std::to_string(length) + ")", offset);
        // The length is already known to be 16, so Take(16) reads the whole value.
        value.SetString(
            GuidToString(GuidFromBytes(reinterpret_cast<const std::uint8_t*>(Take(16, frame)))));
        return;
    }
    const char* bytes = Take(static_cast<std::size_t>(length), frame);
    if (subtype == kOldBinarySubtype) CheckOldBinary(bytes, length, offset);
    value.SetArray(TVariantArray::Bytes(std::string(bytes, static_cast<std::size_t>(length))));
}

TVariantArray TBSONDecoder::Array(const Frame& frame, std::size_t arrayOffset, int depth) {
    // start is where the array's length prefix stands, so the bytes counted include the prefix.
    std::size_t start = pos_;
    std::int32_t declared = Int32(frame);
    auto checkLength = [&](std::size_t offset) {
        if (declared < 0 || pos_ - start > static_cast<std::size_t>(declared))
            ThrowBSONAt("More BSON array data than declared", offset);
    };
    std::vector<TVariant> items;
    VARTYPE shared = VT_EMPTY;
    bool mixed = false;
    // Holds the decimal text of the expected index, which is items.size() before the element is
    // added.
    char expected[16];
    for (;;) {
        std::size_t offset = pos_ - frame.base;
        std::uint8_t type = Byte(frame);
        if (type == 0) {
            checkLength(offset);
            if (pos_ - start < static_cast<std::size_t>(declared))
                ThrowBSONAt("Less BSON array data than declared", arrayOffset);
            break;
        }
        std::string_view key = CString(frame);
        std::string_view index(
            expected,
            static_cast<std::size_t>(
                std::to_chars(expected, expected + sizeof expected, items.size()).ptr - expected));
        if (key != index)
            ThrowBSONAt("Unexpected BSON array index key: \"" + std::string(key) + "\"<>\"" +
                            std::string(index) + "\"",
                        offset);
        Value(type, items.emplace_back(), frame, offset, depth, nullptr);
        // Checked after each element with that element's offset, so an element that runs past the
        // array's declared length is reported where it starts.
        checkLength(offset);
        VARTYPE kind = items.back().Type();
        if (items.size() == 1)
            shared = kind;
        else if (kind != shared)
            mixed = true;
    }
    VARTYPE elementType = !mixed && TypedArrayKind(shared) ? shared : VT_VARIANT;
    return TVariantArray(elementType, std::move(items));
}

void TBSONDocument::Load(TStream& stream) {
    // With a memory view the decoder reads the stream's bytes in place. On success or failure the
    // stream is moved past the bytes consumed, so after a failure it stands where decoding
    // stopped.
    if (std::optional<std::string_view> bytes = stream.RemainingBytes()) {
        TBSONDecoder decoder(bytes->data(), bytes->size());
        try {
            decoder.Document(*this, kUnbounded, 1);
        } catch (...) {
            stream.Seek(static_cast<std::int64_t>(decoder.Position()), TSeekOrigin::Current);
            throw;
        }
        stream.Seek(static_cast<std::int64_t>(decoder.Position()), TSeekOrigin::Current);
        return;
    }
    // A stream without a memory view: read the document into a buffer no
    // larger than both its declared length and the bytes the stream holds.
    char header[4];
    std::size_t got = stream.Read(header, sizeof header);
    if (got < sizeof header) throw EBSONException("Unexpected end of stream");
    // The top byte is widened to unsigned before the shift by 24, so shifting into the sign bit
    // does not overflow an int.
    std::int32_t declared = static_cast<std::int32_t>(
        static_cast<std::uint8_t>(header[0]) | static_cast<std::uint8_t>(header[1]) << 8 |
        static_cast<std::uint8_t>(header[2]) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(header[3])) << 24);
    // The stream's size is found by seeking to its end and back.
    std::uint64_t here = stream.Position();
    std::uint64_t end = stream.Seek(0, TSeekOrigin::End);
    stream.Seek(static_cast<std::int64_t>(here), TSeekOrigin::Begin);
    // A declared length of 4 or less gives no body, so the decoder fails on its first read past
    // the header. Example: declared 100 with 30 bytes left gives a 34-byte buffer, and reads past
    // it fail as an unexpected end of stream.
    std::size_t body = static_cast<std::size_t>(std::min<std::uint64_t>(
        declared > 4 ? static_cast<std::uint64_t>(declared) - 4 : 0, end - here));
    std::string buffer(header, sizeof header);
    buffer.resize(sizeof header + body);
    // Read may return fewer bytes, so the buffer is cut to what arrived.
    body = stream.Read(buffer.data() + sizeof header, body);
    buffer.resize(sizeof header + body);
    TBSONDecoder decoder(buffer.data(), buffer.size());
    // The decoder's position counts the header, which was read before here, so 4 is taken off.
    // With here at 4 and 20 bytes consumed, the stream is left at offset 20.
    auto rewind = [&] {
        stream.Seek(static_cast<std::int64_t>(here + decoder.Position() - sizeof header),
                    TSeekOrigin::Begin);
    };
    try {
        decoder.Document(*this, kUnbounded, 1);
    } catch (...) {
        rewind();
        throw;
    }
    rewind();
}

}  // namespace quarlen
