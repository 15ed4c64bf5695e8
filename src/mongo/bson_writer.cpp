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

}  // namespace

class TBSONEncoder {
public:
    TBSONEncoder(std::string& out, bool clearDirty) : out_(out), clearDirty_(clearDirty) {}

    void Document(IBSONDocument& document, int depth);

private:
    void Slots(TBSONDocument& document, int depth);
    void Element(std::string_view key, const TVariant& value, bool inArray, int depth);
    void Text(std::string_view key, const std::string& text);
    void Array(const TVariantArray& array, int depth);
    void Header(TBSONType type, std::string_view key);
    void CString(std::string_view text, std::string_view key);
    void LengthPrefixedString(std::string_view text, std::string_view key);
    void Int32(std::int32_t value) {
        Put(static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)), 4);
    }
    void Int64(std::int64_t value) { Put(static_cast<std::uint64_t>(value), 8); }
    void Double(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        Put(bits, 8);
    }
    void Put(std::uint64_t value, int size) {
        char bytes[8];
        for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
        out_.append(bytes, static_cast<std::size_t>(size));
    }
    std::size_t OpenLength() {
        std::size_t at = out_.size();
        out_.append(4, '\0');
        return at;
    }
    void CloseLength(std::size_t at, std::string_view key);

    std::string& out_;
    bool clearDirty_;
};

void TBSONEncoder::Document(IBSONDocument& document, int depth) {
    if (auto* own = dynamic_cast<TBSONDocument*>(&document)) {
        Slots(*own, depth);
        return;
    }
    // A document of another implementation saves itself.
    TMemoryStream stream;
    document.Save(stream, clearDirty_);
    out_.append(stream.Data());
}

void TBSONEncoder::Slots(TBSONDocument& document, int depth) {
    std::size_t start = OpenLength();
    for (const TBSONDocument::Slot& slot : document.slots_)
        if (document.Visible(slot)) Element(slot.key, slot.value, false, depth);
    out_.push_back('\0');
    CloseLength(start, {});
    if (clearDirty_) document.dirty_ = false;
}

void TBSONEncoder::CloseLength(std::size_t at, std::string_view key) {
    std::size_t length = out_.size() - at;
    if (length > kMaxInt32) throw EBSONException("BSON document too large " + Quoted(key));
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<char>(length >> (8 * i));
}

void TBSONEncoder::Header(TBSONType type, std::string_view key) {
    out_.push_back(static_cast<char>(type));
    CString(key, key);
}

// Names and patterns end at their zero byte, so one inside would cut them.
void TBSONEncoder::CString(std::string_view text, std::string_view key) {
    if (text.find('\0') != std::string_view::npos) {
        std::string shown;
        for (char c : key) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw EBSONException("Zero character in BSON name or pattern " + Quoted(shown));
    }
    out_.append(text);
    out_.push_back('\0');
}

void TBSONEncoder::LengthPrefixedString(std::string_view text, std::string_view key) {
    if (text.size() >= kMaxInt32) throw EBSONException("BSON text too long " + Quoted(key));
    Int32(static_cast<std::int32_t>(text.size() + 1));
    out_.append(text);
    out_.push_back('\0');
}

void TBSONEncoder::Element(std::string_view key, const TVariant& value, bool inArray, int depth) {
    VARTYPE vt = value.Type();
    if (value.IsArray() && value.AsArray().DimCount() > 1)
        throw EInvalidOperation("VarArray: multi-dimensional arrays not supported");
    if ((vt & VT_BYREF) != 0) throw EInvalidOperation("VarByRef: not implemented");
    switch (vt) {
        case VT_NULL:
            if (inArray) Header(TBSONType::Null, key);
            return;
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
            Header(TBSONType::Int32, key);
            Int32(static_cast<std::int32_t>(value.AsInt64()));
            return;
        case VT_UI4:
            // Values above the signed 32-bit range keep their value as 64-bit integers.
            if (value.AsInt64() > std::numeric_limits<std::int32_t>::max()) {
                Header(TBSONType::Int64, key);
                Int64(value.AsInt64());
            } else {
                Header(TBSONType::Int32, key);
                Int32(static_cast<std::int32_t>(value.AsInt64()));
            }
            return;
        case VT_I8:
            Header(TBSONType::Int64, key);
            Int64(value.AsInt64());
            return;
        case VT_R4:
        case VT_R8:
        case VT_CY:
            Header(TBSONType::Double, key);
            Double(value.AsDouble());
            return;
        case VT_DATE: {
            double days = value.AsDouble();
            if (!(std::fabs(days - kUnixEpochDays) < kMaxDateDays))
                throw EBSONException("Invalid date value " + Quoted(key));
            Header(TBSONType::DateTime, key);
            Int64(DateTimeToUnixMs(days));
            return;
        }
        case VT_DECIMAL128: {
            TDecimal128 decimal = value.AsDecimal128();
            Header(TBSONType::Decimal128, key);
            Put(decimal.Low, 8);
            Put(decimal.High, 8);
            return;
        }
        case VT_BOOL:
            Header(TBSONType::Boolean, key);
            out_.push_back(value.AsBool() ? '\1' : '\0');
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
            Header(TBSONType::Binary, key);
            Int32(static_cast<std::int32_t>(array.ByteData().size()));
            out_.push_back('\0');
            out_.append(array.ByteData());
            return;
        }
        if (depth >= kMaxBsonNesting)
            throw EBSONException("BSON nesting deeper than " + std::to_string(kMaxBsonNesting) +
                                 " levels " + Quoted(key));
        Header(TBSONType::Array, key);
        std::size_t start = OpenLength();
        Array(array, depth + 1);
        out_.push_back('\0');
        CloseLength(start, key);
        return;
    }
    throw EBSONException("Unsupported variant type " + VarTypeHex(vt) + " " + Quoted(key));
}

void TBSONEncoder::Array(const TVariantArray& array, int depth) {
    char key[16];
    const std::vector<TVariant>& items = array.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto end = std::to_chars(key, key + sizeof key, i).ptr;
        Element(std::string_view(key, static_cast<std::size_t>(end - key)), items[i], true, depth);
    }
}

// Texts of a special shape become the BSON elements they stand for; the
// shapes are tried in a fixed order.
void TBSONEncoder::Text(std::string_view key, const std::string& text) {
    if (HasGuidShape(text)) {
        std::array<std::uint8_t, 16> bytes = GuidToBytes(StringToGuid(text));
        Header(TBSONType::Binary, key);
        Int32(16);
        out_.push_back('\4');
        out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return;
    }
    std::array<std::uint8_t, 12> objectId;
    if (ParseObjectId(text, objectId)) {
        Header(TBSONType::ObjectId, key);
        out_.append(reinterpret_cast<const char*>(objectId.data()), objectId.size());
        return;
    }
    std::string_view view(text);
    if (view.starts_with(kBsonJavaScriptPrefix)) {
        Header(TBSONType::JavaScript, key);
        LengthPrefixedString(view.substr(kBsonJavaScriptPrefix.size()), key);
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
    Header(TBSONType::String, key);
    LengthPrefixedString(view, key);
}

void TBSONDocument::Save(TStream& stream, bool clearDirty) {
    if (std::string* buffer = stream.AppendBuffer()) {
        std::size_t start = buffer->size();
        try {
            TBSONEncoder(*buffer, clearDirty).Document(*this, 1);
        } catch (...) {
            buffer->resize(start);
            throw;
        }
        stream.Seek(0, TSeekOrigin::End);
        return;
    }
    std::string bytes;
    TBSONEncoder(bytes, clearDirty).Document(*this, 1);
    if (stream.Write(bytes.data(), bytes.size()) != bytes.size())
        throw EBSONException("Failed to write data to stream");
}

}  // namespace quarlen
