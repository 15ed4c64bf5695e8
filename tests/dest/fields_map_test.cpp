// Field maps applied to an item's source and destination options and written
// back from them, and the fields mapper between the stored maps and the
// "Map Fields" dialog.
#include "dest/fields_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_session.h"

namespace quarlen {
namespace {

using test::TMemoryCollectionDestOptions;
using test::TMemoryTableSourceOptions;

// A destination that keeps the date formats a map proposes.
class DatedDestOptions : public TMemoryCollectionDestOptions {
public:
    bool AcceptsDateFormat(const std::string&) const override { return true; }
};

class FieldsMapTranslator : public testing::Test {
protected:
    void SetUp() override {
        source_.OriginColumns = {"ID", "NAME", "NOTE"};
        translator_.SetOptions(&source_, &dest_);
    }
    TMemoryTableSourceOptions source_;
    TMemoryCollectionDestOptions dest_;
    TFieldsMapStringTranslator translator_;
};

TEST_F(FieldsMapTranslator, AllColumnsUnderTheirOwnNames) {
    source_.OriginColumns = {"A", "B"};
    source_.SelectAllColumns();
    dest_.FieldNames = {"A", "B"};
    EXPECT_EQ(translator_.WriteMap(), "-1;A;A;;0|-1;B;B;;0");
}

TEST_F(FieldsMapTranslator, ReadSelectsIncludedColumnsAndAddsTheirFields) {
    translator_.ReadMap("0;ID;;;0|-1;NAME;full name;;0|-1;NOTE;remark;;0");
    EXPECT_EQ(source_.SelectedColumnIndexes, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(source_.SelectedColumnNames, (std::vector<std::string>{"NAME", "NOTE"}));
    EXPECT_EQ(dest_.FieldNames, (std::vector<std::string>{"full name", "remark"}));
}

// The destination holds entries for the selected columns only; writing finds
// each column's entry through its place in the selection.
TEST_F(FieldsMapTranslator, ReadThenWriteGivesTheSameText) {
    const std::string text = "0;ID;;;0|-1;NAME;full name;;0|-1;NOTE;remark;;0";
    translator_.ReadMap(text);
    EXPECT_EQ(translator_.WriteMap(), text);
}

TEST_F(FieldsMapTranslator, ReadReplacesAnEarlierSelectionAndFieldList) {
    translator_.ReadMap("-1;ID;a;;0|-1;NAME;b;;0|-1;NOTE;c;;0");
    translator_.ReadMap("-1;ID;x;;0");
    EXPECT_EQ(source_.SelectedColumnNames, std::vector<std::string>{"ID"});
    EXPECT_EQ(dest_.FieldNames, std::vector<std::string>{"x"});
}

TEST_F(FieldsMapTranslator, SingleExcludedEntrySelectsNothing) {
    translator_.ReadMap("-1;ID;a;;0");
    translator_.ReadMap("0;X;;;0");
    EXPECT_TRUE(source_.SelectedColumnIndexes.empty());
    EXPECT_EQ(dest_.GetFieldCount(), 0);
}

// A collection destination keeps no date formats; one that accepts them gets
// the date format and the flag of the entry.
TEST_F(FieldsMapTranslator, DateFormatReachesOnlyADestinationThatAcceptsIt) {
    translator_.ReadMap("-1;ID;hired;yyyy-mm-dd;-1");
    EXPECT_EQ(dest_.GetDateFormat(0), "");
    EXPECT_TRUE(dest_.IsFlagged(0));

    DatedDestOptions dated;
    translator_.SetOptions(&source_, &dated);
    translator_.ReadMap("-1;ID;hired;yyyy-mm-dd;-1|0;NAME;;;0|0;NOTE;;;0");
    EXPECT_EQ(dated.GetDateFormat(0), "yyyy-mm-dd");
    EXPECT_EQ(translator_.WriteMap(), "-1;ID;hired;yyyy-mm-dd;-1|0;NAME;;;0|0;NOTE;;;0");
}

TEST_F(FieldsMapTranslator, UnreadableTextLeavesTheOptionsAsTheyWere) {
    translator_.ReadMap("-1;ID;a;;0");
    EXPECT_THROW(translator_.ReadMap("-1;ID;b;;0|maybe;NAME;c;;0"), std::runtime_error);
    EXPECT_EQ(source_.SelectedColumnNames, std::vector<std::string>{"ID"});
    EXPECT_EQ(dest_.FieldNames, std::vector<std::string>{"a"});
}

// The dialog as the mapper sees it: it records what it was asked to do and
// answers the map it holds.
class RecordingDialog : public IMapFieldsDialog {
public:
    std::vector<std::string> Calls;
    std::string Map;
    bool Ok = true;

    void SetOptions(TSourceOptions&, TDestOptions&) override { Calls.push_back("SetOptions"); }
    void SetMapText(const std::string& text) override {
        Calls.push_back("SetMapText " + text);
        Map = text;
    }
    void ProposeMap() override {
        Calls.push_back("ProposeMap");
        Map = "-1;ID;ID;;0";
    }
    bool ShowModal() override {
        Calls.push_back("ShowModal");
        Map = "-1;ID;edited;;0";
        return Ok;
    }
    std::string GetMapText() const override { return Map; }
};

class FieldsMapperTest : public testing::Test {
protected:
    void SetUp() override { mapper_.SetOptions(&source_, &dest_); }
    TMemoryTableSourceOptions source_;
    TMemoryCollectionDestOptions dest_;
    RecordingDialog dialog_;
    TNameValueList maps_;
    TFieldsMapper mapper_{dialog_, maps_};
};

TEST_F(FieldsMapperTest, StoredMapIsLoadedIntoTheDialogAndOkStoresTheEdit) {
    maps_.Add("EMP", "-1;ID;old;;0");
    EXPECT_TRUE(mapper_.ConfigFields("emp"));
    EXPECT_EQ(dialog_.Calls,
              (std::vector<std::string>{"SetOptions", "SetMapText -1;ID;old;;0", "ShowModal"}));
    ASSERT_EQ(maps_.Count(), 1u);
    EXPECT_EQ(maps_.Value("EMP"), "-1;ID;edited;;0");
}

TEST_F(FieldsMapperTest, WithoutAStoredMapTheDialogProposesOne) {
    EXPECT_TRUE(mapper_.Execute("EMP"));
    EXPECT_EQ(dialog_.Calls, (std::vector<std::string>{"SetOptions", "ProposeMap", "ShowModal"}));
    EXPECT_EQ(mapper_.GetMapText(), "-1;ID;edited;;0");
    EXPECT_EQ(maps_.Count(), 0u);
}

TEST_F(FieldsMapperTest, CancelStoresNothing) {
    maps_.Add("EMP", "-1;ID;old;;0");
    dialog_.Ok = false;
    EXPECT_FALSE(mapper_.ConfigFields("EMP"));
    EXPECT_EQ(maps_.Value("EMP"), "-1;ID;old;;0");
}

TEST_F(FieldsMapperTest, AutoConfigurationStoresAProposalWithoutShowingTheDialog) {
    maps_.Add("EMP", "-1;ID;old;;0");
    mapper_.AutoConfigure("EMP");
    EXPECT_EQ(dialog_.Calls, (std::vector<std::string>{"SetOptions", "ProposeMap"}));
    EXPECT_EQ(maps_.Value("EMP"), "-1;ID;ID;;0");
}

}  // namespace
}  // namespace quarlen
