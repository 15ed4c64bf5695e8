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

}  // namespace
}  // namespace quarlen
