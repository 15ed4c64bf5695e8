/*
 * Converts between number texts and the 128-bit decimal held in TDecimal128's two 64-bit words.
 * Parsing splits the text into significant digits and a decimal exponent, and fits them into 34
 * digits and the exponent range without rounding. It then packs the sign, the biased exponent and
 * the coefficient. Formatting unpacks these fields and lays the digits out as plain or scientific
 * text. The coefficient is handled as the compiler's unsigned 128-bit integer.
 */
#include "mongo/decimal128.h"

#include <algorithm>

namespace quarlen {

namespace {

__extension__ typedef unsigned __int128 TUInt128;

constexpr int kMaxDigits = 34;
constexpr int kExponentBias = 6176;
constexpr int kMinExponent = -6176;
constexpr int kMaxExponent = 6111;
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kInfinityBits = std::uint64_t{0x78} << 56;
constexpr std::uint64_t kNaNBits = std::uint64_t{0x7C} << 56;
// The coefficient's bits above the low 64 in the usual encoding.
constexpr std::uint64_t kHighCoefficientMask = (std::uint64_t{1} << 49) - 1;
// An exponent text longer than this is out of range whatever the digits.
constexpr std::size_t kMaxExponentDigits = 6;

// Matches case-insensitively against a lower-case word by setting bit 0x20 of each text character,
// so "NaN" matches "nan".
bool SameWord(std::string_view text, std::string_view word) {
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(),
                                                    [](char a, char b) { return (a | 0x20) == b; });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives 34 nines, the largest allowed coefficient. It is below 2 to the 113th, so it fits in the
// low 64 bits plus the 49 bits of kHighCoefficientMask.
TUInt128 MaxCoefficient() {
    TUInt128 value = 0;
    for (int i = 0; i < kMaxDigits; ++i) value = value * 10 + 9;
    return value;
}

// The digits of a number text without sign and exponent, and its exponent.
struct TDecimalParts {
    std::string digits;  // without leading zeros; empty for zero
    long long exponent = 0;
};

// Leading zeros count as mantissa digits but are not kept, so "0.050" gives digits "50" and
// exponent -3.
bool SplitNumber(std::string_view text, TDecimalParts& parts) {
    std::size_t pos = 0;
    std::size_t mantissaDigits = 0;
    bool afterPoint = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (!IsDigit(c)) break;
        ++mantissaDigits;
        if (afterPoint) --parts.exponent;
        if (c != '0' || !parts.digits.empty()) parts.digits.push_back(c);
    }
    // A text with no digit, such as "." or "e5", is no number.
    if (mantissaDigits == 0) return false;
    if (pos == text.size()) return true;
    if (text[pos] != 'e' && text[pos] != 'E') return false;
    ++pos;
    bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    std::string_view exponent = text.substr(pos);
    // An exponent has at most six digits, so std::stoll cannot overflow.
    if (exponent.empty() || exponent.size() > kMaxExponentDigits ||
        !std::all_of(exponent.begin(), exponent.end(), IsDigit))
        return false;
    long long value = std::stoll(std::string(exponent));
    parts.exponent += negative ? -value : value;
    return true;
}

// Brings the number into the format's digit and exponent ranges without
// changing its value: trailing zeros move into the exponent and back.
bool Normalize(TDecimalParts& parts) {
    // Zero has no digits to move, so its exponent is clamped into range: "0E-9999" becomes 0 with
    // exponent -6176.
    if (parts.digits.empty()) {
        parts.exponent = std::clamp<long long>(parts.exponent, kMinExponent, kMaxExponent);
        return true;
    }
    // Only trailing zeros move, so the value stays the same. For example, 36 digits ending in "00"
    // with exponent 0 become 34 digits with exponent 2.
    while ((parts.digits.size() > kMaxDigits || parts.exponent < kMinExponent) &&
           parts.digits.back() == '0') {
        parts.digits.pop_back();
        ++parts.exponent;
    }
    // Zeros are appended while the exponent is too high and there is room for digits: "1E6112"
    // becomes "10" with exponent 6111.
    while (parts.exponent > kMaxExponent && parts.digits.size() < kMaxDigits) {
        parts.digits.push_back('0');
        --parts.exponent;
    }
    return parts.digits.size() <= kMaxDigits && parts.exponent >= kMinExponent &&
           parts.exponent <= kMaxExponent;
}

}  // namespace

std::optional<TDecimal128> ParseDecimal128(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    std::string_view magnitude =
        text.substr(!text.empty() && (text.front() == '-' || text.front() == '+') ? 1 : 0);
    std::uint64_t sign = negative ? kSignBit : 0;
    // NaN is tested on the whole text, so it takes no sign and is stored without the sign bit.
    if (SameWord(text, "nan")) return TDecimal128{0, kNaNBits};
    if (SameWord(magnitude, "inf") || SameWord(magnitude, "infinity"))
        return TDecimal128{0, sign | kInfinityBits};

    TDecimalParts parts;
    if (!SplitNumber(magnitude, parts) || !Normalize(parts)) return std::nullopt;
    TUInt128 coefficient = 0;
    for (char digit : parts.digits)
        coefficient = coefficient * 10 + static_cast<unsigned>(digit - '0');
    // The exponent now lies from -6176 to 6111, so the biased value is 0 to 12287 and fits the 14
    // bits above the coefficient's top 49.
    auto biased = static_cast<std::uint64_t>(parts.exponent + kExponentBias);
    TDecimal128 value;
    value.Low = static_cast<std::uint64_t>(coefficient);
    value.High = sign | biased << 49 |
                 (static_cast<std::uint64_t>(coefficient >> 64) & kHighCoefficientMask);
    return value;
}

std::string Decimal128Text(const TDecimal128& value) {
    std::string text = (value.High & kSignBit) != 0 ? "-" : "";
    int exponent = 0;
    TUInt128 coefficient = 0;
    if ((value.High >> 61 & 3) == 3) {
        std::uint64_t special = value.High >> 58 & 0x1F;
        if (special == 0x1F) return "NaN";
        if (special == 0x1E) return text + "Infinity";
        // A coefficient of the second form exceeds 34 digits: it reads as zero.
        exponent = static_cast<int>(value.High >> 47 & 0x3FFF) - kExponentBias;
    } else {
        exponent = static_cast<int>(value.High >> 49 & 0x3FFF) - kExponentBias;
        coefficient = static_cast<TUInt128>(value.High & kHighCoefficientMask) << 64 | value.Low;
        // In the usual form, a coefficient above 34 nines also reads as zero.
        if (coefficient > MaxCoefficient()) coefficient = 0;
    }
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(coefficient % 10)));
        coefficient /= 10;
    } while (coefficient != 0);
    std::reverse(digits.begin(), digits.end());

    int count = static_cast<int>(digits.size());
    int adjusted = exponent + count - 1;
    // In the first case, digits "123" with exponent 28 give adjusted 30 and "1.23E+30". In the
    // second, digits "5" with exponent -8 give adjusted -8 and "5E-8".
    if (exponent > 0 || adjusted < -6) {
        text += digits[0];
        if (count > 1) text += "." + digits.substr(1);
        text += adjusted < 0 ? "E-" : "E+";
        return text + std::to_string(adjusted < 0 ? -adjusted : adjusted);
    }
    if (exponent == 0) return text + digits;
    // Counts the digits before the point: "1210" with exponent -2 gives before 2 and "12.10",
    // while "5" with exponent -3 gives before -2 and "0.005".
    int before = count + exponent;
    if (before > 0)
        return text + digits.substr(0, static_cast<std::size_t>(before)) + "." +
               digits.substr(static_cast<std::size_t>(before));
    return text + "0." + std::string(static_cast<std::size_t>(-before), '0') + digits;
}

}  // namespace quarlen
