// Writing relaxed extended JSON straight from BSON bytes.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mongo/bson_document.h"
#include "mongo/bson_elements.h"
#include "mongo/crypto.h"
#include "mongo/decimal128.h"
#include "mongo/relaxed_json.h"

namespace quarlen {

namespace {

// Milliseconds in one day. AppendDate splits a timestamp into days and the time of day with it.
constexpr std::int64_t kMsPerDay = 86400000;
// Milliseconds of 1970-01-01 and of 10000-01-01: relaxed dates fall between.
constexpr std::int64_t kPastYear9999Ms = 253402300800000;

// Copies raw bytes with memcpy, so no alignment is needed. The value comes out in host byte order,
// which matches BSON's little-endian layout only on little-endian hosts.
template <typename T>
T LittleEndianAt(std::string_view bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void AppendString(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

// A string value: its length (with the final zero), the bytes, a zero.
std::string_view StringValue(std::string_view value) {
    // For "ab", the value is 7 bytes (length 3, 'a', 'b', zero), and substr(4, 2) yields "ab".
    return value.substr(4, value.size() - 5);
}

// The shortest text that reads back as the same double, with ".0" added to
// a whole number so that it stays a non-integer JSON number.
void AppendDouble(std::string& out, double value) {
    // JSON has no literal for NaN or the infinities, so they take the $numberDouble wrapper.
    if (std::isnan(value) || std::isinf(value)) {
        const char* name = std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
        out += std::string("{\"$numberDouble\":\"") + name + "\"}";
        return;
    }
    char buffer[32];
    // std::to_chars without a precision gives the shortest round-trip form.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    out += text;
    // For example, 3.0 prints as "3" and becomes "3.0", while 1e+300 already holds an 'e' and is
    // left as it is.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    // The shift moves the epoch to 0000-03-01, so leap days fall at the end of a year. 146097 is
    // the number of days in 400 Gregorian years. Traced for day 0: days becomes 719468, era 4,
    // dayOfEra 135080, yearOfEra 369, dayOfYear 306, monthIndex 10, giving day 1, month 1 and year
    // 1970.
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t dayOfEra = days - era * 146097;
    std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

void AppendDate(std::string& out, std::int64_t ms) {
    // Dates outside the range print as milliseconds in a $numberLong string.
    if (ms < 0 || ms >= kPastYear9999Ms) {
        out += "{\"$date\":{\"$numberLong\":\"" + std::to_string(ms) + "\"}}";
        return;
    }
    int year = 0, month = 0, day = 0;
    // ms is non-negative here, so the division and the remainder never round toward a negative
    // number. For example, 90123004 gives day 1 and an inDay of 3723004, which prints
    // 1970-01-02T01:02:03.004Z.
    CivilFromDays(ms / kMsPerDay, year, month, day);
    std::int64_t inDay = ms % kMsPerDay;
    char text[64];
    std::snprintf(text, sizeof text, "{\"$date\":\"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\"}", year,
                  month, day, static_cast<int>(inDay / 3600000),
                  static_cast<int>(inDay / 60000 % 60), static_cast<int>(inDay / 1000 % 60),
                  static_cast<int>(inDay % 1000));
    out += text;
}

void AppendBinary(std::string& out, std::string_view value) {
    // The binary value is a 4-byte length, the subtype byte and then the payload.
    auto subtype = static_cast<unsigned char>(value[4]);
    std::string_view payload = value.substr(5);
    // The old binary subtype holds its own length before the bytes.
    if (subtype == 0x02 && payload.size() >= 4) payload.remove_prefix(4);
    char hex[3];
    // The subtype prints as two lowercase hex digits, so 0x80 gives "80".
    std::snprintf(hex, sizeof hex, "%02x", subtype);
    out += "{\"$binary\":{\"base64\":\"" + Base64Encode(payload) + "\",\"subType\":\"" + hex +
           "\"}}";
}

void AppendObjectId(std::string& out, std::string_view bytes) {
    // The 12 id bytes become 24 lowercase hex digits.
    out += "{\"$oid\":\"" + HexLower(bytes.substr(0, 12)) + "\"}";
}

// Appends JSON to a caller-owned string and walks nested documents by recursion. depth counts
// levels, starting at 1 for the top document.
class TRelaxedJsonWriter {
public:
    explicit TRelaxedJsonWriter(std::string& out) : out_(out) {}
    void Document(std::string_view bytes, std::size_t offset, bool isArray, int depth);

private:
    void Value(const TBSONElementView& element, std::string_view bytes, int depth);
    std::string& out_;
};

void TRelaxedJsonWriter::Document(std::string_view bytes, std::size_t offset, bool isArray,
                                  int depth) {
    // The limit bounds the recursion of nested documents, arrays and scopes.
    if (depth > kMaxBsonNesting)
        throw EBSONException("BSON nesting deeper than " + std::to_string(kMaxBsonNesting) +
                             " levels");
    out_.push_back(isArray ? '[' : '{');
    bool first = true;
    ForEachBSONElement(bytes, offset, [&](const TBSONElementView& element) {
        if (!first) out_.push_back(',');
        first = false;
        // Array keys ("0", "1", ...) are dropped. Only the values are written, in stored order.
        if (!isArray) {
            AppendString(out_, element.key);
            out_.push_back(':');
        }
        Value(element, bytes, depth);
    });
    out_.push_back(isArray ? ']' : '}');
}

void TRelaxedJsonWriter::Value(const TBSONElementView& element, std::string_view bytes,
                               int depth) {
    std::string_view value = element.value;
    switch (element.type) {
        case TBSONType::Double:
            return AppendDouble(out_, LittleEndianAt<double>(value, 0));
        case TBSONType::String:
            return AppendString(out_, StringValue(value));
        case TBSONType::Document:
        case TBSONType::Array:
            // Document and Array are written from their offset in the whole buffer, one level
            // deeper.
            return Document(bytes, element.valueOffset, element.type == TBSONType::Array,
                            depth + 1);
        case TBSONType::Binary:
            return AppendBinary(out_, value);
        case TBSONType::Undefined:
            out_ += "{\"$undefined\":true}";
            return;
        case TBSONType::ObjectId:
            return AppendObjectId(out_, value);
        case TBSONType::Boolean:
            out_ += value[0] ? "true" : "false";
            return;
        case TBSONType::DateTime:
            return AppendDate(out_, LittleEndianAt<std::int64_t>(value, 0));
        case TBSONType::Null:
            out_ += "null";
            return;
        case TBSONType::RegEx: {
            // The value is the pattern, a zero, the options and a zero. For "a\0i\0", patternEnd
            // is 1 and options is substr(2, 1), which is "i".
            std::size_t patternEnd = value.find('\0');
            std::string_view pattern = value.substr(0, patternEnd);
            std::string_view options = value.substr(patternEnd + 1, value.size() - patternEnd - 2);
            out_ += "{\"$regularExpression\":{\"pattern\":";
            AppendString(out_, pattern);
            out_ += ",\"options\":";
            AppendString(out_, options);
            out_ += "}}";
            return;
        }
        case TBSONType::DBPointer: {
            // A DBPointer is a length-prefixed string followed by the 12-byte id.
            std::string_view name = value.substr(0, value.size() - 12);
            out_ += "{\"$dbPointer\":{\"$ref\":";
            AppendString(out_, StringValue(name));
            out_ += ",\"$id\":";
            AppendObjectId(out_, value.substr(value.size() - 12));
            out_ += "}}";
            return;
        }
        case TBSONType::JavaScript:
        case TBSONType::Symbol:
            out_ += element.type == TBSONType::Symbol ? "{\"$symbol\":" : "{\"$code\":";
            AppendString(out_, StringValue(value));
            out_.push_back('}');
            return;
        case TBSONType::JavaScriptWithScope: {
            // The value is a total length, then the code as a length-prefixed string, then the
            // scope document. codeBytes covers the string and its 4-byte length, so code "f"
            // (length 2) gives 6, and the scope starts at valueOffset + 10.
            std::size_t codeBytes = static_cast<std::size_t>(BSONInt32At(value, 4)) + 4;
            out_ += "{\"$code\":";
            AppendString(out_, StringValue(value.substr(4, codeBytes)));
            out_ += ",\"$scope\":";
            Document(bytes, element.valueOffset + 4 + codeBytes, false, depth + 1);
            out_.push_back('}');
            return;
        }
        case TBSONType::Int32:
            out_ += std::to_string(LittleEndianAt<std::int32_t>(value, 0));
            return;
        case TBSONType::Timestamp: {
            // The high 32 bits are t and the low 32 bits are i.
            auto stamp = LittleEndianAt<std::uint64_t>(value, 0);
            out_ += "{\"$timestamp\":{\"t\":" + std::to_string(stamp >> 32) +
                    ",\"i\":" + std::to_string(stamp & 0xFFFFFFFFu) + "}}";
            return;
        }
        case TBSONType::Int64:
            // Relaxed form prints 64-bit integers as plain numbers.
            out_ += std::to_string(LittleEndianAt<std::int64_t>(value, 0));
            return;
        case TBSONType::Decimal128: {
            // The low and high 8 bytes are read in their stored order.
            TDecimal128 decimal{LittleEndianAt<std::uint64_t>(value, 0),
                                LittleEndianAt<std::uint64_t>(value, 8)};
            out_ += "{\"$numberDecimal\":\"" + Decimal128Text(decimal) + "\"}";
            return;
        }
        case TBSONType::MinKey:
            out_ += "{\"$minKey\":1}";
            return;
        case TBSONType::MaxKey:
            out_ += "{\"$maxKey\":1}";
            return;
    }
    // A type byte that matches no case falls out of the switch to this throw.
    throw EBSONException("Unknown BSON element type");
}

}  // namespace

std::string RelaxedJsonOfBSON(std::string_view bson) {
    std::string out;
    // The top document starts at offset 0 at depth 1.
    TRelaxedJsonWriter(out).Document(bson, 0, false, 1);
    return out;
}

std::string BSONTypeAlias(unsigned char typeByte) {
    switch (static_cast<TBSONType>(typeByte)) {
        case TBSONType::Double: return "double";
        case TBSONType::String: return "string";
        case TBSONType::Document: return "object";
        case TBSONType::Array: return "array";
        case TBSONType::Binary: return "binData";
        case TBSONType::Undefined: return "undefined";
        case TBSONType::ObjectId: return "objectId";
        case TBSONType::Boolean: return "bool";
        case TBSONType::DateTime: return "date";
        case TBSONType::Null: return "null";
        case TBSONType::RegEx: return "regex";
        case TBSONType::DBPointer: return "dbPointer";
        case TBSONType::JavaScript: return "javascript";
        case TBSONType::Symbol: return "symbol";
        case TBSONType::JavaScriptWithScope: return "javascriptWithScope";
        case TBSONType::Int32: return "int";
        case TBSONType::Timestamp: return "timestamp";
        case TBSONType::Int64: return "long";
        case TBSONType::Decimal128: return "decimal";
        case TBSONType::MinKey: return "minKey";
        case TBSONType::MaxKey: return "maxKey";
    }
    char text[16];
    // Any byte without a name, for example 0x20, gives "type 0x20".
    std::snprintf(text, sizeof text, "type 0x%02x", typeByte);
    return text;
}

}  // namespace quarlen
