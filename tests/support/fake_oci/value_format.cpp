/*
 * Turns stored values into what an OCI client sees. Oracle type names parse into OracleType, which
 * the describe and catalog functions map to OCI codes, sizes and names. Numbers become text, or
 * become DecimalDigits, whose value is 0.digits × 10^exponent with the sign kept apart, and
 * VarnumBytes packs those into bytes. Date-time text parses into DateTimeValue; AtOffset moves it
 * between offsets, and RenderDateTime writes it through an element list built by ParseDateFormat.
 * Errors leave through Fail, which throws an OraError carrying the ORA- text.
 */
#include "value_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quarlen::fakeoci {

// Pads the code to five digits, so 942 gives "ORA-00942: " ahead of the message. The OraError
// keeps the bare code.
OraError MakeOraError(sb4 code, const std::string& message) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    return OraError{code, prefix + message};
}

// Always throws, so callers treat it as leaving the function; it never returns.
void Fail(sb4 code, const std::string& message) { throw MakeOraError(code, message); }

// Changes ASCII letters only; other bytes, including UTF-8 sequences, pass through unchanged.
std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Strips spaces and tabs only; line breaks stay.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The numbers between the parentheses of "NAME(a,b)" (or "NAME(a CHAR)").
std::vector<int> TypeArguments(std::string_view upper, bool* charSemantics) {
    // Takes the first '(' and the next ')', and each comma-separated part parses its leading
    // integer; a part with none becomes 0. So "VARCHAR2(10 CHAR)" gives [10] with charSemantics
    // set, and "NUMBER(*,2)" gives [0, 2]. Without parentheses the result is empty and
    // charSemantics is left untouched.
    std::vector<int> result;
    size_t open = upper.find('(');
    size_t close = upper.find(')', open);
    if (open == std::string_view::npos || close == std::string_view::npos) return result;
    std::string_view inner = upper.substr(open + 1, close - open - 1);
    if (charSemantics) *charSemantics = inner.find("CHAR") != std::string_view::npos;
    while (!inner.empty()) {
        size_t comma = inner.find(',');
        std::string_view part = Trim(inner.substr(0, comma));
        int value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        result.push_back(ec == std::errc() ? value : 0);
        (void)end;
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    return result;
}

}  // namespace

// A name that matches none of the checks below keeps a default-constructed OracleType.
OracleType ParseOracleType(std::string_view declared) {
    OracleType type;
    std::string upper = Upper(Trim(declared));
    bool charSemantics = false;
    std::vector<int> args = TypeArguments(upper, &charSemantics);
    auto arg = [&](size_t i, int fallback) { return i < args.size() ? args[i] : fallback; };

    if (StartsWith(upper, "NUMBER") || StartsWith(upper, "DECIMAL") ||
        StartsWith(upper, "NUMERIC")) {
        type.kind = TypeKind::Number;
        type.precision = arg(0, 0);
        // With no arguments, NUMBER is a floating number, marked by scale -127 and precision 0.
        // NUMBER(10) gets scale 0 and NUMBER(10,2) gets scale 2.
        type.scale = args.empty() ? -127 : arg(1, 0);
    } else if (upper == "INTEGER" || upper == "INT" || upper == "SMALLINT") {
        type.kind = TypeKind::Number;
        type.precision = 38;
        type.scale = 0;
        type.integerAlias = true;
    } else if (StartsWith(upper, "FLOAT")) {
        type.kind = TypeKind::Number;
        type.precision = arg(0, 126);
        type.scale = -127;
    } else if (upper == "BINARY_FLOAT") {
        type.kind = TypeKind::BinaryFloat;
    } else if (upper == "BINARY_DOUBLE") {
        type.kind = TypeKind::BinaryDouble;
    } else if (StartsWith(upper, "NVARCHAR2") || StartsWith(upper, "VARCHAR")) {
        type.kind = TypeKind::Varchar;
        // A leading N marks NVARCHAR2, which always uses character semantics. VARCHAR and VARCHAR2
        // both land here, with a default length of 4000.
        type.national = upper[0] == 'N';
        type.charSemantics = charSemantics || type.national;
        type.length = arg(0, 4000);
    } else if (StartsWith(upper, "NCHAR") || StartsWith(upper, "CHAR")) {
        type.kind = TypeKind::Char;
        type.national = upper[0] == 'N';
        type.charSemantics = charSemantics || type.national;
        type.length = arg(0, 1);
    } else if (upper == "DATE") {
        type.kind = TypeKind::Date;
    } else if (StartsWith(upper, "TIMESTAMP")) {
        type.fraction = arg(0, 6);
        // LOCAL TIME ZONE is tested first because it contains TIME ZONE. The fraction defaults to
        // 6 for all three kinds.
        if (upper.find("LOCAL TIME ZONE") != std::string::npos) {
            type.kind = TypeKind::TimestampLTZ;
        } else if (upper.find("TIME ZONE") != std::string::npos) {
            type.kind = TypeKind::TimestampTZ;
        } else {
            type.kind = TypeKind::Timestamp;
        }
    } else if (upper == "CLOB" || upper == "NCLOB") {
        type.kind = TypeKind::Clob;
        type.national = upper[0] == 'N';
    } else if (upper == "BLOB") {
        type.kind = TypeKind::Blob;
    } else if (StartsWith(upper, "RAW")) {
        type.kind = TypeKind::Raw;
        type.length = arg(0, 2000);
    } else if (upper == "LONG RAW") {
        type.kind = TypeKind::LongRaw;
    } else if (upper == "LONG") {
        type.kind = TypeKind::Long;
    }
    return type;
}

ub2 DescribeTypeCode(const OracleType& type) {
    switch (type.kind) {
        case TypeKind::Varchar:
            return SQLT_CHR;
        case TypeKind::Char:
            return SQLT_AFC;
        case TypeKind::Number:
            return SQLT_NUM;
        case TypeKind::BinaryFloat:
            return SQLT_IBFLOAT;
        case TypeKind::BinaryDouble:
            return SQLT_IBDOUBLE;
        case TypeKind::Date:
            return SQLT_DAT;
        case TypeKind::Timestamp:
            return SQLT_TIMESTAMP;
        case TypeKind::TimestampTZ:
            return SQLT_TIMESTAMP_TZ;
        case TypeKind::TimestampLTZ:
            return SQLT_TIMESTAMP_LTZ;
        case TypeKind::Clob:
            return SQLT_CLOB;
        case TypeKind::Blob:
            return SQLT_BLOB;
        case TypeKind::Raw:
            return SQLT_BIN;
        case TypeKind::Long:
            return SQLT_LNG;
        case TypeKind::LongRaw:
            return SQLT_LBI;
    }
    return SQLT_CHR;
}

// VARCHAR2(10 CHAR) reports 40 bytes and VARCHAR2(10) reports 10. NVARCHAR2(10) reports 20,
// because the national check comes first even though it also has character semantics.
ub2 DescribeDataSize(const OracleType& type) {
    switch (type.kind) {
        case TypeKind::Varchar:
        case TypeKind::Char:
            // AL32UTF8 takes up to 4 bytes a character, AL16UTF16 2.
            if (type.national) return static_cast<ub2>(type.length * 2);
            return static_cast<ub2>(type.charSemantics ? type.length * 4 : type.length);
        case TypeKind::Raw:
            return static_cast<ub2>(type.length);
        case TypeKind::Number:
            return 22;
        case TypeKind::BinaryFloat:
            return 4;
        case TypeKind::BinaryDouble:
            return 8;
        case TypeKind::Date:
            return 7;
        case TypeKind::Timestamp:
        case TypeKind::TimestampLTZ:
            return 11;
        case TypeKind::TimestampTZ:
            return 13;
        case TypeKind::Clob:
        case TypeKind::Blob:
            return 4000;
        case TypeKind::Long:
        case TypeKind::LongRaw:
            return 0;
    }
    return 0;
}

// Only a NUMBER with scale -127 and a nonzero precision reads back as FLOAT, so a plain NUMBER
// (precision 0) stays NUMBER. Timestamps carry their fraction, as in "TIMESTAMP(6) WITH TIME
// ZONE". Lengths and precision are not part of the name.
std::string CatalogTypeName(const OracleType& type) {
    std::string fraction = "(" + std::to_string(type.fraction) + ")";
    switch (type.kind) {
        case TypeKind::Varchar:
            return type.national ? "NVARCHAR2" : "VARCHAR2";
        case TypeKind::Char:
            return type.national ? "NCHAR" : "CHAR";
        case TypeKind::Number:
            return type.scale == -127 && type.precision > 0 ? "FLOAT" : "NUMBER";
        case TypeKind::BinaryFloat:
            return "BINARY_FLOAT";
        case TypeKind::BinaryDouble:
            return "BINARY_DOUBLE";
        case TypeKind::Date:
            return "DATE";
        case TypeKind::Timestamp:
            return "TIMESTAMP" + fraction;
        case TypeKind::TimestampTZ:
            return "TIMESTAMP" + fraction + " WITH TIME ZONE";
        case TypeKind::TimestampLTZ:
            return "TIMESTAMP" + fraction + " WITH LOCAL TIME ZONE";
        case TypeKind::Clob:
            return type.national ? "NCLOB" : "CLOB";
        case TypeKind::Blob:
            return "BLOB";
        case TypeKind::Raw:
            return "RAW";
        case TypeKind::Long:
            return "LONG";
        case TypeKind::LongRaw:
            return "LONG RAW";
    }
    return "VARCHAR2";
}

bool IsTextType(const OracleType& type) {
    return type.kind == TypeKind::Varchar || type.kind == TypeKind::Char ||
           type.kind == TypeKind::Clob || type.kind == TypeKind::Long;
}

bool IsBinaryType(const OracleType& type) {
    return type.kind == TypeKind::Raw || type.kind == TypeKind::Blob ||
           type.kind == TypeKind::LongRaw;
}

// 24 chars hold the longest int64, which is 20 characters with its sign.
void AppendIntegerText(int64_t value, std::string& out) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
}

void AppendNumberText(double value, char decimalSeparator, std::string& out) {
    if (std::isnan(value)) {
        out += "Nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Inf" : "Inf";
        return;
    }
    if (value == 0) {
        out += '0';
        return;
    }
    // Shortest digits that read back as the same double, as d.ddde±x.
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific);
    (void)ec;
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    std::string_view expText = text.substr(e + 1);
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    if (value < 0) out += '-';
    const int count = static_cast<int>(digits.size());
    // 1e50 gives "1", the separator, "0" and "E+50"; exponents from 39 down to -40 stay
    // positional.
    if (exponent > 39 || exponent < -40) {
        // Oracle switches to scientific notation past 40 characters.
        out += digits[0];
        out += decimalSeparator;
        out += count > 1 ? digits.substr(1) : "0";
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    } else if (exponent >= count - 1) {
        out += digits;
        out.append(static_cast<size_t>(exponent - (count - 1)), '0');
    } else if (exponent >= 0) {
        out.append(digits, 0, static_cast<size_t>(exponent + 1));
        out += decimalSeparator;
        out.append(digits, static_cast<size_t>(exponent + 1));
    } else {
        out += decimalSeparator;
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    }
}

namespace {

// Leading zeros are removed with the exponent lowered to keep the value, and trailing zeros are
// simply dropped. So "00120" at exponent 5 becomes "12" at exponent 3, both 0.12e3 = 120. All
// zeros reset the number to its default, which also clears negative.
void StripZeros(DecimalDigits& number) {
    size_t first = number.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        number = DecimalDigits();
        return;
    }
    number.digits.erase(0, first);
    number.exponent -= static_cast<int>(first);
    number.digits.erase(number.digits.find_last_not_of('0') + 1);
}

// Rounds to `count` digits, half away from zero, as Oracle stores a number.
void RoundDigits(DecimalDigits& number, size_t count) {
    if (number.digits.size() <= count) return;
    bool up = number.digits[count] >= '5';
    number.digits.resize(count);
    // Rounding "9996" to 3 digits rounds up. The carry turns every 9 into 0 and runs off the
    // front, so "1" is prepended with the exponent raised by one, and StripZeros leaves "1".
    for (size_t i = count; up && i-- > 0;) {
        up = number.digits[i] == '9';
        number.digits[i] = up ? '0' : static_cast<char>(number.digits[i] + 1);
    }
    if (up) {
        number.digits.insert(number.digits.begin(), '1');
        ++number.exponent;
    }
    StripZeros(number);
}

}  // namespace

// -120 gives digits "120" and exponent 3, normalized to "12" at exponent 3 with negative set.
DecimalDigits DigitsOfInteger(int64_t value) {
    DecimalDigits number;
    std::string text;
    AppendIntegerText(value, text);
    number.negative = value < 0;
    number.digits = number.negative ? text.substr(1) : text;
    number.exponent = static_cast<int>(number.digits.size());
    StripZeros(number);
    return number;
}

// to_chars yields d.ddd×10^e, and moving the point before the first digit adds one to the
// exponent. So 0.25 is "2.5e-01", which gives digits "25" and exponent 0. NaN and infinities raise
// ORA-01722, and zero returns the default-constructed number.
DecimalDigits DigitsOfDouble(double value) {
    if (!std::isfinite(value)) Fail(1722, "invalid number");
    DecimalDigits number;
    if (value == 0) return number;
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific);
    (void)ec;
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') number.digits += c;
    std::string_view power = text.substr(e + 1);
    if (!power.empty() && power.front() == '+') power.remove_prefix(1);
    std::from_chars(power.data(), power.data() + power.size(), number.exponent);
    ++number.exponent;
    number.negative = value < 0;
    StripZeros(number);
    return number;
}

// Accepts an optional sign, digits with at most one point, and an optional exponent that must
// reach the end. Any other character, or no digit at all, raises ORA-01722. "-12.50" gives digits
// "1250" with 2 whole digits, normalized to "125" at exponent 2 with negative set.
DecimalDigits DigitsOfText(std::string_view text) {
    DecimalDigits number;
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        number.negative = text[pos++] == '-';
    int whole = 0;
    bool point = false, any = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            number.digits += c;
            whole += point ? 0 : 1;
            any = true;
        } else {
            break;
        }
    }
    int power = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::string_view rest = text.substr(pos + 1);
        if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), power);
        if (ec != std::errc() || end != rest.data() + rest.size()) Fail(1722, "invalid number");
        pos = text.size();
    }
    if (!any || pos != text.size()) Fail(1722, "invalid number");
    number.exponent = whole + power;
    // StripZeros clears the sign of zero, and the sign is restored only for a nonzero value, so
    // "-0" comes back unsigned.
    const bool negative = number.negative;
    StripZeros(number);
    if (!number.digits.empty()) number.negative = negative;
    return number;
}

std::string VarnumBytes(const DecimalDigits& value) {
    constexpr size_t kMaxDigits = 40;
    constexpr int kExponentOffset = 65;
    DecimalDigits number = value;
    // Zero has its own fixed two-byte result.
    if (number.digits.empty()) return std::string("\x01\x80", 2);
    // Base-100 digits start on an even power of ten: an odd one gets a
    // leading zero, which takes the place of a digit.
    RoundDigits(number, kMaxDigits - (number.exponent % 2 != 0 ? 1 : 0));
    if (number.exponent % 2 != 0) {
        number.digits.insert(number.digits.begin(), '0');
        ++number.exponent;
    }
    // An odd digit count gets a trailing zero so the digits split into whole pairs.
    if (number.digits.size() % 2 != 0) number.digits += '0';
    // 123 (digits "123", exponent 3) gains a leading zero to "0123" at exponent 4. So exponent100
    // is 1, the head byte is 0x80 | 66, and the pairs 01 and 23 are stored as 2 and 24. The result
    // is the length 3 followed by those three bytes.
    const int exponent100 = number.exponent / 2 - 1;
    // Base-100 exponents outside -65..62 raise ORA-01426.
    if (exponent100 > 62 || exponent100 < -65) Fail(1426, "numeric overflow");
    std::string bytes;
    const unsigned char head = static_cast<unsigned char>(0x80 | (exponent100 + kExponentOffset));
    // A negative number stores the complemented head, each pair as 101 minus the pair, and a
    // closing byte of 102 when fewer than 21 bytes are used.
    bytes += static_cast<char>(number.negative ? static_cast<unsigned char>(~head) : head);
    for (size_t i = 0; i < number.digits.size(); i += 2) {
        const int pair = (number.digits[i] - '0') * 10 + (number.digits[i + 1] - '0');
        bytes += static_cast<char>(number.negative ? 101 - pair : pair + 1);
    }
    if (number.negative && bytes.size() < 21) bytes += static_cast<char>(102);
    // The first byte is the count of the bytes that follow.
    return static_cast<char>(bytes.size()) + bytes;
}

// The century and the year within the century are each stored plus 100, and the time fields plus
// 1. So year 1950 gives 119 and 150, and hour 0 gives 1.
std::string OracleDateBytes(int year, int month, int day, int hour, int minute, int second) {
    const int parts[] = {year / 100 + 100, year % 100 + 100, month, day,
                         hour + 1,         minute + 1,       second + 1};
    std::string bytes;
    for (int part : parts) bytes += static_cast<char>(part);
    return bytes;
}

namespace {

// Reads exactly count digits. On failure pos stays where it was, though value may hold a partial
// result.
bool ReadDigits(std::string_view text, size_t& pos, size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// The month must be 1 to 12; ParseIsoDateTime checks that before calling.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Accepts an optional single space, then either end of text (no offset), Z, or ±HH[:]MM with hours
// up to 14. Whatever is read must finish the text, so trailing characters fail.
bool ParseOffset(std::string_view text, size_t& pos, DateTimeValue& out) {
    if (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) return true;
    if (text[pos] == 'Z') {
        ++pos;
        out.hasOffset = true;
        out.offsetMinutes = 0;
        return pos == text.size();
    }
    if (text[pos] != '+' && text[pos] != '-') return false;
    int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int hours = 0, minutes = 0;
    if (!ReadDigits(text, pos, 2, hours)) return false;
    if (pos < text.size() && text[pos] == ':') ++pos;
    if (!ReadDigits(text, pos, 2, minutes)) return false;
    if (hours > 14 || minutes > 59) return false;
    out.hasOffset = true;
    out.offsetMinutes = sign * (hours * 60 + minutes);
    return pos == text.size();
}

}  // namespace

// Accepts YYYY-MM-DD, then optionally a space or T followed by HH:MM, an optional :SS and a 1-9
// digit fraction, then an optional offset. The day is checked against its month, so February 30
// fails.
bool ParseIsoDateTime(std::string_view text, DateTimeValue& out) {
    out = DateTimeValue{};
    size_t pos = 0;
    if (!ReadDigits(text, pos, 4, out.year) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, out.month) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, out.day)) {
        return false;
    }
    if (out.month < 1 || out.month > 12 || out.day < 1 ||
        out.day > DaysInMonth(out.year, out.month)) {
        return false;
    }
    // A space counts as the time separator only when a digit follows; otherwise it is left for
    // ParseOffset. So a date followed by " +02:00" has no time but has an offset.
    if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T') && pos + 1 < text.size() &&
        text[pos + 1] >= '0' && text[pos + 1] <= '9') {
        ++pos;
        if (!ReadDigits(text, pos, 2, out.hour) || !Expect(text, pos, ':') ||
            !ReadDigits(text, pos, 2, out.minute)) {
            return false;
        }
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!ReadDigits(text, pos, 2, out.second)) return false;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                // Each fraction digit is weighted from 10^8 down: ".5" gives 500000000 nanoseconds
                // and ".123" gives 123000000. More than nine digits fails.
                int scale = 100000000;
                size_t start = pos;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    out.nanos += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
                if (pos == start || pos - start > 9) return false;
            }
        }
        if (out.hour > 23 || out.minute > 59 || out.second > 59) return false;
    }
    return ParseOffset(text, pos, out);
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: day 0 comes back as 1970-01-01.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

// The value is brought to UTC by removing its own offset (none counts as zero), then moved to the
// target. So 00:30 at +120 minutes moved to offset 0 lands -90 minutes into its day, which the
// floor division turns into 22:30 of the previous day. Seconds and nanoseconds are kept unchanged.
DateTimeValue AtOffset(const DateTimeValue& value, int offsetMinutes) {
    int64_t minutes = DaysFromCivil(value.year, value.month, value.day) * 1440 + value.hour * 60 +
                      value.minute - (value.hasOffset ? value.offsetMinutes : 0) + offsetMinutes;
    int64_t days = minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440;
    int64_t inDay = minutes - days * 1440;
    DateTimeValue result = value;
    CivilFromDays(days, result.year, result.month, result.day);
    result.hour = static_cast<int>(inDay / 60);
    result.minute = static_cast<int>(inDay % 60);
    result.hasOffset = true;
    result.offsetMinutes = offsetMinutes;
    return result;
}

// Second resolution only; the fraction and offset are not written.
std::string IsoText(const DateTimeValue& value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", value.year, value.month,
                  value.day, value.hour, value.minute, value.second);
    return buffer;
}

namespace {

// word must already be upper case; only the text side is folded.
bool MatchNoCase(std::string_view text, size_t pos, std::string_view word) {
    if (pos + word.size() > text.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = text[pos + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    return true;
}

FormatElement LiteralElement(std::string_view text) {
    FormatElement element;
    element.text = text;
    return element;
}

// Returns 0 when the first two letters are capitals ("MON"), 1 for a capital then lower case
// ("Mon"), and 2 otherwise ("mon"). A one-letter word counts as 1 or 2.
int LetterCase(std::string_view word) {
    bool firstUpper = word[0] >= 'A' && word[0] <= 'Z';
    bool secondUpper = word.size() > 1 && word[1] >= 'A' && word[1] <= 'Z';
    if (firstUpper && secondUpper) return 0;
    return firstUpper ? 1 : 2;
}

}  // namespace

DateFormat ParseDateFormat(std::string_view format) {
    // Table order matters where one word begins another: YYYY comes before YY, RRRR before RR, and
    // HH24 and HH12 before HH. RR and RRRR render exactly like YY and YYYY.
    static const struct {
        const char* word;
        FormatElement::Kind kind;
    } elements[] = {
        {"YYYY", FormatElement::Year4},      {"RRRR", FormatElement::Year4},
        {"YY", FormatElement::Year2},        {"RR", FormatElement::Year2},
        {"MON", FormatElement::MonthAbbrev}, {"MM", FormatElement::Month},
        {"MI", FormatElement::Minute},       {"DD", FormatElement::Day},
        {"HH24", FormatElement::Hour24},     {"HH12", FormatElement::Hour12},
        {"HH", FormatElement::Hour12},       {"SS", FormatElement::Second},
        {"AM", FormatElement::Meridian},     {"PM", FormatElement::Meridian},
        {"TZH", FormatElement::TzHour},      {"TZM", FormatElement::TzMinute},
        {"TZR", FormatElement::TzRegion},    {"X", FormatElement::Radix},
    };
    DateFormat result;
    size_t pos = 0;
    while (pos < format.size()) {
        char c = format[pos];
        // A double-quoted run is copied literally without its quotes. An unclosed quote, like any
        // unrecognized word, raises ORA-01821.
        if (c == '"') {
            size_t close = format.find('"', pos + 1);
            if (close == std::string_view::npos) Fail(1821, "date format not recognized");
            result.push_back(LiteralElement(format.substr(pos + 1, close - pos - 1)));
            pos = close + 1;
            continue;
        }
        if (std::strchr("-/,.;: \t", c) != nullptr) {
            result.push_back(LiteralElement(format.substr(pos, 1)));
            ++pos;
            continue;
        }
        // FF takes an optional single digit 1-9 as its width; without one, rendering uses the
        // type's fraction.
        if (MatchNoCase(format, pos, "FF")) {
            FormatElement element;
            element.kind = FormatElement::Fraction;
            pos += 2;
            if (pos < format.size() && format[pos] >= '1' && format[pos] <= '9') {
                element.digits = format[pos] - '0';
                ++pos;
            }
            result.push_back(element);
            continue;
        }
        bool matched = false;
        for (const auto& e : elements) {
            std::string_view word(e.word);
            if (MatchNoCase(format, pos, word)) {
                FormatElement element;
                element.kind = e.kind;
                element.letterCase = LetterCase(format.substr(pos, word.size()));
                result.push_back(element);
                pos += word.size();
                matched = true;
                break;
            }
        }
        if (!matched) Fail(1821, "date format not recognized");
    }
    return result;
}

namespace {

// Zero-pads to at least width digits; a longer value prints in full.
void AppendPadded(std::string& out, int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out += buffer;
}

}  // namespace

void RenderDateTime(const DateFormat& format, const DateTimeValue& value, int typeFraction,
                    std::string& out) {
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (const FormatElement& e : format) {
        switch (e.kind) {
            case FormatElement::Literal:
                out += e.text;
                break;
            case FormatElement::Year4:
                AppendPadded(out, value.year, 4);
                break;
            case FormatElement::Year2:
                AppendPadded(out, value.year % 100, 2);
                break;
            case FormatElement::Month:
                AppendPadded(out, value.month, 2);
                break;
            // letterCase 2 lowers every letter and 1 lowers all but the first. So for month 1,
            // MON, Mon and mon give "JAN", "Jan" and "jan".
            case FormatElement::MonthAbbrev: {
                std::string name = months[value.month - 1];
                for (size_t i = 0; i < name.size(); ++i) {
                    if (e.letterCase == 2 || (e.letterCase == 1 && i > 0))
                        name[i] = static_cast<char>(name[i] - 'A' + 'a');
                }
                out += name;
                break;
            }
            case FormatElement::Day:
                AppendPadded(out, value.day, 2);
                break;
            case FormatElement::Hour24:
                AppendPadded(out, value.hour, 2);
                break;
            case FormatElement::Hour12:
                // Hours 0 and 12 both print as 12.
                AppendPadded(out, value.hour % 12 == 0 ? 12 : value.hour % 12, 2);
                break;
            case FormatElement::Minute:
                AppendPadded(out, value.minute, 2);
                break;
            case FormatElement::Second:
                AppendPadded(out, value.second, 2);
                break;
            case FormatElement::Fraction: {
                // The nanoseconds are printed as nine digits and cut to the width: 123456789 with
                // FF3 gives "123".
                int digits = e.digits > 0 ? e.digits : typeFraction;
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%09d", value.nanos);
                out.append(buffer, static_cast<size_t>(digits));
                break;
            }
            // The meridian ignores the element's letter case and prints AM or PM from the hour
            // alone. X always prints '.', whatever the session separator.
            case FormatElement::Meridian:
                out += value.hour < 12 ? "AM" : "PM";
                break;
            case FormatElement::Radix:
                out += '.';
                break;
            case FormatElement::TzHour:
                out += value.offsetMinutes < 0 ? '-' : '+';
                AppendPadded(out, std::abs(value.offsetMinutes) / 60, 2);
                break;
            case FormatElement::TzMinute:
                AppendPadded(out, std::abs(value.offsetMinutes) % 60, 2);
                break;
            // Prints the numeric offset as ±HH:MM, so -330 minutes gives "-05:30".
            case FormatElement::TzRegion:
                out += value.offsetMinutes < 0 ? '-' : '+';
                AppendPadded(out, std::abs(value.offsetMinutes) / 60, 2);
                out += ':';
                AppendPadded(out, std::abs(value.offsetMinutes) % 60, 2);
                break;
        }
    }
}

// UTC, GMT, LOCAL and DBTIMEZONE all map to offset 0. Anything else must be a numeric offset such
// as "+05:30" (330 minutes), or ORA-01882 is raised.
int ParseTimeZone(std::string_view text) {
    std::string upper = Upper(Trim(text));
    if (upper == "UTC" || upper == "GMT" || upper == "LOCAL" || upper == "DBTIMEZONE") return 0;
    DateTimeValue probe;
    size_t pos = 0;
    if (!upper.empty() && ParseOffset(upper, pos, probe) && probe.hasOffset)
        return probe.offsetMinutes;
    Fail(1882, "timezone region not found");
}

}  // namespace quarlen::fakeoci
