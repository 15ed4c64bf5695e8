// The type report's lines: a heading, one line per field, and a warning for
// each field that arrived as more than one type other than null.
#include "convert/type_report.h"

#include <gtest/gtest.h>

namespace quarlen {
namespace {

using Lines = std::vector<std::string>;

TEST(TypeReport, OneLinePerFieldAndAWarningPerFieldOfMixedTypes) {
    struct Case {
        std::vector<TFieldTypeCounts> fields;
        Lines lines;
    };
    const Case cases[] = {
        {{}, {}},
        {{{"ID", {{"long", 3}}}, {"NAME", {{"string", 2}, {"null", 1}}}},
         {"Field types of EMP:", "  ID: long 3", "  NAME: string 2, null 1"}},
        {{{"CODE", {{"long", 2}, {"string", 1}, {"null", 1}}}, {"E", {{"null", 4}}}},
         {"Field types of EMP:", "  CODE: long 2, string 1, null 1", "  E: null 4",
          "Warning: field CODE of EMP arrived as more than one type: long 2, string 1, null 1"}},
        {{{"A", {{"double", 1}, {"long", 1}}}, {"B", {{"date", 1}, {"string", 1}}}},
         {"Field types of EMP:", "  A: double 1, long 1", "  B: date 1, string 1",
          "Warning: field A of EMP arrived as more than one type: double 1, long 1",
          "Warning: field B of EMP arrived as more than one type: date 1, string 1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TypeReportLines("EMP", c.fields), c.lines);
}

// The slices of an item each count what they wrote; added up, a type's
// counts sum, a type or field only one slice met is kept, and the types
// are ordered by their sums.
TEST(TypeReport, TheCountsOfSlicesAddUp) {
    using Fields = std::vector<TFieldTypeCounts>;
    struct Case {
        Fields total, more, sum;
    };
    const Case cases[] = {
        {{}, {{"ID", {{"long", 2}}}}, {{"ID", {{"long", 2}}}}},
        {{{"ID", {{"long", 2}}}}, {}, {{"ID", {{"long", 2}}}}},
        {{{"ID", {{"long", 2}}}, {"N", {{"string", 1}, {"null", 1}}}},
         {{"ID", {{"long", 3}}}, {"N", {{"null", 2}, {"string", 1}}}},
         {{"ID", {{"long", 5}}}, {"N", {{"null", 3}, {"string", 2}}}}},
        {{{"CODE", {{"long", 3}, {"string", 1}}}},
         {{"CODE", {{"string", 4}}}, {"EXTRA", {{"object", 1}}}},
         {{"CODE", {{"string", 5}, {"long", 3}}}, {"EXTRA", {{"object", 1}}}}},
    };
    for (const Case& c : cases) {
        Fields total = c.total;
        AddFieldTypes(total, c.more);
        ASSERT_EQ(total.size(), c.sum.size());
        for (std::size_t i = 0; i < total.size(); ++i) {
            EXPECT_EQ(total[i].Field, c.sum[i].Field);
            EXPECT_EQ(total[i].Types, c.sum[i].Types) << total[i].Field;
        }
    }
}

}  // namespace
}  // namespace quarlen
