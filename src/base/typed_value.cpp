/*
 * Turns typed values into the text the database would write: exact numbers in plain or scientific
 * form, doubles and floats through their shortest decimal digits, and date-times as
 * yyyy-mm-ddThh:mm:ss. Doubles are first converted to a TDecimalNumber, so they follow the same
 * plain-or-scientific choice as database numbers.
 */
#include "base/typed_value.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace quarlen {

namespace {

// The database switches to scientific notation when the power of ten of the
// first digit passes these bounds.
constexpr int kLargestPlainPower = 39;
constexpr int kSmallestPlainPower = -40;

// Writes the digits of to_chars' scientific form "d.ddde±x" into a number.
TDecimalNumber DecimalOfScientific(std::string_view text, bool negative) {
    TDecimalNumber number;
    number.Negative = negative;
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') number.Digits[number.Count++] = c;
    while (number.Count > 0 && number.Digits[number.Count - 1] == '0') --number.Count;
    std::string_view power = text.substr(e + 1);
    if (!power.empty() && power.front() == '+') power.remove_prefix(1);
    int exponent = 0;
    std::from_chars(power.data(), power.data() + power.size(), exponent);
    // to_chars gives the power of the first digit, while TDecimalNumber counts from before that
    // digit. So "1.25e+02" becomes digits 125 with exponent 3, that is 0.125 times ten to the
    // third.
    number.Exponent = exponent + 1;
    if (number.Count == 0) number = TDecimalNumber();
    return number;
}

template <typename Float>
TDecimalNumber ShortestOf(Float value) {
    // Both zeros return the zero number, so a negative zero is written as "0".
    if (value == 0) return TDecimalNumber();
    char buffer[48];
    const bool negative = value < 0;
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, negative ? -value : value,
                                      std::chars_format::scientific);
    (void)error;
    return DecimalOfScientific({buffer, static_cast<std::size_t>(end - buffer)}, negative);
}

char* PutTwo(char* out, int value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

std::size_t WriteDateText(const DateTimeParts& date, char* out) {
    char* end = out;
    end = PutTwo(end, date.year / 100);
    // The year is written as two pairs, so years 0 to 9999 take four digits. Milliseconds are not
    // written.
    end = PutTwo(end, date.year % 100);
    *end++ = '-';
    end = PutTwo(end, date.month);
    *end++ = '-';
    end = PutTwo(end, date.day);
    *end++ = 'T';
    end = PutTwo(end, date.hour);
    *end++ = ':';
    end = PutTwo(end, date.minute);
    *end++ = ':';
    end = PutTwo(end, date.second);
    return static_cast<std::size_t>(end - out);
}

}  // namespace

bool IsScientificNumber(const TDecimalNumber& number) {
    if (number.Count == 0 || number.Infinite) return false;
    // Exponent - 1 is the power of the first digit. 0.15 times ten to 46 has power 45 and goes
    // scientific, while any value from ten to -40 up to just below ten to 40 stays plain.
    const int power = number.Exponent - 1;
    return power > kLargestPlainPower || power < kSmallestPlainPower;
}

std::size_t WriteNumberText(const TDecimalNumber& number, char* out) {
    if (!IsScientificNumber(number)) return number.WritePlainText(out);
    char* end = out;
    if (number.Negative) *end++ = '-';
    const std::string_view digits = number.DigitText();
    *end++ = digits[0];
    *end++ = '.';
    // A single digit still gets a fraction digit, so 1e50 is written "1.0E+50", while 1.5e45 gives
    // "1.5E+45".
    if (digits.size() > 1) {
        std::memcpy(end, digits.data() + 1, digits.size() - 1);
        end += digits.size() - 1;
    } else {
        *end++ = '0';
    }
    const int power = number.Exponent - 1;
    end += std::snprintf(end, 8, "E%c%02d", power < 0 ? '-' : '+', power < 0 ? -power : power);
    return static_cast<std::size_t>(end - out);
}

TDecimalNumber ShortestDecimal(double value) { return ShortestOf(value); }

TDecimalNumber ShortestDecimal(float value) { return ShortestOf(value); }

std::size_t WriteTypedValueText(const TTypedValue& value, char* out) {
    switch (value.Kind) {
        case TTypedValue::TKind::Number:
            return WriteNumberText(value.Number, out);
        case TTypedValue::TKind::Double:
            return WriteNumberText(ShortestDecimal(value.Double), out);
        case TTypedValue::TKind::DateTime:
            return WriteDateText(value.Date, out);
    }
    // Reached only for a kind outside the switch, giving an empty text.
    return 0;
}

std::string TypedValueText(const TTypedValue& value) {
    char text[TTypedValue::kMaxText];
    return std::string(text, WriteTypedValueText(value, text));
}

}  // namespace quarlen
