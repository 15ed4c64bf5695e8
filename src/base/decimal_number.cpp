/*
 * Writes a TDecimalNumber as plain positional text, placing the decimal point by the exponent,
 * because the value is 0.<digits> times ten to Exponent.
 */
#include "base/decimal_number.h"

#include <cstring>

namespace quarlen {

namespace {

char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* PutZeros(char* out, int count) {
    if (count <= 0) return out;
    std::memset(out, '0', static_cast<std::size_t>(count));
    return out + count;
}

}  // namespace

std::size_t TDecimalNumber::WritePlainText(char* out) const {
    char* end = out;
    if (Negative) *end++ = '-';
    if (Infinite) {
        *end++ = '~';
        return static_cast<std::size_t>(end - out);
    }
    if (Count == 0) {
        *end++ = '0';
        return static_cast<std::size_t>(end - out);
    }
    const std::string_view digits = DigitText();
    const int count = static_cast<int>(Count);
    // Exponent -1 with digits 5 is 0.05, written ".05". Exponent 5 with digits 12 gives "12000".
    // Exponent 2 with digits 12345 gives "12.345".
    if (Exponent <= 0) {
        // A fraction below one has no zero before its point: ".05".
        *end++ = '.';
        end = Put(PutZeros(end, -Exponent), digits);
    } else if (Exponent >= count) {
        end = PutZeros(Put(end, digits), Exponent - count);
    } else {
        const auto whole = static_cast<std::size_t>(Exponent);
        end = Put(end, digits.substr(0, whole));
        *end++ = '.';
        end = Put(end, digits.substr(whole));
    }
    return static_cast<std::size_t>(end - out);
}

std::string TDecimalNumber::PlainText() const {
    // A stack buffer sized for the longest text holds the output, so only the returned string
    // allocates.
    char text[kMaxPlainText];
    return std::string(text, WritePlainText(text));
}

}  // namespace quarlen
