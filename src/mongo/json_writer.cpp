// Writing documents as compact JSON text in document key order.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "mongo/json.h"
#include "platform/date_time.h"

namespace quarlen {

namespace {

// Day counts of 0001-01-01 and of 10000-01-01: the dates the text form shows.
constexpr double kFirstDay = -693593.0;
// Only dates at or after kFirstDay and before kPastLastDay are written; Date fails on others.
constexpr double kPastLastDay = 2958466.0;

// The general form with up to 15 significant digits: plain digits while the
// decimal point falls within 15 places left and 4 right of the first digit,
// otherwise mantissa and exponent (1E20, 1.5E-6). Infinities and not-a-number
// have no JSON form and are written as null, as JavaScript does.
void AppendFloat(std::string& out, double value) {
    // Not-a-number and infinities are written as null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) {  // negative zero too, which would read back as the integer 0 anyway
        out += "0";
        return;
    }
    char buffer[32];
    // Scientific with 14 decimals gives 15 significant digits. For 1234.5 this is
    // "1.23450000000000e+03"; trailing zeros trimmed give digits "12345" and point 4, so "1234.5".
    auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14).ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    std::size_t e = text.find('e');
    int exponent = 0;
    // from_chars takes a "-" but not a "+", so a "+" after "e" is skipped.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    std::string digits;
    digits.push_back(text[0]);
    digits.append(text.substr(2, e - 2));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int point = exponent + 1;  // digits before the decimal point
    if (negative) out.push_back('-');
    // For 1e15 the point is 16, so "1E15"; 1e14 (point 15) prints as "1" and 14 zeros. For 0.00015
    // the point is -3, so "0.00015"; 1.5e-6 has point -5, so "1.5E-6".
    if (point > 15 || point < -3) {
        out.push_back(digits[0]);
        if (digits.size() > 1) out.append(".").append(digits, 1);
        out.append("E").append(std::to_string(exponent));
    } else if (point <= 0) {
        out.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out.append(digits).append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point))
            .append(".")
            .append(digits, static_cast<std::size_t>(point));
    }
}

void AppendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '/':
                out += "\\/";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 32) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

// Writes by recursion through Document, Value and Array. path_ records the key or index of each
// value being written, for the depth limit and for error messages.
class TJsonWriter {
public:
    explicit TJsonWriter(std::string& out) : out_(out) {}
    void Document(const IBSONDocument& document);

private:
    // One open level: a key (object) or an element index (array).
    struct Level {
        // Refers to the key passed to the ForEach callback; it is used only while that value is
        // written.
        std::string_view key;
        std::int64_t index;
        bool isArray;
    };

    void Value(const TVariant& value);
    void Array(const TVariantArray& array);
    void Date(double days);
    [[noreturn]] void Fail(const std::string& message) const;
    void Enter(Level level);

    std::string& out_;
    std::vector<Level> path_;
};

// Appends the path to the message: a failure in element 2 of an array under key "a" ends with "a"
// #2 (the key in double quotes).
void TJsonWriter::Fail(const std::string& message) const {
    std::string text = message;
    for (const Level& level : path_)
        text += level.isArray ? " #" + std::to_string(level.index)
                              : " \"" + std::string(level.key) + "\"";
    throw EJsonEncodeException(text);
}

void TJsonWriter::Enter(Level level) {
    // The level is pushed before the check, so the failing level also shows in the message's path.
    path_.push_back(level);
    if (path_.size() > static_cast<std::size_t>(kMaxBsonNesting))
        Fail("JSON nesting deeper than " + std::to_string(kMaxBsonNesting) + " levels");
}

void TJsonWriter::Document(const IBSONDocument& document) {
    out_.push_back('{');
    bool first = true;
    // Keys come in the document's own order, and each value is written with its key on path_.
    document.ForEach([&](const std::string& key, const TVariant& value) {
        if (!first) out_.push_back(',');
        first = false;
        AppendEscaped(out_, key);
        out_.push_back(':');
        Enter({key, 0, false});
        Value(value);
        path_.pop_back();
    });
    out_.push_back('}');
}

void TJsonWriter::Value(const TVariant& value) {
    VARTYPE vt = value.Type();
    // Multi-dimensional arrays and by-reference values are rejected before arrays and scalars are
    // dispatched.
    if (value.IsArray() && value.AsArray().DimCount() > 1)
        Fail("VarArray: multi-dimensional arrays not supported");
    if ((vt & VT_BYREF) != 0) Fail("VarByRef: not implemented");
    if (value.IsArray()) {
        Array(value.AsArray());
        return;
    }
    switch (vt) {
        case VT_NULL:
            out_ += "null";
            return;
        case VT_UI8:
            out_ += std::to_string(value.AsUInt64());
            return;
        case VT_R4:
        case VT_R8:
        // Currency values are written through AsDouble, as floats.
        case VT_CY:
            AppendFloat(out_, value.AsDouble());
            return;
        case VT_DATE:
            Date(value.AsDouble());
            return;
        case VT_BSTR:
            AppendEscaped(out_, value.AsString());
            return;
        case VT_BOOL:
            out_ += value.AsBool() ? "true" : "false";
            return;
        case VT_DECIMAL128:
            out_ += "{\"$numberDecimal\":\"" + Decimal128Text(value.AsDecimal128()) + "\"}";
            return;
        case VT_UNKNOWN:
        case VT_DISPATCH: {
            // An empty object is written as null; a non-empty one must be a document, otherwise
            // writing fails.
            if (value.AsObject() == nullptr) {
                out_ += "null";
                return;
            }
            IBSONDocumentPtr document = value.AsDocument();
            if (document == nullptr) Fail("No supported interface found on object");
            Document(*document);
            return;
        }
        default:
            // Every integer kind not named above is written through AsInt64; any remaining type
            // fails with its hex code.
            if (!value.IsInteger()) Fail("Unsupported variant type " + VarTypeHex(vt));
            out_ += std::to_string(value.AsInt64());
    }
}

void TJsonWriter::Array(const TVariantArray& array) {
    out_.push_back('[');
    for (std::size_t i = 0; i < array.Count(); ++i) {
        if (i > 0) out_.push_back(',');
        // Byte arrays are written as numbers 0 to 255 with no path entry, since a byte cannot
        // fail.
        if (array.IsBytes()) {
            out_ += std::to_string(static_cast<unsigned char>(array.ByteData()[i]));
            continue;
        }
        // The path index starts at the array's lower bound, not at 0.
        Enter({{}, array.LowBound() + static_cast<std::int64_t>(i), true});
        Value(array.Items()[i]);
        path_.pop_back();
    }
    out_.push_back(']');
}

// yyyy-mm-ddThh:nn:ss.zzz in double quotes.
void TJsonWriter::Date(double days) {
    // Written this way, the check also rejects not-a-number, which fails both comparisons.
    if (!(days >= kFirstDay && days < kPastLastDay)) Fail("Date value out of range");
    DateTimeParts p = DecodeDateTime(days);
    char text[32];
    std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03d\"", p.year, p.month,
                  p.day, p.hour, p.minute, p.second, p.millisecond);
    out_ += text;
}

}  // namespace

std::string BsonToJson(const IBSONDocument& document) {
    std::string out;
    TJsonWriter(out).Document(document);
    return out;
}

}  // namespace quarlen
