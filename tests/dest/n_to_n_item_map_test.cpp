// The many-tables-to-many-collections item map: which item runs next, where
// it goes ("To Be Created" included), which columns and fields it gets, and
// its keys in the session file. Tables come from the in-memory catalogue,
// collections from mongo-java-server 1.47.0.
#include "dest/n_to_n_item_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dest/collection_dest_options.h"
#include "dest/dest_registration.h"
#include "session/convert_type_options.h"
#include "support/log_catcher.h"
#include "support/memory_session.h"
#include "support/mongo_collection_peer.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::PeerDatabase;
using test::ReadFileBytes;
using test::TMemoryCatalogue;

class NToNItemMap : public testing::Test {
protected:
    void SetUp() override {
        // Each test uses the second peer kind from WriterPeerKinds. When that peer is unavailable,
        // GTEST_SKIP ends SetUp and skips the test body, so no test ever runs with a null
        // database_.
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds()[1]);
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        // The database is named from FreshCollectionName, so collections inserted by one test are
        // not seen by the next.
        database_ = std::make_unique<PeerDatabase>(peer, test::FreshCollectionName("itemmap"));
        RegisterDestClasses();
        // TMemoryCatalogue is reached only through static calls, so its tables outlive a test. It
        // is cleared here and again in TearDown so that tables from one test do not carry into
        // another.
        TMemoryCatalogue::Clear();
        // EMP (three columns) and DEPT (two columns) are the only chosen tables. An item naming
        // any other table, such as BONUS, fails in SelectItem.
        AddTable("EMP", {"ID", "NAME", "NOTE"});
        AddTable("DEPT", {"DEPTNO", "DNAME"});
        sources_ = std::make_unique<TNItemSourceSetOptions>(
            std::make_unique<test::TMemoryTableSetChoiceOptions>(),
            std::make_unique<test::TMemoryTableSourceOptions>(), "SetTypeNToN");
        auto container = std::make_unique<TMongoCollectionsContainOptions>(database_->Dictionary);
        // The container's load type is what a selected item's destination reports; the "To Be
        // Created" tests expect "Replace" from it.
        container->LoadType = "Replace";
        dests_ = std::make_unique<TNItemDestSetOptions>(
            "MongoCollection",
            std::make_unique<TMongoCollectionDestOptions>(database_->Dictionary,
                                                          database_->ConvertFactory),
            std::move(container));
        // The type options decide which column-option classes SourceColumns and DestColumns
        // return, as the first test checks by class name.
        map_.SetTypeOptions(TConvertTypeOptions::FromKind("TableSetToMongoCollectionSet"));
        // map_ keeps pointers into sources_ and dests_. Those members are declared before map_, so
        // map_ is destroyed first.
        map_.SetSourceSet(sources_.get());
        map_.SetDestSet(dests_.get());
    }
    void TearDown() override { TMemoryCatalogue::Clear(); }

    // The table has the given columns and no rows. Appending its name to SetTables makes it one of
    // the chosen tables that SelectItem accepts.
    static void AddTable(const std::string& name, std::vector<std::string> columns) {
        TMemoryCatalogue::AddTable(name, test::TMemoryDataReader(std::move(columns), {}));
        TMemoryCatalogue::SetTables().push_back(name);
    }
    // The reference dynamic_cast throws std::bad_cast if the map's dest column options are of
    // another class.
    TMongoCollectionItemMapDestColumnOptions& DestColumns() {
        return dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(map_.DestColumns());
    }
    TSourceOptions& Source() { return sources_->SourceOptions(); }
    TMongoCollectionDestOptions& Dest() {
        return dynamic_cast<TMongoCollectionDestOptions&>(dests_->DestOptions());
    }
    // Every call writes the same scratch file, tables.ula, replacing its contents. A TIniFile made
    // from an earlier call therefore names a file that has since been overwritten.
    std::string FileOf(const std::string& text) {
        std::string file = (scratch_ / "tables.ula").string();
        test::WriteFileBytes(file, text);
        return file;
    }

    test::ScratchDir scratch_;
    std::unique_ptr<PeerDatabase> database_;
    std::unique_ptr<TNItemSourceSetOptions> sources_;
    std::unique_ptr<TNItemDestSetOptions> dests_;
    TNToNItemMapOptions map_;
};

TEST_F(NToNItemMap, ColumnOptionsAreThoseOfTheProductsTypes) {
    EXPECT_EQ(map_.SourceColumns().ClassName(), "TTableItemMapSourceColumnOptions");
    EXPECT_EQ(map_.DestColumns().ClassName(), "TMongoCollectionItemMapDestColumnOptions");
}

// A collection that does not exist yet and has no stored map gets every
// column under its own name, and that map is stored.
TEST_F(NToNItemMap, ToBeCreatedWritesEveryColumnIntoTheCollectionNamedAfterTheTable) {
    // An item is {included, source table, destination}. kToBeCreated asks for a collection that
    // takes its name from the table.
    map_.Items = {{true, "EMP", kToBeCreated}};
    map_.SelectItem(0);
    EXPECT_TRUE(DestColumns().NewCollection);
    EXPECT_EQ(Dest().Collection, "EMP");
    EXPECT_EQ(Dest().LoadType, "Replace");
    EXPECT_EQ(Dest().FieldNames, (std::vector<std::string>{"ID", "NAME", "NOTE"}));
    EXPECT_EQ(Source().SelectedColumnNames, (std::vector<std::string>{"ID", "NAME", "NOTE"}));
    ASSERT_EQ(DestColumns().FieldsMaps.Count(), 1u);
    // A field map is a list of entries separated by "|". In each entry, -1 includes the column and
    // 0 leaves it out, the second part is the source column and the third is the field name. Here
    // "-1;NAME;NAME;;0" writes NAME under its own name.
    EXPECT_EQ(DestColumns().FieldsMaps.Value("EMP"), "-1;ID;ID;;0|-1;NAME;NAME;;0|-1;NOTE;NOTE;;0");
}

// A map the user made in "Map Fields" for a collection still to be created
// (a rename, a column left out) is what the run writes.
TEST_F(NToNItemMap, ToBeCreatedWithAStoredMapWritesThatMap) {
    map_.Items = {{true, "EMP", kToBeCreated}};
    // NAME is written as "who", and NOTE (flag 0) is left out. The result is two destination
    // fields and two selected source columns.
    DestColumns().FieldsMaps.Add("EMP", "-1;ID;ID;;0|-1;NAME;who;;0|0;NOTE;;;0");
    map_.SelectItem(0);
    EXPECT_TRUE(DestColumns().NewCollection);
    EXPECT_EQ(Dest().Collection, "EMP");
    EXPECT_EQ(Dest().FieldNames, (std::vector<std::string>{"ID", "who"}));
    EXPECT_EQ(Source().SelectedColumnNames, (std::vector<std::string>{"ID", "NAME"}));
    EXPECT_EQ(DestColumns().FieldsMaps.Value("EMP"), "-1;ID;ID;;0|-1;NAME;who;;0|0;NOTE;;;0");
}

TEST_F(NToNItemMap, ExistingCollectionTakesTheStoredMap) {
    // The existing document gives the collection's fields as _id and who, in that order, whatever
    // the map writes.
    database_->Insert("staff", "{\"_id\": 1, \"who\": \"x\"}");
    map_.Items = {{true, "EMP", "staff"}};
    DestColumns().FieldsMaps.Add("EMP", "0;ID;;;0|-1;NAME;who;;0|-1;NOTE;remark;;0");
    map_.SelectItem(0);
    EXPECT_FALSE(DestColumns().NewCollection);
    EXPECT_EQ(Dest().Collection, "staff");
    EXPECT_EQ(Dest().FieldNames, (std::vector<std::string>{"who", "remark"}));
    EXPECT_EQ(Source().SelectedColumnNames, (std::vector<std::string>{"NAME", "NOTE"}));
    // Indexes are zero-based source column positions kept as text: NAME is 1 and NOTE is 2,
    // because ID (0) is excluded by the map.
    EXPECT_EQ(Source().SelectedColumnIndexes, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Dest().CollectionFields, (std::vector<std::string>{"_id", "who"}));
}

// "To Be Created" names the table's collection; once that exists the stored
// map applies.
TEST_F(NToNItemMap, ToBeCreatedCollectionThatNowExistsTakesTheStoredMap) {
    // EMP now exists, so the stored map applies and only ID is written, under the name "key".
    database_->Insert("EMP", "{\"a\": 1}");
    map_.Items = {{true, "EMP", kToBeCreated}};
    DestColumns().FieldsMaps.Add("EMP", "-1;ID;key;;0|0;NAME;;;0|0;NOTE;;;0");
    map_.SelectItem(0);
    EXPECT_FALSE(DestColumns().NewCollection);
    EXPECT_EQ(Dest().FieldNames, std::vector<std::string>{"key"});
}

// A saved session run again: its first run created the collection of the
// item "To Be Created" and stored no map in the file, so the item is written
// with every column again, into that collection, rather than with none.
TEST_F(NToNItemMap, ToBeCreatedCollectionMadeByAnEarlierRunTakesEveryColumnAgain) {
    // The collection exists but no map is stored for EMP. Every column is still written, unlike an
    // existing collection given by name, which selects nothing.
    database_->Insert("EMP", "{\"a\": 1}");
    map_.Items = {{true, "EMP", kToBeCreated}};
    map_.SelectItem(0);
    EXPECT_FALSE(DestColumns().NewCollection);
    EXPECT_EQ(Dest().Collection, "EMP");
    EXPECT_EQ(Dest().LoadType, "Replace");
    EXPECT_EQ(Dest().FieldNames, (std::vector<std::string>{"ID", "NAME", "NOTE"}));
    EXPECT_EQ(Source().SelectedColumnNames, (std::vector<std::string>{"ID", "NAME", "NOTE"}));
}

// Collection names are case-sensitive: an existing "emp" is another
// collection, so "EMP" is still to be created, with every column.
TEST_F(NToNItemMap, CollectionInAnotherLetterCaseIsAnotherCollection) {
    // Only "emp" exists, so "EMP" is still new and NewCollection stays true.
    database_->Insert("emp", "{\"a\": 1}");
    map_.Items = {{true, "EMP", kToBeCreated}};
    map_.SelectItem(0);
    EXPECT_TRUE(DestColumns().NewCollection);
    EXPECT_EQ(Dest().Collection, "EMP");
    EXPECT_EQ(Dest().FieldNames, (std::vector<std::string>{"ID", "NAME", "NOTE"}));
}

TEST_F(NToNItemMap, ExistingCollectionWithoutAStoredMapSelectsNothing) {
    // An existing collection named directly with no stored map gets no columns and no fields.
    database_->Insert("staff", "{\"a\": 1}");
    map_.Items = {{true, "EMP", "staff"}};
    map_.SelectItem(0);
    EXPECT_TRUE(Source().SelectedColumnIndexes.empty());
    EXPECT_EQ(Dest().GetFieldCount(), 0);
}

// The name is checked as the collection will be named.
TEST_F(NToNItemMap, DestinationNameWithASlashFindsItsCollection) {
    // The slash in "hr/staff" becomes an underscore, as in writer field names, before the
    // existence check. "hr_staff" is therefore found and is not new.
    database_->Insert("hr_staff", "{\"a\": 1}");
    map_.Items = {{true, "EMP", "hr/staff"}};
    DestColumns().FieldsMaps.Add("EMP", "-1;ID;key;;0");
    map_.SelectItem(0);
    EXPECT_EQ(Dest().Collection, "hr_staff");
    EXPECT_FALSE(DestColumns().NewCollection);
}

TEST_F(NToNItemMap, ItemsAreCountedAndSelectedAmongTheIncludedOnes) {
    // GetItemCount skips excluded items, so index 0 is DEPT. Index 1 has no included item and
    // fails in GetOriginIndex.
    map_.Items = {{false, "EMP", "emp"}, {true, "DEPT", "dept"}};
    EXPECT_EQ(map_.GetItemCount(), 1);
    map_.SelectItem(0);
    EXPECT_EQ(Source().GetSourceName(), "DEPT");
    EXPECT_EQ(Dest().Collection, "dept");
    try {
        map_.SelectItem(1);
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TNToNItemMapOptions.GetOriginIndex(1)");
    }
}

TEST_F(NToNItemMap, ItemOfATableThatIsNotChosenFailsNamingIt) {
    // BONUS was never added to SetTables, so the error names it.
    map_.Items = {{true, "BONUS", "bonus"}};
    try {
        map_.SelectItem(0);
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "TNToNItemMapOptions.SelectItem: BONUS is not among the chosen tables");
    }
}

// A destination that cannot be readied is logged, and the item is selected all the same.
TEST_F(NToNItemMap, UnreadyDestinationIsLoggedAndTheItemStillSelected) {
    map_.Items = {{true, "EMP", "staff"}};
    DestColumns().FieldsMaps.Add("EMP", "-1;ID;key;;0");
    // With the connection dropped, readying the destination fails. SelectItem logs that failure at
    // error level and does not throw, so the collection and field names are still set.
    database_->Connection.Disconnect();
    test::LogCatcher errors(TLogLevel::Error);
    map_.SelectItem(0);
    EXPECT_EQ(errors.Lines(), std::vector<std::string>{"[error]\tMongoWire: not connected"});
    EXPECT_EQ(Dest().Collection, "staff");
    EXPECT_EQ(Dest().FieldNames, std::vector<std::string>{"key"});
}

// The excluded DEPT item is saved too, with flag 0, while only the EMP field map entry is present
// for the items.
TEST_F(NToNItemMap, SavesItsThreeKeysInOrder) {
    map_.Items = {{true, "EMP", "staff"}, {false, "DEPT", kToBeCreated}};
    DestColumns().FieldsMaps.Add("EMP", "-1;ID;key;;0");
    DestColumns().FieldsMaps.Add("MY TABLE", "-1;A B;A B;;0");
    TIniFile ini(FileOf(""));
    map_.SaveToIni(ini, "Convert");
    // CollectionMaps joins "flag;source;dest" entries with "|". FieldsMaps joins "name=map" pairs
    // with commas and quotes a pair that contains a space. Every line ends in CR LF.
    EXPECT_EQ(ReadFileBytes(ini.FileName()),
              "[Convert]\r\n"
              "IncludeAllSourceItems=1\r\n"
              "CollectionMaps=-1;EMP;staff|0;DEPT;To Be Created\r\n"
              "FieldsMaps=EMP=-1;ID;key;;0,\"MY TABLE=-1;A B;A B;;0\"\r\n");
}

TEST_F(NToNItemMap, LoadKeepsActiveEntriesAndDropsTheQuotesOfFieldMaps) {
    // Loading keeps only CollectionMaps entries with flag -1, so DEPT (0) is dropped. The quotes
    // around the MY TABLE pair are removed from its name and value.
    std::string file = FileOf(
        "[Convert]\r\n"
        "SelectedItems=EMP,DEPT\r\n"
        "CollectionMaps=-1;EMP;EMP|0;DEPT;DEPT\r\n"
        "FieldsMaps=EMP=-1;ID;key;;0,\"MY TABLE=-1;A B;A B;;0\"\r\n");
    map_.LoadFromIni(TIniFile(file), "Convert");
    EXPECT_EQ(map_.Items, (std::vector<TItemMapItem>{{true, "EMP", "EMP"}}));
    ASSERT_EQ(DestColumns().FieldsMaps.Count(), 2u);
    EXPECT_EQ(DestColumns().FieldsMaps.Value("MY TABLE"), "-1;A B;A B;;0");
    EXPECT_EQ(DestColumns().FieldsMaps[0].Name, "EMP");

    TIniFile again(FileOf(""));
    map_.SaveToIni(again, "Convert");
    const std::string saved = ReadFileBytes(again.FileName());
    // After a load and a save, CollectionMaps holds just the loaded active entry.
    EXPECT_NE(saved.find("CollectionMaps=-1;EMP;EMP\r\n"), std::string::npos) << saved;
}

// Chosen tables come from SelectedItems if present, then from SelectedTables, then from Tables. A
// quoted name such as "MY TABLE" keeps its space.
TEST_F(NToNItemMap, SourceColumnTakesTheChosenTablesFromTheFirstKeyThatHasThem) {
    struct Case {
        const char* file;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"[Convert]\r\nSelectedItems=\"MY TABLE\",EMP\r\nTables=X\r\n", {"MY TABLE", "EMP"}},
        {"[Convert]\r\nSelectedTables=A,B\r\nTables=X\r\n", {"A", "B"}},
        {"[Convert]\r\nTables=X\r\n", {"X"}},
    };
    for (const Case& c : cases) {
        map_.SourceColumns().LoadFromIni(TIniFile(FileOf(c.file)), "Convert");
        EXPECT_EQ(map_.SourceColumns().GetSourceNames(), c.names) << c.file;
        // After every load, each item is included and has an empty destination.
        for (const TItemMapItem& item : map_.Items) EXPECT_TRUE(item.Included && item.Dest.empty());
    }
}

// SameAs ignores IncludeAllSourceItems. It compares item destinations case-sensitively ("Staff"
// differs from "staff") and compares field map values.
TEST_F(NToNItemMap, SameAsComparesItemsAndFieldMaps) {
    TNToNItemMapOptions other;
    other.SetTypeOptions(TConvertTypeOptions::FromKind("TableSetToMongoCollectionSet"));
    for (TNToNItemMapOptions* m : {&map_, &other}) {
        m->Items = {{true, "EMP", "staff"}};
        dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(m->DestColumns())
            .FieldsMaps.Add("EMP", "-1;ID;k;;0");
    }
    EXPECT_TRUE(map_.SameAs(other));
    other.SourceColumns().IncludeAllSourceItems = false;
    EXPECT_TRUE(map_.SameAs(other));
    other.Items[0].Dest = "Staff";
    EXPECT_FALSE(map_.SameAs(other));
    other.Items[0].Dest = "staff";
    auto& otherColumns =
        dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(other.DestColumns());
    otherColumns.FieldsMaps.SetValue("EMP", "-1;ID;x;;0");
    EXPECT_FALSE(map_.SameAs(other));
}

}  // namespace
}  // namespace quarlen
