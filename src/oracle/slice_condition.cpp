/*
 * Builds the where-clauses that split one table read into slices, either by ORA_HASH of a key
 * expression into a fixed number of buckets, or by cutting a numeric key's min..max range into
 * bounds that RangeSliceCondition turns into half-open ranges. CutKeyRange must be given as many
 * parts as the slice has buckets, or RangeSliceCondition throws.
 */
#include "oracle/slice_condition.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace quarlen {

namespace {

std::optional<long long> WholeNumber(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no '+', blanks or decimal point and the whole text must be used, so "12.0"
    // or " 12" go on to the decimal path.
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

std::optional<long double> AnyNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    long double value = std::strtold(text.c_str(), &end);
    // Infinite or NaN ends give no usable bounds, so such a key is treated as not numeric.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Integer bounds: min + floor((max - min) * k / parts), in 128 bits so that
// no product overflows.
std::vector<std::string> WholeBounds(long long min, long long max, long long parts) {
    std::vector<std::string> bounds;
    const __int128 span = static_cast<__int128>(max) - min;
    for (long long k = 1; k < parts; ++k)
        bounds.push_back(std::to_string(static_cast<long long>(min + span * k / parts)));
    return bounds;
}

// Bounds of a decimal key: rounding keeps them in rising order, and the
// open ends of the first and last range make their exact place harmless.
std::vector<std::string> DecimalBounds(long double min, long double max, long long parts) {
    std::vector<std::string> bounds;
    for (long long k = 1; k < parts; ++k) {
        long double bound = min + (max - min) * static_cast<long double>(k) / parts;
        char text[64];
        // 21 significant digits, with trailing zeros dropped by %g: 0..1 in 4 parts gives 0.25,
        // 0.5, 0.75.
        std::snprintf(text, sizeof text, "%.21Lg", bound);
        bounds.emplace_back(text);
    }
    return bounds;
}

}  // namespace

std::string HashSliceCondition(const std::string& expression, const TSlice& slice,
                               bool nullable) {
    if (slice.Whole()) return "";
    std::string condition = "ORA_HASH(" + expression + ", " + std::to_string(slice.Buckets() - 1) +
                            ") = " + std::to_string(slice.Bucket());
    // A null key's hash matches no bucket, so bucket 0 also takes the nulls; otherwise they would
    // fall in no slice.
    if (nullable && slice.Bucket() == 0)
        return " where (" + condition + " or " + expression + " is null)";
    return " where " + condition;
}

std::vector<std::string> CutKeyRange(const std::string& min, const std::string& max,
                                     long long parts) {
    if (parts < 2) return {};
    std::optional<long long> wholeMin = WholeNumber(min), wholeMax = WholeNumber(max);
    if (wholeMin && wholeMax && *wholeMin <= *wholeMax)
        return WholeBounds(*wholeMin, *wholeMax, parts);
    std::optional<long double> low = AnyNumber(min), high = AnyNumber(max);
    if (!low || !high || *low > *high) return {};
    return DecimalBounds(*low, *high, parts);
}

std::string RangeSliceCondition(const std::string& expression,
                                const std::vector<std::string>& bounds, const TSlice& slice) {
    if (slice.Whole()) return "";
    const long long bucket = slice.Bucket();
    const auto last = static_cast<long long>(bounds.size());
    if (last != slice.Buckets() - 1)
        throw std::logic_error("RangeSliceCondition: " + std::to_string(last) +
                               " bounds do not cut " + std::to_string(slice.Buckets()) +
                               " ranges");
    // With bounds 2, 5, 7 over 4 buckets: bucket 0 reads below 2 plus nulls, 1 reads [2, 5), 2
    // reads [5, 7) and 3 reads 7 and up, so every value falls in exactly one slice.
    if (bucket == 0)
        return " where (" + expression + " < " + bounds.front() + " or " + expression +
               " is null)";
    const std::string& low = bounds[static_cast<std::size_t>(bucket - 1)];
    if (bucket == last) return " where " + expression + " >= " + low;
    return " where " + expression + " >= " + low + " and " + expression + " < " +
           bounds[static_cast<std::size_t>(bucket)];
}

}  // namespace quarlen
