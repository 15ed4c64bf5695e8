// An exact decimal number as the database holds it: a sign, up to 40
// significant digits and a power of ten, with no text in between. The
// database reader fills it from the database's own number bytes and the
// writer turns it into a 64-bit integer, a double or a decimal.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quarlen {

struct TDecimalNumber {
    static constexpr std::size_t kMaxDigits = 40;

    bool Negative = false;
    bool Infinite = false;
    // The significant digits ('0'..'9'), without leading or trailing zeros;
    // none for zero.
    std::array<char, kMaxDigits> Digits{};
    std::size_t Count = 0;
    // The value is 0.<digits> times ten to this power.
    int Exponent = 0;

    std::string_view DigitText() const { return {Digits.data(), Count}; }
    bool IsZero() const { return Count == 0 && !Infinite; }
    // No digit after the decimal point.
    bool IsWhole() const { return Exponent >= static_cast<int>(Count); }
    // The longest plain text: a sign, a point, 130 zeros and 40 digits.
    static constexpr std::size_t kMaxPlainText = 176;
    // The plain text the database writes for the number: "123.45", ".5",
    // "-12", "0", "~" and "-~" for the infinities.
    std::string PlainText() const;
    // The same into a buffer of kMaxPlainText bytes; answers its length.
    std::size_t WritePlainText(char* out) const;
};

}  // namespace quarlen
