// A value a database reader hands over already typed, beside the texts of the
// row loop: an exact number, a binary floating-point number or a date, read
// from the database's own bytes. The writer stores it without reading a text;
// where a text is still needed (the bad-rows file, a message) it is written
// exactly as the reader's text of the same value.
#pragma once

#include <cstddef>
#include <string>

#include "base/decimal_number.h"
#include "platform/date_time.h"

namespace quarlen {

struct TTypedValue {
    enum class TKind {
        Number,   // an exact decimal number (NUMBER, FLOAT)
        Double,   // a binary floating-point number, finite (BINARY_FLOAT, BINARY_DOUBLE)
        DateTime  // a date and time of day from the year 1 on (DATE)
    };
    TKind Kind = TKind::Number;
    TDecimalNumber Number;
    double Double = 0;
    DateTimeParts Date;

    // The longest text: a number's plain text.
    static constexpr std::size_t kMaxText = TDecimalNumber::kMaxPlainText;
};

// Whether the database writes the number in scientific notation
// ("1.0E+50", "1.5E-41"): past 40 digits before or after the point.
bool IsScientificNumber(const TDecimalNumber& number);

// The text the database writes for a number: plain ("800", "1250.5", ".5",
// "-.25") or, past 40 digits, scientific. Into a buffer of kMaxText bytes;
// answers its length.
std::size_t WriteNumberText(const TDecimalNumber& number, char* out);

// The exact number of a double's shortest decimal digits (the digits that
// read back as the same double): 0.1 is 1 times ten to the power 0.
TDecimalNumber ShortestDecimal(double value);
TDecimalNumber ShortestDecimal(float value);

// The reader's text of a typed value: a number as the database writes it, a
// date as "yyyy-mm-ddThh:mi:ss". Into a buffer of kMaxText bytes; answers
// its length.
std::size_t WriteTypedValueText(const TTypedValue& value, char* out);
std::string TypedValueText(const TTypedValue& value);

}  // namespace quarlen
