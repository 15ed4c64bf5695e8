/*
 * Renders a TVariant as "kind:content" for tables of expected values. The text is chosen by the
 * variant's type. Types the switch leaves out fall through to the document, byte-array and array
 * checks, and anything else is shown by its type number in hex.
 */
#include "support/variant_text.h"

#include <charconv>

#include "mongo/json.h"
#include "platform/date_time.h"

namespace quarlen::test {

namespace {

// The log's time text with "." before the milliseconds, as dates are written.
std::string DateText(double days) {
    std::string text = FormatLogTime(days);
    // Only the last ':' changes, the one before the milliseconds; the hour and minute separators
    // stay as they are.
    text[text.rfind(':')] = '.';
    return text;
}

}  // namespace

std::string DescribeValue(const TVariant& value) {
    switch (value.Type()) {
        case VT_NULL:
            return "null";
        case VT_I4:
            // Both integer widths are read through AsInt64; only the prefix differs.
            return "int32:" + std::to_string(value.AsInt64());
        case VT_I8:
            return "int64:" + std::to_string(value.AsInt64());
        case VT_BOOL:
            return value.AsBool() ? "bool:true" : "bool:false";
        case VT_BSTR:
            return "string:" + value.AsString();
        case VT_DATE:
            return "date:" + DateText(value.AsDouble());
        case VT_DECIMAL128:
            return "decimal:" + Decimal128Text(value.AsDecimal128());
        case VT_R8: {
            char text[32];
            // to_chars without a format gives the shortest text that reads back as the same
            // double, so 0.1 becomes "double:0.1".
            auto end = std::to_chars(text, text + sizeof text, value.AsDouble()).ptr;
            return "double:" + std::string(text, end);
        }
        default:
            break;
    }
    if (IBSONDocumentPtr document = value.IsObject() ? value.AsDocument() : nullptr)
        return "document:" + BsonToJson(*document);
    if (value.IsArray() && value.AsArray().IsBytes()) {
        std::string hex;
        for (unsigned char c : value.AsArray().ByteData())
            hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        return "binary:" + hex;
    }
    if (value.IsArray()) {
        // BsonToJson takes a document, so the array is put under the key "a" and the text is the
        // JSON of that one-field document.
        IBSONDocumentPtr holder = NewBSONDocument();
        holder->SetItem("a", value);
        return "array:" + BsonToJson(*holder);
    }
    return "kind:" + VarTypeHex(value.Type());
}

}  // namespace quarlen::test
