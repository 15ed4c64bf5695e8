/*
 * Compares row keys the way the cursors are sorted: number columns by the value in their text, all
 * other columns by bytes, and nulls after every value. SplitNumber reduces a number text to its
 * sign, significant digits and the power of ten of its first digit. CompareNumberTexts compares
 * those parts as text, without converting to a binary number, so long values keep their precision.
 * KeyOrderOf picks each column's order for CompareKeys.
 */
#include "oracle/embed_key.h"

#include <algorithm>
#include <stdexcept>

namespace quarlen {

namespace {

// A number as sign, significant digits (no leading or trailing zeros) and
// the power of ten of its first digit, so that two numbers compare by
// exponent first and digits second.
struct TNumberParts {
    bool Negative = false;
    std::string Digits;
    long Exponent = 0;
};

[[noreturn]] void NotANumber(std::string_view text) {
    throw std::runtime_error("The key value \"" + std::string(text) + "\" is not a number");
}

TNumberParts SplitNumber(std::string_view text) {
    TNumberParts parts;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        parts.Negative = text[pos++] == '-';
    long pointAt = -1, digitsSeen = 0, leadingZeros = 0;
    bool anyDigit = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '.') {
            if (pointAt >= 0) NotANumber(text);
            // pointAt counts the digits before the point, leading zeros included.
            pointAt = digitsSeen;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Zeros before the first nonzero digit are counted but not kept, including those after
            // the point. For "0.05", leadingZeros ends at 2, pointAt at 1 and Digits at "5", so
            // Exponent is 1-2-1 = -2.
            if (parts.Digits.empty() && c == '0') {
                ++leadingZeros;
            } else {
                parts.Digits += c;
            }
            ++digitsSeen;
        } else if (c == 'E' || c == 'e') {
            break;
        } else {
            NotANumber(text);
        }
    }
    // "", "-", "." and a text starting with "E" all fail here.
    if (!anyDigit) NotANumber(text);
    long exponent = 0;
    if (pos < text.size()) {
        std::string rest(text.substr(pos + 1));
        try {
            std::size_t used = 0;
            // The whole text after "E" must be an integer. "1E" or an exponent out of range makes
            // stol throw a logic_error, and the runtime_error from NotANumber inside the try is
            // not caught by that handler. For "1E+40" the exponent is 40 and the result is 0+40.
            exponent = std::stol(rest, &used);
            if (used != rest.size()) NotANumber(text);
        } catch (const std::logic_error&) {
            NotANumber(text);
        }
    }
    if (pointAt < 0) pointAt = digitsSeen;
    while (!parts.Digits.empty() && parts.Digits.back() == '0') parts.Digits.pop_back();
    // The first significant digit stands at place pointAt - leadingZeros - 1.
    parts.Exponent = pointAt - leadingZeros - 1 + exponent;
    // Zero has no digits, so "-0" and "0" become the same value and its exponent means nothing.
    if (parts.Digits.empty()) parts.Negative = false;
    return parts;
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

TKeyOrder KeyOrderOf(const TDBField& field) {
    switch (field.DataType) {
        case TDBFieldType::Integer:
        case TDBFieldType::LargeInt:
        case TDBFieldType::Float:
            // Only these three access-layer types compare by value; every other type, dates
            // included, compares by bytes.
            return TKeyOrder::Number;
        default:
            return TKeyOrder::Bytes;
    }
}

int CompareNumberTexts(std::string_view a, std::string_view b) {
    TNumberParts x = SplitNumber(a), y = SplitNumber(b);
    bool xZero = x.Digits.empty(), yZero = y.Digits.empty();
    // Zero is decided by sign alone, since its exponent carries no meaning: "0" against "-.25"
    // gives 0 - (-1), so 1.
    if (xZero || yZero) {
        int xs = xZero ? 0 : (x.Negative ? -1 : 1);
        int ys = yZero ? 0 : (y.Negative ? -1 : 1);
        return Sign(xs - ys);
    }
    if (x.Negative != y.Negative) return x.Negative ? -1 : 1;
    // With no leading or trailing zeros, equal exponents leave the digit strings comparable as
    // text. "125" against "13" (1.25 against 1.3) gives -1. For negatives the result is flipped.
    int magnitude = x.Exponent != y.Exponent ? (x.Exponent < y.Exponent ? -1 : 1)
                                             : Sign(x.Digits.compare(y.Digits));
    return x.Negative ? -magnitude : magnitude;
}

bool TRowKey::AnyNull() const {
    // Nulls holds 1 for a null column, as TRowKey::Add stores it.
    return std::find(Nulls.begin(), Nulls.end(), 1) != Nulls.end();
}

int CompareKeys(const TRowKey& a, const TRowKey& b, const std::vector<TKeyOrder>& orders) {
    // Only the columns both keys and orders cover are compared, so a shorter key equals any longer
    // one that starts with the same values.
    std::size_t count = std::min({a.Values.size(), b.Values.size(), orders.size()});
    for (std::size_t i = 0; i < count; ++i) {
        if (a.Nulls[i] || b.Nulls[i]) {
            if (a.Nulls[i] && b.Nulls[i]) continue;
            // A null sorts above every value and equal to another null, matching "nulls last".
            return a.Nulls[i] ? 1 : -1;
        }
        const std::string& x = a.Values[i];
        const std::string& y = b.Values[i];
        // std::string::compare orders by unsigned byte values, as memcmp does.
        int result = orders[i] == TKeyOrder::Number ? CompareNumberTexts(x, y) : Sign(x.compare(y));
        if (result != 0) return result;
    }
    return 0;
}

std::string KeyText(const TRowKey& key) {
    std::string text;
    for (std::size_t i = 0; i < key.Values.size(); ++i)
        text += (i ? ", " : "") + (key.Nulls[i] ? std::string("null") : key.Values[i]);
    return "(" + text + ")";
}

}  // namespace quarlen
