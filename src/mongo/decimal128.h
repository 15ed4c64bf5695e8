// The 128-bit decimal of BSON (IEEE 754-2008 decimal128, binary integer
// decimal encoding): up to 34 significant digits and a decimal exponent, so
// that a database number wider than a 64-bit integer or a double keeps every
// digit. The text forms are those of MongoDB's "$numberDecimal".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarlen {

struct TDecimal128 {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;

    bool operator==(const TDecimal128&) const = default;
};

// The exact decimal of a number text: an optional sign, digits with an
// optional "." (".5" and "5." included), an optional exponent "E"/"e" with
// an optional sign; also "NaN", "Infinity" and "Inf" (any letter case, the
// last two with an optional sign). Trailing zeros are kept ("12.10" stays
// 1210 with exponent -2). No value when the text is none of these or when
// the number needs more than 34 significant digits or an exponent beyond the
// format's range: the caller keeps such a value in another form rather than
// round it.
std::optional<TDecimal128> ParseDecimal128(std::string_view text);

// The text MongoDB writes for a decimal: plain digits when the exponent is
// not positive and the number is not smaller than 1E-6 in magnitude,
// otherwise scientific ("1.23E+30"); "NaN", "Infinity", "-Infinity".
std::string Decimal128Text(const TDecimal128& value);

}  // namespace quarlen
