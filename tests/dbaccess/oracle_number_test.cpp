// Oracle NUMBER bytes into exact decimal numbers: the byte forms Oracle's
// DUMP shows for known values (zero, signs, fractions, the exponent range,
// 38 and 40 digits, the infinities), VARNUM's length byte, and bytes that
// are no NUMBER.
#include "dbaccess/oracle_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarlen {
namespace {

struct NumberCase {
    std::vector<unsigned char> bytes;
    std::string text;
};

std::vector<unsigned char> Repeat(std::vector<unsigned char> head,
                                  const std::vector<unsigned char>& pattern, int times) {
    for (int i = 0; i < times; ++i) head.insert(head.end(), pattern.begin(), pattern.end());
    return head;
}

TEST(OracleNumber, BytesBecomeTheExactNumber) {
    const NumberCase cases[] = {
        {{0x80}, "0"},
        {{193, 2}, "1"},
        {{193, 6}, "5"},
        {{62, 96, 102}, "-5"},
        {{62, 100, 102}, "-1"},
        {{194, 2}, "100"},
        {{194, 11}, "1000"},
        {{195, 2, 24, 46}, "12345"},
        {{194, 2, 24, 46}, "123.45"},
        {{61, 100, 78, 56, 102}, "-123.45"},
        {{192, 51}, ".5"},
        {{192, 6}, ".05"},
        {{63, 96, 102}, "-.05"},
        {{202, 10, 23, 34, 73, 4, 69, 55, 78, 59, 8}, "9223372036854775807"},
        {{53, 92, 79, 68, 29, 98, 33, 47, 24, 43, 93, 102}, "-9223372036854775808"},
        // The largest and smallest magnitudes: 1E125 and 1E-130.
        {{255, 11}, "1" + std::string(125, '0')},
        {{128, 2}, "." + std::string(129, '0') + "1"},
        {{127, 100, 102}, "-." + std::string(129, '0') + "1"},
        // 38 nines, a legal NUMBER(38).
        {Repeat({211}, {100}, 19), std::string(38, '9')},
        // Twenty digit bytes of a negative number have no closing 102.
        {Repeat({63}, {89, 67, 45, 23, 11}, 4), "-.123456789012345678901234567890123456789"},
        {{255, 101}, "~"},
        {{0x00}, "-~"},
    };
    for (const NumberCase& c : cases) {
        TDecimalNumber number;
        ASSERT_TRUE(DecodeOracleNumber(c.bytes.data(), c.bytes.size(), number)) << c.text;
        EXPECT_EQ(number.PlainText(), c.text);
        EXPECT_EQ(number.Negative, c.text.front() == '-') << c.text;
    }
}

// The digits and the power of ten are those of the value, so that the
// writer can tell whole numbers from fractions without any text.
TEST(OracleNumber, DigitsAndExponentOfTheValue) {
    TDecimalNumber number;
    const unsigned char price[] = {194, 2, 24, 46};  // 123.45
    ASSERT_TRUE(DecodeOracleNumber(price, sizeof price, number));
    EXPECT_EQ(number.DigitText(), "12345");
    EXPECT_EQ(number.Exponent, 3);
    EXPECT_FALSE(number.IsWhole());
    const unsigned char thousand[] = {194, 11};
    ASSERT_TRUE(DecodeOracleNumber(thousand, sizeof thousand, number));
    EXPECT_EQ(number.DigitText(), "1");
    EXPECT_EQ(number.Exponent, 4);
    EXPECT_TRUE(number.IsWhole());
}

TEST(OracleNumber, VarnumStartsWithItsLength) {
    // The bytes after the value are the rest of the 22-byte buffer.
    const unsigned char varnum[kVarnumBytes] = {4, 61, 100, 78, 56, 102, 0xEE, 0xEE};
    TDecimalNumber number;
    ASSERT_TRUE(DecodeVarnum(varnum, number));
    EXPECT_EQ(number.PlainText(), "-123.45");
}

TEST(OracleNumber, BytesThatAreNoNumberAreRefused) {
    const std::vector<std::vector<unsigned char>> cases = {
        {},                            // nothing
        {193},                         // an exponent without digits
        {193, 0},                      // a digit byte below 1
        {193, 102},                    // a positive digit byte above 100
        {193, 1},                      // a leading zero digit
        {62, 102},                     // a negative number without digits
        {62, 1, 102},                  // a negative digit byte below 2
        Repeat({193}, {2}, 21),        // more bytes than a NUMBER has
    };
    for (const auto& bytes : cases) {
        TDecimalNumber number;
        EXPECT_FALSE(DecodeOracleNumber(bytes.data(), bytes.size(), number))
            << bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace quarlen
