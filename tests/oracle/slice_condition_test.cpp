// The conditions that tell slices apart: the bounds a numeric key is cut
// at, and the condition each bucket reads, by range and by hash.
#include "oracle/slice_condition.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quarlen {
namespace {

using Bounds = std::vector<std::string>;

TEST(SliceCondition, AKeyRangeIsCutIntoRisingBounds) {
    struct Case {
        const char* min;
        const char* max;
        long long parts;
        Bounds bounds;
    };
    const Case cases[] = {
        {"1", "2000", 4, {"500", "1000", "1500"}},
        {"-10", "10", 4, {"-5", "0", "5"}},
        {"5", "5", 3, {"5", "5"}},
        {"1", "3", 4, {"1", "2", "2"}},
        // The whole 64-bit range: no product overflows.
        {"-9223372036854775808", "9223372036854775807", 2, {"-1"}},
        {".5", "2.5", 2, {"1.5"}},
        {"-.25", "1E+3", 2, {"499.875"}},
        {"1", "2000", 1, {}},
        {"A", "Z", 2, {}},
        {"10", "1", 2, {}},
        {"", "1", 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutKeyRange(c.min, c.max, c.parts), c.bounds)
            << c.min << ".." << c.max << " in " << c.parts;
}

// The first range takes the NULL keys and every key below the second, the
// last every key from its bound up; a partition's slices read the buckets
// of the partition alone.
TEST(SliceCondition, EveryBucketReadsOneRange) {
    const Bounds bounds{"500", "1000", "1500"};
    struct Case {
        TSlice slice;
        const char* condition;
    };
    const Case cases[] = {
        {{0, 1, 0, 1}, ""},
        {{0, 1, 0, 4}, " where (ID < 500 or ID is null)"},
        {{0, 1, 1, 4}, " where ID >= 500 and ID < 1000"},
        {{0, 1, 2, 4}, " where ID >= 1000 and ID < 1500"},
        {{0, 1, 3, 4}, " where ID >= 1500"},
        {{1, 2, 0, 2}, " where ID >= 500 and ID < 1000"},
        {{1, 2, 1, 2}, " where ID >= 1500"},
        {{0, 4, 0, 1}, " where (ID < 500 or ID is null)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangeSliceCondition("ID", bounds, c.slice), c.condition) << c.slice.Text();
    EXPECT_THROW(RangeSliceCondition("ID", {"500"}, TSlice{0, 1, 0, 4}), std::logic_error);
}

TEST(SliceCondition, AHashPutsTheNullsOfAnExpressionInBucketZero) {
    struct Case {
        const char* expression;
        bool nullable;
        TSlice slice;
        const char* condition;
    };
    const Case cases[] = {
        {"ROWID", false, {0, 1, 0, 1}, ""},
        {"ROWID", false, {0, 1, 0, 4}, " where ORA_HASH(ROWID, 3) = 0"},
        {"ID", true, {0, 1, 0, 4}, " where (ORA_HASH(ID, 3) = 0 or ID is null)"},
        {"ID", true, {0, 1, 2, 4}, " where ORA_HASH(ID, 3) = 2"},
        {"ID", true, {1, 2, 1, 2}, " where ORA_HASH(ID, 3) = 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashSliceCondition(c.expression, c.slice, c.nullable), c.condition)
            << c.expression << " " << c.slice.Text();
}

}  // namespace
}  // namespace quarlen
