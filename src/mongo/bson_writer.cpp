// Writing documents as BSON. The document is encoded into a byte buffer
// (the stream's own buffer when it can append in place) and reaches the
// stream in one write; a failure leaves no partial document behind.
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "mongo/bson_document.h"
#include "mongo/bson_elements.h"
#include "platform/date_time.h"

namespace quarlen {

namespace {

constexpr std::size_t kMaxInt32 =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
// Day counts further than this from 1970 (some 270,000 years) are no calendar
// date, and their milliseconds would no longer be exact in a double.
constexpr double kMaxDateDays = 1.0e8;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool HasGuidShape(std::string_view text) {
    return text.size() == 38 && text.front() == '{' && text.back() == '}' && text[9] == '-' &&
           text[14] == '-' && text[19] == '-' && text[24] == '-';
}

// The 12 bytes of an ObjectId text form, or false when the text is not one.
bool ParseObjectId(std::string_view text, std::array<std::uint8_t, 12>& bytes) {
    if (text.size() != 36 || !text.starts_with(kObjectIdPrefix)) return false;
    std::string_view digits = text.substr(kObjectIdPrefix.size(), 24);
    for (std::size_t i = 0; i < 12; ++i) {
        int high = HexValue(digits[2 * i]);
        int low = HexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

// Names and patterns end at their zero byte, so one inside would cut them.
[[noreturn]] void ZeroInCString(std::string_view key) {
    std::string shown;
    for (char c : key) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw EBSONException("Zero character in BSON name or pattern " + Quoted(shown));
}

}  // namespace

class TBSONEncoder {
public:
    TBSONEncoder(std::string& out, bool clearDirty)
        : out_(out), used_(out.size()), clearDirty_(clearDirty) {}

    // Cuts the buffer back to the bytes written (it grows ahead of them).
    void Finish() { out_.resize(used_); }

    void Document(IBSONDocument& document, int depth);
    void Slots(TBSONDocument& document, int depth);

private:
    void Element(std::string_view key, const TVariant& value, bool inArray, int depth);
    void Text(std::string_view key, const std::string& text);
    void Array(const TVariantArray& array, int depth);
    // Appends the element's type and name and room for `payload` more bytes,
    // in one growth of the buffer; answers where the payload goes.
    char* Header(TBSONType type, std::string_view key, std::size_t payload);
    void Header(TBSONType type, std::string_view key) { Header(type, key, 0); }
    void Int32Element(std::string_view key, std::int32_t value) {
        Put(Header(TBSONType::Int32, key, 4), static_cast<std::uint32_t>(value), 4);
    }
    void Int64Element(TBSONType type, std::string_view key, std::int64_t value) {
        Put(Header(type, key, 8), static_cast<std::uint64_t>(value), 8);
    }
    void CString(std::string_view text, std::string_view key);
    void LengthPrefixedString(TBSONType type, std::string_view key, std::string_view text);
    // Little-endian, whatever the machine's order.
    static char* Put(char* at, std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) at[i] = static_cast<char>(value >> (8 * i));
        return at + size;
    }
    static char* Copy(char* at, std::string_view bytes) {
        if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        return at + bytes.size();
    }
    // The buffer's size runs ahead of the bytes written by a small slack,
    // so that most elements go in without resizing it (each resize fills
    // its new bytes with zeros first).
    char* Grow(std::size_t count) {
        constexpr std::size_t kSlack = 256;
        if (count > out_.size() - used_) out_.resize(used_ + count + kSlack);
        char* at = out_.data() + used_;
        used_ += count;
        return at;
    }
    std::size_t OpenLength() {
        std::size_t at = used_;
        Grow(4);
        return at;
    }
    void CloseLength(std::size_t at, std::string_view key);

    std::string& out_;
    std::size_t used_;  // the bytes of out_ written so far
    bool clearDirty_;
    // Whether the name of the element being written holds a zero byte (its
    // slot knows; array indexes never do).
    bool zeroInKey_ = false;
};

void TBSONEncoder::Document(IBSONDocument& document, int depth) {
    if (auto* own = dynamic_cast<TBSONDocument*>(&document)) {
        Slots(*own, depth);
        return;
    }
    // A document of another implementation saves itself.
    TMemoryStream stream;
    document.Save(stream, clearDirty_);
    Copy(Grow(stream.Data().size()), stream.Data());
}

void TBSONEncoder::Slots(TBSONDocument& document, int depth) {
    std::size_t start = OpenLength();
    for (const TBSONDocument::Slot& slot : document.slots_) {
        if (!document.Visible(slot)) continue;
        zeroInKey_ = slot.zeroInKey;
        Element(slot.key, slot.value, false, depth);
    }
    *Grow(1) = '\0';
    CloseLength(start, {});
    if (clearDirty_) document.dirty_ = false;
}

void TBSONEncoder::CloseLength(std::size_t at, std::string_view key) {
    std::size_t length = used_ - at;
    if (length > kMaxInt32) throw EBSONException("BSON document too large " + Quoted(key));
    Put(out_.data() + at, length, 4);
}

char* TBSONEncoder::Header(TBSONType type, std::string_view key, std::size_t payload) {
    if (zeroInKey_) ZeroInCString(key);
    char* at = Grow(1 + key.size() + 1 + payload);
    *at++ = static_cast<char>(type);
    at = Copy(at, key);
    *at++ = '\0';
    return at;
}

void TBSONEncoder::CString(std::string_view text, std::string_view key) {
    if (text.find('\0') != std::string_view::npos) ZeroInCString(key);
    *Copy(Grow(text.size() + 1), text) = '\0';
}

void TBSONEncoder::LengthPrefixedString(TBSONType type, std::string_view key,
                                        std::string_view text) {
    if (text.size() >= kMaxInt32) throw EBSONException("BSON text too long " + Quoted(key));
    char* at = Put(Header(type, key, 4 + text.size() + 1), text.size() + 1, 4);
    *Copy(at, text) = '\0';
}

void TBSONEncoder::Element(std::string_view key, const TVariant& value, bool inArray, int depth) {
    VARTYPE vt = value.Type();
    if (value.IsArray() && value.AsArray().DimCount() > 1)
        throw EInvalidOperation("VarArray: multi-dimensional arrays not supported");
    if ((vt & VT_BYREF) != 0) throw EInvalidOperation("VarByRef: not implemented");
    switch (vt) {
        case VT_NULL:
            if (inArray || value.IsKeptNull()) Header(TBSONType::Null, key);
            return;
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
            Int32Element(key, static_cast<std::int32_t>(value.AsInt64()));
            return;
        case VT_UI4:
            // Values above the signed 32-bit range keep their value as 64-bit integers.
            if (value.AsInt64() > std::numeric_limits<std::int32_t>::max())
                Int64Element(TBSONType::Int64, key, value.AsInt64());
            else
                Int32Element(key, static_cast<std::int32_t>(value.AsInt64()));
            return;
        case VT_I8:
            Int64Element(TBSONType::Int64, key, value.AsInt64());
            return;
        case VT_R4:
        case VT_R8:
        case VT_CY: {
            double number = value.AsDouble();
            std::uint64_t bits;
            std::memcpy(&bits, &number, 8);
            Put(Header(TBSONType::Double, key, 8), bits, 8);
            return;
        }
        case VT_DATE: {
            double days = value.AsDouble();
            if (!(std::fabs(days - kUnixEpochDays) < kMaxDateDays))
                throw EBSONException("Invalid date value " + Quoted(key));
            Int64Element(TBSONType::DateTime, key, DateTimeToUnixMs(days));
            return;
        }
        case VT_DECIMAL128: {
            TDecimal128 decimal = value.AsDecimal128();
            Put(Put(Header(TBSONType::Decimal128, key, 16), decimal.Low, 8), decimal.High, 8);
            return;
        }
        case VT_BOOL:
            *Header(TBSONType::Boolean, key, 1) = value.AsBool() ? '\1' : '\0';
            return;
        case VT_BSTR:
            Text(key, value.AsString());
            return;
        case VT_UNKNOWN:
        case VT_DISPATCH: {
            const IObjectPtr& object = value.AsObject();
            if (object == nullptr) {
                // Leaving an array element out would break the index keys that follow.
                if (inArray) Header(TBSONType::Null, key);
                return;
            }
            auto* document = dynamic_cast<IBSONDocument*>(object.get());
            if (document == nullptr)
                throw EBSONException("No supported interface found on object " + Quoted(key));
            if (depth >= kMaxBsonNesting)
                throw EBSONException("BSON nesting deeper than " + std::to_string(kMaxBsonNesting) +
                                     " levels " + Quoted(key));
            Header(TBSONType::Document, key);
            Document(*document, depth + 1);
            return;
        }
        default:
            break;
    }
    if (value.IsArray()) {
        const TVariantArray& array = value.AsArray();
        if (array.IsBytes()) {
            const std::string& bytes = array.ByteData();
            char* at = Put(Header(TBSONType::Binary, key, 4 + 1 + bytes.size()), bytes.size(), 4);
            *at++ = '\0';
            Copy(at, bytes);
            return;
        }
        if (depth >= kMaxBsonNesting)
            throw EBSONException("BSON nesting deeper than " + std::to_string(kMaxBsonNesting) +
                                 " levels " + Quoted(key));
        Header(TBSONType::Array, key);
        std::size_t start = OpenLength();
        Array(array, depth + 1);
        *Grow(1) = '\0';
        CloseLength(start, key);
        return;
    }
    throw EBSONException("Unsupported variant type " + VarTypeHex(vt) + " " + Quoted(key));
}

void TBSONEncoder::Array(const TVariantArray& array, int depth) {
    char key[16];
    const std::vector<TVariant>& items = array.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        zeroInKey_ = false;
        auto end = std::to_chars(key, key + sizeof key, i).ptr;
        Element(std::string_view(key, static_cast<std::size_t>(end - key)), items[i], true, depth);
    }
}

// Texts of a special shape become the BSON elements they stand for; the
// shapes are tried in a fixed order.
void TBSONEncoder::Text(std::string_view key, const std::string& text) {
    if (HasGuidShape(text)) {
        std::array<std::uint8_t, 16> bytes = GuidToBytes(StringToGuid(text));
        char* at = Put(Header(TBSONType::Binary, key, 4 + 1 + 16), 16, 4);
        *at++ = '\4';
        std::memcpy(at, bytes.data(), bytes.size());
        return;
    }
    std::array<std::uint8_t, 12> objectId;
    if (ParseObjectId(text, objectId)) {
        std::memcpy(Header(TBSONType::ObjectId, key, 12), objectId.data(), objectId.size());
        return;
    }
    std::string_view view(text);
    // Both markers begin with the same byte, which plain texts rarely hold.
    if (view.empty() || view.front() != kBsonRegExPrefix.front()) {
        LengthPrefixedString(TBSONType::String, key, view);
        return;
    }
    if (view.starts_with(kBsonJavaScriptPrefix)) {
        LengthPrefixedString(TBSONType::JavaScript, key, view.substr(kBsonJavaScriptPrefix.size()));
        return;
    }
    if (view.starts_with(kBsonRegExPrefix)) {
        std::string_view rest = view.substr(kBsonRegExPrefix.size());
        if (rest.starts_with('/')) rest.remove_prefix(1);
        // Options never hold a "/", so the pattern runs to the last one and
        // may itself contain "/".
        std::size_t slash = rest.rfind('/');
        std::string_view pattern = slash == std::string_view::npos ? rest : rest.substr(0, slash);
        std::string_view options =
            slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        Header(TBSONType::RegEx, key);
        CString(pattern, key);
        CString(options, key);
        return;
    }
    LengthPrefixedString(TBSONType::String, key, view);
}

void TBSONDocument::Save(TStream& stream, bool clearDirty) {
    if (std::string* buffer = stream.AppendBuffer()) {
        std::size_t start = buffer->size();
        try {
            TBSONEncoder encoder(*buffer, clearDirty);
            encoder.Slots(*this, 1);
            encoder.Finish();
        } catch (...) {
            buffer->resize(start);
            throw;
        }
        stream.Seek(0, TSeekOrigin::End);
        return;
    }
    std::string bytes;
    TBSONEncoder encoder(bytes, clearDirty);
    encoder.Slots(*this, 1);
    encoder.Finish();
    if (stream.Write(bytes.data(), bytes.size()) != bytes.size())
        throw EBSONException("Failed to write data to stream");
}

}  // namespace quarlen
