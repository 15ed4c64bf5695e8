#include "dest/field_typing.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "base/date_text.h"
#include "base/log.h"
#include "mongo/json.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// from_chars takes no leading "+"; a sign after it ("+-1") is no number.
const char* SkipPlus(const char* begin, const char* end) {
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-') return begin + 1;
    return begin;
}

bool TryInt64(std::string_view text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const char* begin = SkipPlus(text.data(), end);
    if (begin == end) return false;
    auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end;
}

// Infinity and not-a-number spellings are words, not numbers.
bool TryDouble(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const char* begin = SkipPlus(text.data(), end);
    if (begin == end) return false;
    auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

// "true"/"false" in any letter case, or, when exact, only in lower case (a
// character column's "TRUE" would not come back as it was written).
bool TryBool(const std::string& text, bool exact, bool& value) {
    auto same = [&](std::string_view word) {
        return exact ? text == word : SameTextAscii(text, std::string(word));
    };
    if (same("true")) {
        value = true;
        return true;
    }
    if (same("false")) {
        value = false;
        return true;
    }
    return false;
}

// A number whose text, written back, is the text itself ("12" yes; "00123",
// "+48", "1E5", "12.10", " 7" no), so that reading it as a number loses nothing.
bool TryExactInt64(const std::string& text, std::int64_t& value) {
    if (!TryInt64(text, value)) return false;
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() &&
           std::string_view(buffer, static_cast<std::size_t>(end - buffer)) == text;
}

bool TryExactDouble(const std::string& text, double& value) {
    if (!TryDouble(text, value)) return false;
    // The longest plain form of a finite double (1E308, 5E-324) fits.
    char buffer[512];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return error == std::errc() &&
           std::string_view(buffer, static_cast<std::size_t>(end - buffer)) == text;
}

// The significant digits of a number text: no sign, point, exponent, or
// leading and trailing zeros.
std::string SignificantDigits(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '0' && c <= '9' && (c != '0' || !digits.empty())) digits.push_back(c);
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return digits;
}

// True when the double read from a number text keeps every digit of it: its
// shortest text has the same significant digits.
bool DoubleKeepsDigits(std::string_view text, double value) {
    char buffer[32];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return error == std::errc() &&
           SignificantDigits(std::string_view(buffer, static_cast<std::size_t>(end - buffer))) ==
               SignificantDigits(text);
}

bool IsWholeNumberText(const std::string& text) {
    return text.find_first_of(".eE") == std::string::npos;
}

// A number of a numeric column: a 64-bit integer when it is whole and fits,
// else a double when the double keeps every digit, else a decimal. A number
// that none of them holds exactly (more than 34 significant digits) stays text.
TVariant ColumnNumberValue(const std::string& text) {
    std::int64_t integer = 0;
    if (IsWholeNumberText(text) && TryInt64(text, integer))
        return TVariant(static_cast<long long>(integer));
    double floating = 0;
    if (!IsWholeNumberText(text) && TryDouble(text, floating) && DoubleKeepsDigits(text, floating))
        return TVariant(floating);
    if (std::optional<TDecimal128> decimal = ParseDecimal128(text)) return TVariant(*decimal);
    return TVariant(text);
}

// A fraction column's number: a double, or a decimal when the double would
// round it.
TVariant ColumnFractionValue(const std::string& text) {
    double floating = 0;
    if (TryDouble(text, floating) && DoubleKeepsDigits(text, floating)) return TVariant(floating);
    return ColumnNumberValue(text);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of a binary column's hexadecimal text as binary data; a text that
// is not hexadecimal stays text.
TVariant BinaryValue(const std::string& text) {
    if (text.size() % 2 != 0) return TVariant(text);
    std::string bytes(text.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int high = HexDigit(text[2 * i]);
        int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return TVariant(text);
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return TVariant(TVariantArray::Bytes(std::move(bytes)));
}

// A format that makes a field a date field: "-" between the date parts and a
// capital T in the name (the "T" form, or a zone offset or UTC at the end).
bool IsDateKindFormat(const std::string& format) {
    return format.find("yy") != std::string::npos && format.find("dd") != std::string::npos &&
           format.find('-') != std::string::npos && format.find('T') != std::string::npos;
}

// A format of a calendar date (year and day), as opposed to a time of day, a
// serial number or "Cannot Detect".
bool IsCalendarFormat(const std::string& format) {
    return format.find("yy") != std::string::npos && format.find("dd") != std::string::npos;
}

// The text between the first "(" and the next ")", trimmed; empty without them.
std::string ParenthesisedPart(const std::string& text) {
    std::size_t open = text.find('(');
    if (open == std::string::npos) return {};
    std::size_t close = text.find(')', open + 1);
    if (close == std::string::npos) return {};
    return Trim(text.substr(open + 1, close - open - 1));
}

// NumberLong(5) and NumberLong("9007199254740993"), the second as the shell
// writes values beyond the exact range of doubles: a 64-bit integer. A value
// with a fraction or an exponent keeps it as a double rather than failing the
// row; a whole number past 64 bits fails it, since a double would lose digits.
TVariant NumberLongValue(const std::string& text) {
    std::string number = ParenthesisedPart(text);
    if (number.size() >= 2 && number.front() == '"' && number.back() == '"')
        number = number.substr(1, number.size() - 2);
    std::int64_t integer = 0;
    if (TryInt64(number, integer)) return TVariant(static_cast<long long>(integer));
    double floating = 0;
    bool hasFraction = number.find_first_of(".eE") != std::string::npos;
    if (hasFraction && TryDouble(number, floating)) return TVariant(floating);
    throw std::runtime_error("'" + number + "' is not a valid integer value");
}

// What a text is as the writer reads numbers: a 64-bit integer, else a
// finite double ("." as the decimal separator), each only when its text
// written back is the text itself, else a boolean, else the text.
TVariant DetectedValue(const std::string& text, bool exactBool) {
    std::int64_t integer = 0;
    if (TryExactInt64(text, integer)) return TVariant(static_cast<long long>(integer));
    double floating = 0;
    if (TryExactDouble(text, floating)) return TVariant(floating);
    bool boolean = false;
    if (TryBool(text, exactBool, boolean)) return TVariant(boolean);
    return TVariant(text);
}

const char* NumberKindName(TNumberKind kind) {
    switch (kind) {
        case TNumberKind::Int64:
            return "int64";
        case TNumberKind::Float:
            return "double";
        case TNumberKind::Bool:
            return "bool";
        default:
            return "string";
    }
}

bool DoubleHoldsExactly(std::int64_t value) {
    constexpr std::int64_t kExactLimit = std::int64_t{1} << 53;
    return value >= -kExactLimit && value <= kExactLimit;
}

// A value that does not convert to the field's kind is stored as what it is
// (12.5 in an integer field as a double, abc as text): no value is dropped.
TVariant NumberValue(TNumberKind kind, const std::string& text, bool exactBool) {
    switch (kind) {
        case TNumberKind::Int64: {
            std::int64_t value = 0;
            if (TryExactInt64(text, value)) return TVariant(static_cast<long long>(value));
            break;
        }
        case TNumberKind::Float: {
            // A whole number that a double cannot hold exactly keeps every
            // digit as a 64-bit integer.
            std::int64_t whole = 0;
            if (TryExactInt64(text, whole) && !DoubleHoldsExactly(whole))
                return TVariant(static_cast<long long>(whole));
            double value = 0;
            if (TryExactDouble(text, value)) return TVariant(value);
            break;
        }
        case TNumberKind::Bool: {
            bool value = false;
            if (TryBool(text, exactBool, value)) return TVariant(value);
            break;
        }
        default:
            return TVariant(text);
    }
    return DetectedValue(text, exactBool);
}

TNumberKind KindOfValue(const TVariant& value) {
    switch (value.Type()) {
        case VT_I8:
            return TNumberKind::Int64;
        case VT_R8:
            return TNumberKind::Float;
        case VT_BOOL:
            return TNumberKind::Bool;
        default:
            return TNumberKind::NotNumber;
    }
}

// The 64-bit integer of a whole number that fits one.
bool WholeInt64(const TDecimalNumber& number, std::int64_t& value) {
    constexpr int kMaxInt64Digits = 19;
    if (number.Infinite || !number.IsWhole() || number.Exponent > kMaxInt64Digits) return false;
    // Nineteen digits stay below the unsigned 64-bit limit.
    std::uint64_t magnitude = 0;
    for (int i = 0; i < number.Exponent; ++i) {
        const auto at = static_cast<std::size_t>(i);
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(
                                         at < number.Count ? number.Digits[at] - '0' : 0);
    }
    constexpr std::uint64_t kMaxPositive = 9223372036854775807ULL;
    if (magnitude > kMaxPositive + (number.Negative ? 1 : 0)) return false;
    value = number.Negative ? static_cast<std::int64_t>(0 - magnitude)
                            : static_cast<std::int64_t>(magnitude);
    return true;
}

// The double of a number of at most 15 significant digits whose power of
// ten a double holds exactly: the quotient or product of two exact doubles,
// rounded once, as reading its text rounds it. Such a double keeps every
// digit (15 digits always come back from a double).
bool ShortDouble(const TDecimalNumber& number, double& value) {
    constexpr std::size_t kExactDigits = 15;
    constexpr int kExactPowers = 22;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (number.Infinite || number.Count > kExactDigits) return false;
    const int shift = number.Exponent - static_cast<int>(number.Count);
    if (shift > kExactPowers || shift < -kExactPowers) return false;
    std::int64_t mantissa = 0;
    for (std::size_t i = 0; i < number.Count; ++i) mantissa = mantissa * 10 + (number.Digits[i] - '0');
    const double whole = static_cast<double>(mantissa);
    value = shift >= 0 ? whole * kPowers[shift] : whole / kPowers[-shift];
    if (number.Negative) value = -value;
    return true;
}

bool IsNumberKind(TSourceFieldKind kind) {
    return kind == TSourceFieldKind::Integer || kind == TSourceFieldKind::Number ||
           kind == TSourceFieldKind::Float;
}

}  // namespace

TVariant NumberColumnValue(const TDecimalNumber& number, TSourceFieldKind kind) {
    double floating = 0;
    std::int64_t integer = 0;
    // The usual values without their text: a fraction column's short
    // number, a whole number that fits 64 bits, a short fraction.
    if (kind == TSourceFieldKind::Float && ShortDouble(number, floating))
        return TVariant(floating);
    if (kind != TSourceFieldKind::Float && WholeInt64(number, integer))
        return TVariant(static_cast<long long>(integer));
    if (!number.IsWhole() && ShortDouble(number, floating)) return TVariant(floating);
    char buffer[TDecimalNumber::kMaxPlainText];
    const std::string_view text(buffer, number.WritePlainText(buffer));
    if (kind == TSourceFieldKind::Float && TryDouble(text, floating) &&
        DoubleKeepsDigits(text, floating))
        return TVariant(floating);
    if (WholeInt64(number, integer)) return TVariant(static_cast<long long>(integer));
    if (!number.IsWhole() && TryDouble(text, floating) && DoubleKeepsDigits(text, floating))
        return TVariant(floating);
    if (std::optional<TDecimal128> decimal = ParseDecimal128(text)) return TVariant(*decimal);
    return TVariant(text);
}

std::optional<TVariant> TypedColumnValue(const TTypedValue& value, TSourceFieldKind kind) {
    switch (value.Kind) {
        case TTypedValue::TKind::Number:
            if (!IsNumberKind(kind) || IsScientificNumber(value.Number)) return std::nullopt;
            return NumberColumnValue(value.Number, kind);
        case TTypedValue::TKind::Double:
            // The double's text is its shortest digits, which read back as
            // the double itself.
            if (kind != TSourceFieldKind::Float) return std::nullopt;
            return TVariant(value.Double);
        case TTypedValue::TKind::DateTime:
            if (kind != TSourceFieldKind::DateTime) return std::nullopt;
            return TVariant::Date(EncodeDateTime(value.Date));
    }
    return std::nullopt;
}

const char* TypedKindName(TSourceFieldKind kind) {
    switch (kind) {
        case TSourceFieldKind::Integer:
            return "int64, or decimal128 past 64 bits";
        case TSourceFieldKind::Number:
            return "int64 for whole numbers, double for fractions, decimal128 where those would "
                   "lose digits";
        case TSourceFieldKind::Float:
            return "double, or decimal128 where a double would lose digits";
        case TSourceFieldKind::DateTime:
            return "date";
        case TSourceFieldKind::Binary:
            return "binary data";
        default:
            return nullptr;
    }
}

TFieldTyping::TFieldTyping() : arrayHolder_(NewBSONDocument()) {}

TVariant TFieldTyping::Value(const std::string& text, const TSourceFieldType& type,
                             TFieldKinds& kinds, const std::string& fieldName) {
    TVariant value;
    StoreValue(value, text, type, kinds, fieldName);
    return value;
}

void TFieldTyping::StoreValue(TVariant& value, const std::string& text,
                              const TSourceFieldType& type, TFieldKinds& kinds,
                              const std::string& fieldName) {
    if (text.empty()) {
        value.SetNull();
    } else if (TypedKindName(type.Kind)) {
        value = TypedValue(type.Kind, kinds, text);
    } else if (text.front() == '{' && text.back() == '}') {
        value = TVariant(JsonToBson(text));
    } else if (text.front() == '[' && text.back() == ']') {
        // The array is read under a fixed key, so that no field name has to be
        // written into JSON text.
        JsonIntoBson("{\"v\":" + text + "}", *arrayHolder_);
        value = arrayHolder_->GetItem("v");
    } else if (StartsWith(text, "NumberInt")) {
        value = TVariant(ReadInteger(ParenthesisedPart(text)));
    } else if (StartsWith(text, "NumberLong")) {
        value = NumberLongValue(text);
    } else if (StartsWith(text, "ISODate")) {
        value = TVariant::Date(ParseISODateText(text));
    } else {
        StorePlainValue(value, text, type, kinds, fieldName);
    }
}

void TFieldTyping::StorePlainValue(TVariant& value, const std::string& text,
                                   const TSourceFieldType& type, TFieldKinds& kinds,
                                   const std::string& fieldName) const {
    DecideKinds(text, type, kinds, fieldName);
    if (!kinds.DateFormat.empty())
        value = DateValue(text, kinds.DateFormat);
    else if (kinds.Number == TNumberKind::NotNumber)
        value.SetString(text);
    else
        value = NumberValue(kinds.Number, text, type.Kind == TSourceFieldKind::Text);
}

void TFieldTyping::DecideKinds(const std::string& text, const TSourceFieldType& type,
                               TFieldKinds& kinds, const std::string& fieldName) const {
    if (kinds.DateDecided && kinds.Number != TNumberKind::Undecided) return;
    if (!kinds.DateDecided) {
        std::string format = dateParser_.DetectFormat(text);
        kinds.DateFormat = IsDateKindFormat(format) ? format : std::string();
        kinds.DateDecided = true;
    }
    if (kinds.Number != TNumberKind::Undecided) return;
    kinds.Number = KindOfValue(DetectedValue(text, type.Kind == TSourceFieldKind::Text));
    std::string kind = kinds.DateFormat.empty() ? NumberKindName(kinds.Number)
                                                : "date \"" + kinds.DateFormat + "\"";
    std::string source =
        type.Kind == TSourceFieldKind::Text ? "column type " + type.TypeName : "no column type";
    TLog::GetLogger().Debug("TMongoWriter field " + fieldName + ": " + kind + " (" + source +
                            ", decided by its first value)");
}

TVariant TFieldTyping::TypedValue(TSourceFieldKind kind, TFieldKinds& kinds,
                                  const std::string& text) const {
    switch (kind) {
        case TSourceFieldKind::Integer:
        case TSourceFieldKind::Number:
            return ColumnNumberValue(text);
        case TSourceFieldKind::Float:
            return ColumnFractionValue(text);
        case TSourceFieldKind::Binary:
            return BinaryValue(text);
        default:
            // The reader's date texts have one form per column: its format is
            // detected once.
            if (!kinds.DateDecided) {
                std::string format = dateParser_.DetectFormat(text);
                kinds.DateFormat = IsCalendarFormat(format) ? format : std::string();
                kinds.DateDecided = true;
            }
            return kinds.DateFormat.empty() ? TVariant(text) : DateValue(text, kinds.DateFormat);
    }
}

// A value that does not have the field's format is never stored as
// 1 January 1900: it is a date of its own format when it has one, else text.
TVariant TFieldTyping::DateValue(const std::string& text, const std::string& format) const {
    if (auto days = dateParser_.TryParseDateTime(text, format)) return TVariant::Date(*days);
    std::string own = dateParser_.DetectFormat(text);
    if (IsCalendarFormat(own))
        if (auto days = dateParser_.TryParseDateTime(text, own)) return TVariant::Date(*days);
    return TVariant(text);
}

}  // namespace quarlen
