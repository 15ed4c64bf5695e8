/*
 * Decodes NUMBER bytes into digits, sign and a decimal exponent: zero and the two infinities
 * first, then one base-100 digit per byte, with the exponent taken from the head byte.
 */
#include "dbaccess/oracle_number.h"

namespace quarlen {

namespace {

constexpr unsigned char kZero = 0x80;
constexpr unsigned char kNegativeEnd = 102;
constexpr int kExponentOffset = 65;

bool IsInfinity(const unsigned char* bytes, std::size_t length, TDecimalNumber& out) {
    const bool positive = length == 2 && bytes[0] == 0xFF && bytes[1] == 101;
    const bool negative = length == 1 && bytes[0] == 0x00;
    if (!positive && !negative) return false;
    out.Negative = negative;
    out.Infinite = true;
    return true;
}

// Appends one base-100 digit as two decimal digits, leaving out the leading
// zero of the first one.
void AppendPair(int pair, TDecimalNumber& out) {
    if (out.Count > 0 || pair >= 10) out.Digits[out.Count++] = static_cast<char>('0' + pair / 10);
    out.Digits[out.Count++] = static_cast<char>('0' + pair % 10);
}

}  // namespace

bool DecodeOracleNumber(const unsigned char* bytes, std::size_t length, TDecimalNumber& out) {
    out = TDecimalNumber();
    if (length == 0 || length > kVarnumBytes - 1) return false;
    if (length == 1 && bytes[0] == kZero) return true;
    if (IsInfinity(bytes, length, out)) return true;
    const bool positive = (bytes[0] & 0x80) != 0;
    const unsigned char head = positive ? bytes[0] : static_cast<unsigned char>(~bytes[0]);
    std::size_t end = length;
    // Only a negative number drops its closing 102.
    if (!positive && end > 1 && bytes[end - 1] == kNegativeEnd) --end;
    if (end < 2) return false;
    out.Negative = !positive;
    for (std::size_t i = 1; i < end; ++i) {
        const int pair = positive ? bytes[i] - 1 : 101 - bytes[i];
        if (pair < 0 || pair > 99 || (i == 1 && pair == 0)) return false;
        AppendPair(pair, out);
    }
    const int exponent100 = (head & 0x7F) - kExponentOffset;
    const bool shortFirst = (positive ? bytes[1] - 1 : 101 - bytes[1]) < 10;
    // 123.45 is C2 02 18 2E: the pairs 1, 23, 45 give digits 12345, the exponent100 is 66 - 65 =
    // 1, and the short first pair gives Exponent 2 * 2 - 1 = 3. The value -5 (3E 60 66) gives
    // digits 5 and Exponent 1.
    out.Exponent = 2 * (exponent100 + 1) - (shortFirst ? 1 : 0);
    while (out.Count > 0 && out.Digits[out.Count - 1] == '0') --out.Count;
    return true;
}

bool DecodeVarnum(const unsigned char* varnum, TDecimalNumber& out) {
    return DecodeOracleNumber(varnum + 1, varnum[0], out);
}

}  // namespace quarlen
