/*
 * Checks how a convert kind such as "TableSetToMongoCollection" splits into source and destination
 * types, and how the split decides the 1-1, N-1 or N-N shape. It also covers the Set helpers, the
 * description text and the comparison. The kind is read back from a session file, where the marker
 * section chosen decides the result. The row-window and misc options share one ini section and are
 * saved, reloaded with a different section case and compared.
 */
#include "session/convert_type_options.h"

#include <gtest/gtest.h>

#include "session/misc_options.h"
#include "session/rows_select_options.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

// One parameter row: the kind given to FromKind, the expected halves around the first "To", and
// the expected shape label.
struct KindCase {
    const char* kind;
    const char* source;
    const char* dest;
    const char* shape;  // "1-1", "N-1", "N-N" or "none"
};

class ConvertTypeKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ConvertTypeKindTest, SplitsAtTheFirstToAndTellsTheShape) {
    const KindCase& c = GetParam();
    TConvertTypeOptions t = TConvertTypeOptions::FromKind(c.kind);
    EXPECT_EQ(c.source, t.SourceType);
    EXPECT_EQ(c.dest, t.DestType);
    EXPECT_EQ("", t.SourceStoreType);
    // The predicates are tried in order, so a kind for which all three are false, such as
    // "TableToMongoCollectionSet", is labelled "none".
    std::string shape = t.Is1To1() ? "1-1" : t.IsNTo1() ? "N-1" : t.IsNToN() ? "N-N" : "none";
    EXPECT_EQ(c.shape, shape);
    // At most one predicate may hold, so the ordered test above cannot hide a second match.
    EXPECT_LE(int(t.Is1To1()) + int(t.IsNTo1()) + int(t.IsNToN()), 1);
}

// "TotalToTopic" splits at index 0, giving an empty source and "talToTopic", and it still counts
// as 1-1. An empty kind also yields empty halves and 1-1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConvertTypeKindTest,
    ::testing::Values(KindCase{"TableToMongoCollection", "Table", "MongoCollection", "1-1"},
                      KindCase{"QueryToMongoCollection", "Query", "MongoCollection", "1-1"},
                      KindCase{"TableSetToMongoCollectionSet", "TableSet", "MongoCollectionSet",
                               "N-N"},
                      KindCase{"TableSetToMongoCollection", "TableSet", "MongoCollection", "N-1"},
                      KindCase{"TableToMongoCollectionSet", "Table", "MongoCollectionSet", "none"},
                      // Only the first "To" splits.
                      KindCase{"TotalToTopic", "", "talToTopic", "1-1"},
                      KindCase{"", "", "", "1-1"}));

// BaseType strips a trailing "Set" and leaves other names alone. ItemNoun matches with case, so
// lowercase "tableset" falls back to "files". The description lists all four texts in a fixed
// order.
TEST(ConvertTypeOptionsTest, BaseTypeItemNounAndDescription) {
    EXPECT_EQ("Table", TConvertTypeOptions::BaseType("TableSet"));
    EXPECT_EQ("MongoCollection", TConvertTypeOptions::BaseType("MongoCollectionSet"));
    EXPECT_EQ("Table", TConvertTypeOptions::BaseType("Table"));
    EXPECT_EQ("tables", TConvertTypeOptions::ItemNoun("TableSet"));
    EXPECT_EQ("collections", TConvertTypeOptions::ItemNoun("MongoCollectionSet"));
    EXPECT_EQ("files", TConvertTypeOptions::ItemNoun("Table"));
    EXPECT_EQ("files", TConvertTypeOptions::ItemNoun("tableset"));
    TConvertTypeOptions t = TConvertTypeOptions::FromKind("QueryToMongoCollection");
    t.SourceStoreType = "X";
    EXPECT_EQ(
        "ConvertType: QueryToMongoCollection, SourceType: Query, DestType: MongoCollection, "
        "SourceStoreType: X",
        t.GetDescription());
}

// SourceStoreType is compared too, and DestType differing only in case already breaks equality. An
// object of another options class never matches.
TEST(ConvertTypeOptionsTest, SameAsComparesAllFourTextsWithCase) {
    TConvertTypeOptions a = TConvertTypeOptions::FromKind("TableToMongoCollection");
    TConvertTypeOptions b = a;
    EXPECT_TRUE(a.SameAs(b));
    b.SourceStoreType = "x";
    EXPECT_FALSE(a.SameAs(b));
    b = a;
    b.DestType = "mongocollection";
    EXPECT_FALSE(a.SameAs(b));
    TConvertMiscOptions other;
    EXPECT_FALSE(a.SameAs(other));
}

// The section is picked by its marker, not by its place in the file. A [Load] section wins over an
// earlier [Export]. An empty [Import] beats a complete [Convert] and yields no kind. Section and
// key names match without case. A kind needs both SourceType and DestType, but ConvertType may be
// absent and then reads as "".
TEST(ConvertTypeOptionsTest, TheKindOfAFileComesFromItsFirstMarker) {
    test::ScratchDir scratch;
    struct Row {
        const char* content;
        const char* kind;  // "" for no kind
    };
    const Row rows[] = {
        {"[Convert]\r\nConvertType=K\r\nSourceType=Table\r\nDestType=MongoCollection\r\n", "K"},
        {"[CONVERT]\r\nsourcetype=Table\r\nDESTTYPE=MongoCollection\r\n",
         ""},  // no ConvertType: still a kind
        {"[Convert]\r\nConvertType=K\r\nDestType=MongoCollection\r\n", "<none>"},
        {"[Convert]\r\nConvertType=K\r\nSourceType=Table\r\n", "<none>"},
        {"[Export]\r\nConvertType=E\r\nSourceType=S\r\nDestType=D\r\n[Load]\r\nConvertType="
         "L\r\nSourceType=S\r\n"
         "DestType=D\r\n",
         "L"},
        // The first marker found decides, even when its section lacks the types.
        {"[Convert]\r\nConvertType=C\r\nSourceType=S\r\nDestType=D\r\n[Import]\r\n", "<none>"},
        {"", "<none>"},
    };
    for (const Row& row : rows) {
        // The same path is overwritten on each row, so no earlier row's content can leak into the
        // next.
        auto file = scratch / "kind.uld";
        test::WriteFileBytes(file, row.content);
        auto t = TConvertTypeOptions::LoadFromSessionFile(file);
        EXPECT_EQ(row.kind, t ? t->ConvertType : std::string("<none>")) << row.content;
    }
    // A file that does not exist gives no result rather than an error.
    EXPECT_FALSE(TConvertTypeOptions::LoadFromSessionFile(scratch / "missing.uld"));
}

// The whole value must equal "part" ignoring case. There is no trimming and no prefix match, so "
// part" and "parts" fail.
TEST(RunOptionsTest, PartInAnyCaseSelectsARowWindow) {
    TConvertRowsSelectOptions rows;
    for (const char* type : {"part", "PART", "Part"}) {
        rows.LoadRowsType = type;
        EXPECT_TRUE(rows.IsPart()) << type;
    }
    for (const char* type : {"", "all", "parts", " part"}) {
        rows.LoadRowsType = type;
        EXPECT_FALSE(rows.IsPart()) << type;
    }
}

// Both option sets write into one section, keys appended in call order, with CRLF line endings. A
// value holding spaces is written unquoted.
TEST(RunOptionsTest, SaveLoadAndCompare) {
    test::ScratchDir scratch;
    TIniFile ini(scratch / "s.uld");
    TConvertRowsSelectOptions rows;
    rows.LoadRowsType = "Part";
    rows.LoadRows = 100;
    rows.SkipRows = 7;
    TConvertMiscOptions misc;
    misc.ErrorsToAllow = 9;
    misc.LogFile = "/tmp/run log.txt";
    rows.SaveToIni(ini, "Convert");
    misc.SaveToIni(ini, "Convert");
    EXPECT_EQ(
        "[Convert]\r\nLoadRowsType=Part\r\nLoadRows=100\r\nSkipRows=7\r\nErrorsToAllow=9\r\n"
        "LogFile=/tmp/run log.txt\r\n",
        test::ReadFileBytes(ini.FileName()));
    TConvertRowsSelectOptions rows2;
    TConvertMiscOptions misc2;
    // Loading with "convert" finds the "[Convert]" section, so section lookup ignores case.
    rows2.LoadFromIni(ini, "convert");
    misc2.LoadFromIni(ini, "convert");
    EXPECT_TRUE(rows2.SameAs(rows));
    EXPECT_TRUE(misc2.SameAs(misc));
    // Changing any single field on either side makes SameAs false.
    rows2.SkipRows = 8;
    misc2.LogFile = "other";
    EXPECT_FALSE(rows2.SameAs(rows));
    EXPECT_FALSE(misc2.SameAs(misc));
}

}  // namespace
}  // namespace quarlen
