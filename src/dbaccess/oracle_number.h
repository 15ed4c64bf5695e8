// Our reading of Oracle's NUMBER bytes, as a VARNUM define hands them over
// (one length byte, then up to 21 bytes), into an exact decimal number: no
// text and no rounding on the way.
//
// The first byte holds the sign (high bit set: positive) and a base-100
// exponent offset by 65 (its bits inverted for a negative number); each
// further byte is one base-100 digit, plus 1 for a positive number, 101
// minus the digit for a negative one, which also ends with a byte 102 when
// it has fewer than 20 digits. Zero is the single byte 0x80; 0xFF 0x65 is
// positive infinity and the single byte 0x00 negative infinity.
#pragma once

#include <cstddef>

#include "base/decimal_number.h"

namespace quarlen {

// The bytes of one VARNUM value: its length byte and 21 bytes at most.
inline constexpr std::size_t kVarnumBytes = 22;

// False for bytes that are no NUMBER (a digit byte out of range, no digit).
bool DecodeOracleNumber(const unsigned char* bytes, std::size_t length, TDecimalNumber& out);
// The same for a VARNUM value, whose first byte is the length of the rest.
bool DecodeVarnum(const unsigned char* varnum, TDecimalNumber& out);

}  // namespace quarlen
