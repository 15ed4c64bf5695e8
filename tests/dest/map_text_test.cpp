// The text forms of field maps and collection maps: writing, reading back,
// and the conversion errors of broken texts.
#include "dest/map_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarlen {
namespace {

std::string FailureOf(const std::string& text,
                      std::vector<TFieldMapEntry> (*parse)(const std::string&)) {
    try {
        parse(text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

TEST(FieldMapText, TableWithAnExcludedColumnRoundTrips) {
    const std::vector<TFieldMapEntry> entries = {{true, "ID", "ID", "", false},
                                                 {true, "NAME", "NAME", "", false},
                                                 {false, "NOTE", "", "", false}};
    const std::string text = "-1;ID;ID;;0|-1;NAME;NAME;;0|0;NOTE;;;0";
    EXPECT_EQ(FormatFieldMap(entries), text);
    EXPECT_EQ(ParseFieldMap(text), entries);
}

TEST(FieldMapText, DateFormatsFlagsAndBlanksRoundTrip) {
    const std::vector<TFieldMapEntry> entries = {{true, "HIRED ON", "hired on", "yyyy-mm-dd", true},
                                                 {true, "a/b", "a.b", "", false}};
    EXPECT_EQ(ParseFieldMap(FormatFieldMap(entries)), entries);
}

TEST(FieldMapText, MissingDateFormatAndFlagReadAsEmptyAndFalse) {
    EXPECT_EQ(ParseFieldMap("-1;A;X"), (std::vector<TFieldMapEntry>{{true, "A", "X", "", false}}));
    EXPECT_EQ(ParseFieldMap("-1;A;X;fmt"),
              (std::vector<TFieldMapEntry>{{true, "A", "X", "fmt", false}}));
}

TEST(FieldMapText, EmptyTextHasNoEntriesAndTheWholeTextIsTrimmed) {
    EXPECT_TRUE(ParseFieldMap("").empty());
    EXPECT_TRUE(ParseFieldMap("   ").empty());
    EXPECT_EQ(ParseFieldMap("  -1;A;A;;0  ").size(), 1u);
}

struct BoolCase {
    const char* text;
    bool value;
};

TEST(FieldMapText, IncludePartTakesThePlatformsBooleanTexts) {
    const BoolCase cases[] = {{"-1", true},     {"1", true},    {"7", true},  {"true", true},
                              {"TRUE", true},   {" 0 ", false}, {"0", false}, {"false", false},
                              {"False", false}, {"+0", false}};
    for (const BoolCase& c : cases)
        EXPECT_EQ(ParseFieldMap(std::string(c.text) + ";A;A;;0").at(0).Included, c.value) << c.text;
}

TEST(FieldMapText, BrokenTextsFailWithTheConversionError) {
    EXPECT_EQ(FailureOf("yes;A;A;;0", ParseFieldMap), "'yes' is not a valid boolean value");
    EXPECT_EQ(FailureOf("-1;A;A;;maybe", ParseFieldMap), "'maybe' is not a valid boolean value");
    // A trailing "|" leaves an empty entry, whose include part is no boolean.
    EXPECT_EQ(FailureOf("-1;A;A;;0|", ParseFieldMap), "'' is not a valid boolean value");
    EXPECT_EQ(FailureOf("-1;A;A;;0|-1;B", ParseFieldMap),
              "Field map entry #2 \"-1;B\" has fewer than 3 parts");
}

TEST(CollectionMapText, OnlyIncludedEntriesAreRead) {
    EXPECT_EQ(ParseCollectionMap("-1;EMP;EMP|0;DEPT;DEPT|true;BONUS;To Be Created"),
              (std::vector<TItemMapItem>{{true, "EMP", "EMP"}, {true, "BONUS", kToBeCreated}}));
    EXPECT_TRUE(ParseCollectionMap("").empty());
}

TEST(CollectionMapText, WritesEveryItemWithItsFlag) {
    EXPECT_EQ(FormatCollectionMap({{true, "EMP", "emp"}, {false, "DEPT", "dept"}}),
              "-1;EMP;emp|0;DEPT;dept");
}

TEST(CollectionMapText, BrokenEntriesFail) {
    auto failure = [](const std::string& text) {
        try {
            ParseCollectionMap(text);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(failure("x;EMP;EMP"), "'x' is not a valid boolean value");
    EXPECT_EQ(failure("0;A;A|-1;EMP"), "Collection map entry #2 \"-1;EMP\" has fewer than 3 parts");
}

}  // namespace
}  // namespace quarlen
