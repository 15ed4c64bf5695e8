// The embeds of a session in its file: one "EmbedN" section per embed in
// depth-first order, loaded back into the same tree, sections a file held
// kept in their place, stale ones removed, and broken files refused with
// the section named.
#include "session/embed_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "support/error_text.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::MessageOf;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Builds a spec with owner SHOP, constraint "FK_" plus the table, and a FieldsMap built from the
// first related key. For example, relatedKeys {"EMPNO"} gives "-1;EMPNO;;;0". relatedKeys must not
// be empty, since front() is read.
TEmbedSpec Embed(TEmbedKind kind, const std::string& table, std::vector<std::string> keys,
                 std::vector<std::string> relatedKeys, const std::string& field,
                 std::vector<TEmbedSpec> nested = {}) {
    TEmbedSpec embed;
    embed.Kind = kind;
    embed.Owner = "SHOP";
    embed.Table = table;
    embed.Constraint = "FK_" + table;
    embed.Keys = std::move(keys);
    embed.RelatedKeys = std::move(relatedKeys);
    embed.Field = field;
    embed.FieldsMap = "-1;" + embed.RelatedKeys.front() + ";;;0";
    embed.Nested = std::move(nested);
    return embed;
}

// DEPT with its employees, each with the manager's row and that manager's
// department (three levels); ORDERS with lines and their notes; and a
// query item whose rows take their department.
TEmbedOptions Sample() {
    TEmbedSpec managerDept = Embed(TEmbedKind::Parent, "DEPT", {"DEPTNO"}, {"DEPTNO"}, "dept");
    TEmbedSpec manager =
        Embed(TEmbedKind::Parent, "EMP", {"MGR"}, {"EMPNO"}, "manager", {managerDept});
    TEmbedSpec notes =
        Embed(TEmbedKind::Children, "LINE_NOTES", {"ORDER_ID", "LINE_NO"},
              {"ORDER_ID", "LINE_NO"}, "notes");
    notes.OmitEmpty = true;
    TEmbedSpec queryDept = Embed(TEmbedKind::Parent, "DEPT", {"DEPTNO"}, {"DEPTNO"}, "dept");
    // The query's embed carries no constraint, so its saved section holds "Constraint=" with
    // nothing after it.
    queryDept.Constraint.clear();
    TEmbedOptions options;
    options.SetEmbedsOf("DEPT", {Embed(TEmbedKind::Children, "EMP", {"DEPTNO"}, {"DEPTNO"},
                                       "emp", {manager})});
    options.SetEmbedsOf("ORDERS", {Embed(TEmbedKind::Children, "ORDER_LINES", {"ORDER_ID"},
                                         {"ORDER_ID"}, "lines", {notes})});
    // The empty item name stands for the query. The description shows it as "Embeds of the query".
    options.SetEmbedsOf("", {queryDept});
    return options;
}

// Renders one expected section with keys in saved order. Key lists are joined with "|" and
// OmitEmpty is written as 1 or 0.
std::string Section(int number, const std::string& item, int under, const std::string& kind,
                    const std::string& table, const std::string& constraint,
                    const std::string& keys, const std::string& relatedKeys,
                    const std::string& field, bool omitEmpty, const std::string& fieldsMap) {
    return "[Embed" + std::to_string(number) + "]\r\nItem=" + item +
           "\r\nUnder=" + std::to_string(under) + "\r\nKind=" + kind +
           "\r\nOwner=SHOP\r\nTable=" + table + "\r\nConstraint=" + constraint +
           "\r\nKeys=" + keys + "\r\nRelatedKeys=" + relatedKeys + "\r\nField=" + field +
           "\r\nOmitEmpty=" + (omitEmpty ? "1" : "0") + "\r\nFieldsMap=" + fieldsMap + "\r\n";
}

// Sections are numbered depth-first across items in the order Sample set them. Under gives the
// number of the parent section, or 0 for a top-level embed: manager (2) sits under emp (1), and
// dept (3) sits under manager (2).
const std::string kSampleFile =
    Section(1, "DEPT", 0, "Children", "EMP", "FK_EMP", "DEPTNO", "DEPTNO", "emp", false,
            "-1;DEPTNO;;;0") +
    Section(2, "DEPT", 1, "Parent", "EMP", "FK_EMP", "MGR", "EMPNO", "manager", false,
            "-1;EMPNO;;;0") +
    Section(3, "DEPT", 2, "Parent", "DEPT", "FK_DEPT", "DEPTNO", "DEPTNO", "dept", false,
            "-1;DEPTNO;;;0") +
    Section(4, "ORDERS", 0, "Children", "ORDER_LINES", "FK_ORDER_LINES", "ORDER_ID", "ORDER_ID",
            "lines", false, "-1;ORDER_ID;;;0") +
    Section(5, "ORDERS", 4, "Children", "LINE_NOTES", "FK_LINE_NOTES", "ORDER_ID|LINE_NO",
            "ORDER_ID|LINE_NO", "notes", true, "-1;ORDER_ID;;;0") +
    Section(6, "", 0, "Parent", "DEPT", "", "DEPTNO", "DEPTNO", "dept", false, "-1;DEPTNO;;;0");

class EmbedOptionsTest : public ::testing::Test {
protected:
    // Writes the bytes first so that the TIniFile opened on the returned path sees them.
    std::filesystem::path File(const std::string& bytes) {
        WriteFileBytes(file_, bytes);
        return file_;
    }

    test::ScratchDir scratch_;
    // Initialised from scratch_, so it must stay declared after scratch_.
    std::filesystem::path file_ = scratch_ / "session.uld";
};

// The Embed sections are appended after the existing [Convert] content. Loading rebuilds an equal
// tree, and saving that tree again reproduces the exact bytes. An item never set has no embeds.
TEST_F(EmbedOptionsTest, SectionsDepthFirstAndLoadedBackIntoTheSameTree) {
    TEmbedOptions options = Sample();
    TIniFile ini(File("[Convert]\r\nConvertType=TableToMongoCollection\r\n"));
    options.SaveToIni(ini, "Convert");
    EXPECT_EQ("[Convert]\r\nConvertType=TableToMongoCollection\r\n" + kSampleFile,
              ReadFileBytes(file_));

    TEmbedOptions loaded;
    loaded.LoadFromIni(ini, "Convert");
    EXPECT_EQ(options.Items, loaded.Items);
    EXPECT_TRUE(loaded.SameAs(options));
    EXPECT_EQ(3, EmbedDepth(loaded.EmbedsOf("DEPT")));
    EXPECT_EQ(2, EmbedDepth(loaded.EmbedsOf("ORDERS")));
    EXPECT_EQ(1, EmbedDepth(loaded.EmbedsOf("")));
    EXPECT_TRUE(loaded.EmbedsOf("EMP").empty());

    loaded.SaveToIni(ini, "Convert");
    EXPECT_EQ("[Convert]\r\nConvertType=TableToMongoCollection\r\n" + kSampleFile,
              ReadFileBytes(file_));
}

// Each change hits the second-level manager spec, so SameAs must compare nested specs field by
// field. The copy in changed leaves sample intact for the next change.
TEST_F(EmbedOptionsTest, ComparingSeesEveryPartOfAnEmbed) {
    const TEmbedOptions sample = Sample();
    std::vector<void (*)(TEmbedSpec&)> changes = {
        [](TEmbedSpec& e) { e.Kind = TEmbedKind::Children; },
        [](TEmbedSpec& e) { e.Owner = "HR"; },
        [](TEmbedSpec& e) { e.Table = "DEPT2"; },
        [](TEmbedSpec& e) { e.Constraint = "FK_OTHER"; },
        [](TEmbedSpec& e) { e.Keys = {"MGR2"}; },
        [](TEmbedSpec& e) { e.RelatedKeys = {"EMPNO2"}; },
        [](TEmbedSpec& e) { e.Field = "boss"; },
        [](TEmbedSpec& e) { e.OmitEmpty = true; },
        [](TEmbedSpec& e) { e.FieldsMap = "-1;ENAME;;;0"; },
        [](TEmbedSpec& e) { e.Nested.clear(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TEmbedOptions changed = sample;
        std::vector<TEmbedSpec> embeds = changed.EmbedsOf("DEPT");
        changes[i](embeds[0].Nested[0]);  // the manager, one level down
        changed.SetEmbedsOf("DEPT", embeds);
        EXPECT_FALSE(changed.SameAs(sample)) << "change " << i;
    }
}

// A file saved again with fewer embeds keeps its sections where they were
// and loses the sections no embed fills any more.
TEST_F(EmbedOptionsTest, FewerEmbedsRemoveTheStaleSectionsAndKeepThePlaces) {
    // [SourceDB] is appended after the embeds. It must stay after the rewritten ones, proving that
    // renumbered sections take the old places.
    TIniFile ini(File("[Convert]\r\nConvertType=TableToMongoCollection\r\n"));
    TEmbedOptions options = Sample();
    options.SaveToIni(ini, "Convert");
    WriteFileBytes(file_, ReadFileBytes(file_) + "[SourceDB]\r\nUsername=scott\r\n");

    options.SetEmbedsOf("DEPT", {});
    options.SetEmbedsOf("", {});
    options.SaveToIni(ini, "Convert");
    // The ORDERS embeds become Embed1 and Embed2 with Under renumbered to 1. Old Embed3 to Embed6
    // are deleted.
    EXPECT_EQ("[Convert]\r\nConvertType=TableToMongoCollection\r\n" +
                  Section(1, "ORDERS", 0, "Children", "ORDER_LINES", "FK_ORDER_LINES",
                          "ORDER_ID", "ORDER_ID", "lines", false, "-1;ORDER_ID;;;0") +
                  Section(2, "ORDERS", 1, "Children", "LINE_NOTES", "FK_LINE_NOTES",
                          "ORDER_ID|LINE_NO", "ORDER_ID|LINE_NO", "notes", true,
                          "-1;ORDER_ID;;;0") +
                  "[SourceDB]\r\nUsername=scott\r\n",
              ReadFileBytes(file_));

    TEmbedOptions none;
    // Saving with no embeds removes every Embed section, and reloading leaves the options empty.
    none.SaveToIni(ini, "Convert");
    EXPECT_EQ("[Convert]\r\nConvertType=TableToMongoCollection\r\n[SourceDB]\r\nUsername=scott\r\n",
              ReadFileBytes(file_));
    none.LoadFromIni(ini, "Convert");
    EXPECT_TRUE(none.Empty());
}

// Sections are written without Owner, Constraint, Field, OmitEmpty or FieldsMap. Every expected
// error concerns Under, Kind, Keys, RelatedKeys or Table. Under must name an earlier section of
// the same item, so a section naming itself, a later one, -1 or a non-number fails.
TEST_F(EmbedOptionsTest, BrokenSectionsFailNamingTheSection) {
    auto section = [](int number, const std::string& item, const std::string& under,
                      const std::string& kind, const std::string& keys,
                      const std::string& relatedKeys) {
        return "[Embed" + std::to_string(number) + "]\r\nItem=" + item + "\r\nUnder=" + under +
               "\r\nKind=" + kind + "\r\nTable=T" + std::to_string(number) + "\r\nKeys=" + keys +
               "\r\nRelatedKeys=" + relatedKeys + "\r\n";
    };
    const std::string good = section(1, "DEPT", "0", "Children", "A", "B");
    struct Case {
        std::string file;
        std::string message;
    };
    // The chain 1←2←3←4 is four levels deep, and the error names Embed4, where the limit is
    // crossed. The last case is refused for its missing Table.
    const Case cases[] = {
        {good + section(2, "DEPT", "1", "Parent", "A", "B") +
             section(3, "DEPT", "2", "Parent", "A", "B") +
             section(4, "DEPT", "3", "Parent", "A", "B"),
         "Session file section \"Embed4\": embeds nest 4 levels deep; at most 3 are allowed"},
        {good + section(2, "DEPT", "2", "Parent", "A", "B"),
         "Session file section \"Embed2\": Under=2 names no earlier embed"},
        {good + section(2, "DEPT", "7", "Parent", "A", "B"),
         "Session file section \"Embed2\": Under=7 names no earlier embed"},
        {good + section(2, "DEPT", "-1", "Parent", "A", "B"),
         "Session file section \"Embed2\": Under=-1 names no earlier embed"},
        {good + section(2, "DEPT", "one", "Parent", "A", "B"),
         "Session file section \"Embed2\": Under=one names no earlier embed"},
        {good + section(2, "EMP", "1", "Parent", "A", "B"),
         "Session file section \"Embed2\": Under=1 is an embed of item \"DEPT\", not of \"EMP\""},
        {section(1, "DEPT", "0", "Children", "A|C", "B"),
         "Session file section \"Embed1\": Keys names 2 columns and RelatedKeys 1; they pair one "
         "to one and name at least one"},
        {section(1, "DEPT", "0", "Children", "", ""),
         "Session file section \"Embed1\": Keys names 0 columns and RelatedKeys 0; they pair one "
         "to one and name at least one"},
        {section(1, "DEPT", "0", "Sibling", "A", "B"),
         "Session file section \"Embed1\": Kind \"Sibling\" is neither Children nor Parent"},
        {section(1, "DEPT", "0", "", "A", "B"),
         "Session file section \"Embed1\": Kind \"\" is neither Children nor Parent"},
        {"[Embed1]\r\nKind=Parent\r\nKeys=A\r\nRelatedKeys=B\r\n",
         "Session file section \"Embed1\": Table names no table"},
    };
    for (const Case& c : cases) {
        TIniFile ini(File(c.file));
        TEmbedOptions options;
        // Each case loads into fresh options, so one case's content never carries into another.
        EXPECT_EQ(c.message, MessageOf([&] { options.LoadFromIni(ini, "Convert"); })) << c.file;
    }
}

// Reading starts at Embed1 and stops at the first missing number, so a lone Embed2 is ignored.
// Loading still replaces the earlier contents.
TEST_F(EmbedOptionsTest, SectionsAfterAGapAreNotRead) {
    TIniFile ini(File("[Embed2]\r\nKind=Parent\r\nTable=T\r\nKeys=A\r\nRelatedKeys=B\r\n"));
    TEmbedOptions options = Sample();
    options.LoadFromIni(ini, "Convert");
    EXPECT_TRUE(options.Empty());
}

// Setting a list replaces an item's embeds in place, keeping three items. Setting an empty list
// removes the item, leaving two.
TEST(EmbedOptions, EmbedsOfAnItemAreReplacedRemovedAndBoundedInDepth) {
    TEmbedOptions options = Sample();
    const TEmbedSpec lines = options.EmbedsOf("ORDERS").front();
    options.SetEmbedsOf("ORDERS", {lines.Nested.front()});
    ASSERT_EQ(1u, options.EmbedsOf("ORDERS").size());
    EXPECT_EQ("notes", options.EmbedsOf("ORDERS").front().Field);
    EXPECT_EQ(3u, options.Items.size());

    options.SetEmbedsOf("DEPT", {});
    EXPECT_TRUE(options.EmbedsOf("DEPT").empty());
    EXPECT_EQ(2u, options.Items.size());

    // Starts from the query's dept at depth 1. Each pass wraps one more level, so with
    // kMaxEmbedDepth at 3 the result is 4 deep.
    TEmbedSpec tooDeep = options.EmbedsOf("").front();
    for (int level = 0; level < kMaxEmbedDepth; ++level) {
        TEmbedSpec outer = tooDeep;
        outer.Nested = {tooDeep};
        tooDeep = outer;
    }
    EXPECT_EQ(4, EmbedDepth({tooDeep}));
    // The too-deep tree is refused with invalid_argument before anything is stored, so EMP stays
    // without embeds.
    EXPECT_EQ("Embeds of EMP nest deeper than 3 levels",
              MessageOf<std::invalid_argument>([&] { options.SetEmbedsOf("EMP", {tooDeep}); }));
    EXPECT_TRUE(options.EmbedsOf("EMP").empty());
    EXPECT_EQ(0, EmbedDepth({}));
}

// Each level indents two more spaces. A line reads "field: Kind OWNER.TABLE (Keys = RelatedKeys)",
// with ", omitted when empty" added for OmitEmpty. Lines are joined by CRLF with no trailing
// break. Constraint and FieldsMap are not shown.
TEST(EmbedOptions, DescriptionShowsTheTree) {
    EXPECT_EQ(
        "DataConvertModel class TEmbedOptions\r\n"
        "Embeds of DEPT:\r\n"
        "  emp: Children SHOP.EMP (DEPTNO = DEPTNO)\r\n"
        "    manager: Parent SHOP.EMP (MGR = EMPNO)\r\n"
        "      dept: Parent SHOP.DEPT (DEPTNO = DEPTNO)\r\n"
        "Embeds of ORDERS:\r\n"
        "  lines: Children SHOP.ORDER_LINES (ORDER_ID = ORDER_ID)\r\n"
        "    notes: Children SHOP.LINE_NOTES (ORDER_ID|LINE_NO = ORDER_ID|LINE_NO), omitted when "
        "empty\r\n"
        "Embeds of the query:\r\n"
        "  dept: Parent SHOP.DEPT (DEPTNO = DEPTNO)",
        Sample().GetDescription());
}

}  // namespace
}  // namespace quarlen
