// The texts written from typed values: numbers as the database writes them
// (plain, or scientific past 40 digits), doubles by their shortest digits,
// dates in the session's date form.
#include "base/typed_value.h"

#include <gtest/gtest.h>

#include <string>

namespace quarlen {
namespace {

// Builds the number 0.digits × 10^exponent from a digit string; for example, "12505" with exponent
// 4 is 1250.5 and "8" with exponent 3 is 800.
TDecimalNumber Number(bool negative, const std::string& digits, int exponent) {
    TDecimalNumber number;
    number.Negative = negative;
    // Digits are stored as characters, with Count as their length, so the digit string must fit in
    // Digits.
    for (char c : digits) number.Digits[number.Count++] = c;
    number.Exponent = exponent;
    return number;
}

struct NumberTextCase {
    TDecimalNumber number;
    std::string text;
};

TEST(TypedValue, NumbersAreWrittenAsTheDatabaseWritesThem) {
    // A default TDecimalNumber is zero. Up to 40 integer digits print plainly; 10^40 switches to a
    // mantissa with a fraction digit and a signed exponent. Fractions have no leading zero and
    // stay plain down to 40 places, while 2.5E-45 is written in scientific form.
    const NumberTextCase cases[] = {
        {TDecimalNumber(), "0"},
        {Number(false, "8", 3), "800"},
        {Number(true, "25", 0), "-.25"},
        {Number(false, "12505", 4), "1250.5"},
        {Number(false, "1", 40), "1" + std::string(39, '0')},
        {Number(false, "1", 41), "1.0E+40"},
        {Number(true, "123", 51), "-1.23E+50"},
        {Number(false, "1", -39), "." + std::string(39, '0') + "1"},
        {Number(false, "25", -44), "2.5E-45"},
        {Number(false, "5", -323), "5.0E-324"},
    };
    for (const NumberTextCase& c : cases) {
        TTypedValue value;
        value.Number = c.number;
        EXPECT_EQ(TypedValueText(value), c.text);
    }
}

TEST(TypedValue, DoublesAreWrittenByTheirShortestDigits) {
    // Negative zero prints "0", and 1/3 prints 16 threes, the shortest digits that still identify
    // that double.
    const std::pair<double, std::string> cases[] = {
        {0.0, "0"},      {-0.0, "0"},          {0.1, ".1"},         {-2.0, "-2"},
        {1e300, "1.0E+300"}, {1.0 / 3, ".3333333333333333"}, {123456.789, "123456.789"},
        {5e-324, "5.0E-324"}};
    for (const auto& [number, text] : cases) {
        TTypedValue value;
        value.Kind = TTypedValue::TKind::Double;
        value.Double = number;
        EXPECT_EQ(TypedValueText(value), text) << number;
    }
    // The float overload finds the shortest digits of the float itself, so 0.1f gives the single
    // digit "1". 3.4e38f has exponent 39 in the 0.digits form.
    EXPECT_EQ(ShortestDecimal(0.1f).DigitText(), "1");
    EXPECT_EQ(ShortestDecimal(3.4e38f).Exponent, 39);
}

TEST(TypedValue, DatesAreWrittenInTheSessionsDateForm) {
    TTypedValue value;
    value.Kind = TTypedValue::TKind::DateTime;
    value.Date = {1, 2, 3, 4, 5, 6, 0};
    // Years are padded to four digits and the date is separated from the time by "T".
    EXPECT_EQ(TypedValueText(value), "0001-02-03T04:05:06");
    value.Date = {9999, 12, 31, 23, 59, 59, 0};
    EXPECT_EQ(TypedValueText(value), "9999-12-31T23:59:59");
}

}  // namespace
}  // namespace quarlen
