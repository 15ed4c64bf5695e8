// The collection destination options and the collections of a database as
// option models: their keys, comparisons, the catalogue reads of Refresh, the
// settings handed to the writer, and the many-to-one flags of the item map.
// The catalogue is that of mongo-java-server 1.47.0.
#include "dest/collection_dest_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dest/mongo_writer.h"
#include "mongo/json.h"
#include "session/item_map_options.h"
#include "support/memory_session.h"
#include "support/mongo_collection_peer.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::PeerDatabase;
using test::ReadFileBytes;
using test::ScratchDir;

// Skips each test when the server peer is unavailable. Each test gets a freshly named database, so
// collections from other tests do not show up.
class CollectionOptions : public testing::Test {
protected:
    void SetUp() override {
        // Takes the second writer peer kind, so at least two kinds must exist.
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds()[1]);
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        database_ = std::make_unique<PeerDatabase>(peer, test::FreshCollectionName("options"));
    }
    // Both builders share the test database's dictionary. Only the destination also gets the
    // convert factory.
    std::unique_ptr<TMongoCollectionDestOptions> NewDest() {
        return std::make_unique<TMongoCollectionDestOptions>(database_->Dictionary,
                                                             database_->ConvertFactory);
    }
    std::unique_ptr<TMongoCollectionsContainOptions> NewContainer() {
        return std::make_unique<TMongoCollectionsContainOptions>(database_->Dictionary);
    }
    // Writes the session file only for non-empty text. Otherwise the file is left as it is for
    // SaveToIni to write, and the tests read its CRLF bytes back.
    TIniFile Ini(const std::string& text = {}) {
        std::string file = (scratch_ / "session.uld").string();
        if (!text.empty()) test::WriteFileBytes(file, text);
        return TIniFile(file);
    }

    ScratchDir scratch_;
    std::unique_ptr<PeerDatabase> database_;
};

// The expected bytes fix the key order and the "|" join, and field names keep their spaces and
// slashes.
TEST_F(CollectionOptions, SavesCollectionLoadTypeAndFieldsInThisOrder) {
    auto dest = NewDest();
    dest->Collection = "emp";
    dest->LoadType = "Replace";
    dest->FieldNames = {"ID", "full name", "a/b"};
    TIniFile ini = Ini();
    dest->SaveToIni(ini, "Convert");
    EXPECT_EQ(ReadFileBytes(ini.FileName()),
              "[Convert]\r\nCollection=emp\r\nLoadType=Replace\r\nDestFields=ID|full name|a/b\r\n");
}

TEST_F(CollectionOptions, LoadAppendsOneNamedEntryPerDestField) {
    auto dest = NewDest();
    dest->LoadFromIni(Ini("[Convert]\r\nCollection=emp\r\nLoadType=append\r\nDestFields=A|B|C\r\n"),
                      "Convert");
    EXPECT_EQ(dest->Collection, "emp");
    EXPECT_EQ(dest->LoadType, "append");
    EXPECT_EQ(dest->FieldNames, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(dest->DateFormats.empty() && dest->NullIfTexts.empty() &&
                dest->FlaggedFields.empty());

    // Empty DestFields gives no fields, and a missing LoadType reads as "".
    auto empty = NewDest();
    empty->LoadFromIni(Ini("[Convert]\r\nCollection=emp\r\nDestFields=\r\n"), "Convert");
    EXPECT_EQ(empty->GetFieldCount(), 0);
    EXPECT_EQ(empty->LoadType, "");
}

// Flags are ignored, but date formats count. Collection and LoadType are compared
// case-sensitively.
TEST_F(CollectionOptions, SameAsComparesCollectionLoadTypeAndFieldsButNotFlags) {
    auto a = NewDest();
    auto b = NewDest();
    for (auto* d : {a.get(), b.get()}) {
        d->Collection = "emp";
        d->LoadType = "Append";
        d->AddField({"ID", "", "", false});
    }
    EXPECT_TRUE(a->SameAs(*b));
    b->FlaggedFields = {"ID"};
    EXPECT_TRUE(a->SameAs(*b));
    b->DateFormats["ID"] = "yyyy-mm-dd";
    EXPECT_FALSE(a->SameAs(*b));
    b->DateFormats.clear();
    b->Collection = "EMP";
    EXPECT_FALSE(a->SameAs(*b));
    b->Collection = "emp";
    b->LoadType = "append";
    EXPECT_FALSE(a->SameAs(*b));
}

// Field names come back in the order of the inserted document. An unknown or empty collection name
// leaves the list empty without an error.
TEST_F(CollectionOptions, RefreshReadsTheFieldsOfTheCollection) {
    database_->Insert("staff", "{\"_id\": 1, \"name\": \"x\", \"age\": 3}");
    auto dest = NewDest();
    dest->Collection = "staff";
    dest->Refresh();
    EXPECT_EQ(dest->CollectionFields, (std::vector<std::string>{"_id", "name", "age"}));
    dest->Collection = "nothing_here";
    dest->Refresh();
    EXPECT_TRUE(dest->CollectionFields.empty());
    dest->Collection.clear();
    dest->Refresh();
    EXPECT_TRUE(dest->CollectionFields.empty());
}

// The writer gets the collection and load type as set, but "a/b" becomes "a_b" in its field names,
// while FieldNames keeps the slash.
TEST_F(CollectionOptions, PrepareConvertHandsTheWriterItsSettings) {
    auto dest = NewDest();
    dest->Collection = "emp";
    dest->LoadType = "Replace";
    dest->FieldNames = {"ID", "a/b"};
    dest->PrepareConvert();
    TMongoWriter& writer = dest->MongoWriter();
    EXPECT_EQ(&writer, &dest->Writer());
    EXPECT_EQ(writer.Collection, "emp");
    EXPECT_EQ(writer.LoadType, "Replace");
    EXPECT_EQ(writer.GetFieldNames(), (std::vector<std::string>{"ID", "a_b"}));
    EXPECT_EQ(dest->GetItemDescription(), "Collection: emp");
    EXPECT_EQ(dest->GetDestName(), "emp");
}

// With only "key" prepared, the later table's columns replace both FieldNames and the writer's
// names. The writer's current document also becomes another object.
TEST_F(CollectionOptions, LaterTableOfAManyToOneRunWritesAllItsColumns) {
    auto dest = NewDest();
    dest->FieldNames = {"key"};
    dest->PrepareConvert();
    IBSONDocumentPtr before = dest->MongoWriter().CurrentDocument();
    ASSERT_TRUE(dest->NeedRefreshAfterNTo1First());
    dest->RefreshAfterNTo1First({"ID", "NAME", "EXTRA"});
    EXPECT_EQ(dest->FieldNames, (std::vector<std::string>{"ID", "NAME", "EXTRA"}));
    EXPECT_EQ(dest->MongoWriter().GetFieldNames(), dest->FieldNames);
    EXPECT_NE(dest->MongoWriter().CurrentDocument(), before);
}

TEST_F(CollectionOptions, ContainerKnowsTheCollectionsOfTheDatabase) {
    // ExistingCollections is read when the container is built. A collection inserted afterwards
    // stays new until Refresh reads the catalogue again.
    database_->Insert("Emp", "{\"a\": 1}");
    auto container = NewContainer();
    EXPECT_EQ(container->ExistingCollections, std::vector<std::string>{"Emp"});
    EXPECT_FALSE(container->IsNewItem("Emp"));
    // Collection names are case-sensitive: "EMP" is another collection than "Emp".
    EXPECT_TRUE(container->IsNewItem("EMP"));
    EXPECT_TRUE(container->IsNewItem("DEPT"));
    database_->Insert("DEPT", "{\"a\": 1}");
    EXPECT_TRUE(container->IsNewItem("DEPT"));
    container->Refresh();
    EXPECT_FALSE(container->IsNewItem("DEPT"));
    EXPECT_TRUE(container->IsNewItem("dept"));
    EXPECT_EQ(container->GetContainerName(), database_->Connection.Database);
}

TEST_F(CollectionOptions, ItemNamesLoseSlashesAndBackslashes) {
    // Both "/" and "\" become "_".
    EXPECT_EQ(NewContainer()->MakeItemName("A/B\\C"), "A_B_C");
}

// SetCurrentItem turns the item name "A/B" into collection "A_B" and copies the container's
// LoadType. It clears fields, null texts and flags, then reads the collection's fields from the
// server. The second value of the item pair is not used.
TEST_F(CollectionOptions, CurrentItemPointsTheCollectionOptionsAtItsCollection) {
    database_->Insert("A_B", "{\"_id\": 1, \"x\": 1, \"y\": 2}");
    auto container = NewContainer();
    container->LoadType = "Replace";
    auto dest = NewDest();
    dest->Collection = "old";
    dest->LoadType = "Append";
    dest->AddField({"f", "", "NULL", true});
    container->SetCurrentItem(*dest, TReferableItems{{"A/B", "ignored"}});
    EXPECT_EQ(dest->Collection, "A_B");
    EXPECT_EQ(dest->LoadType, "Replace");
    EXPECT_EQ(dest->GetFieldCount(), 0);
    EXPECT_TRUE(dest->NullIfTexts.empty() && dest->FlaggedFields.empty());
    EXPECT_EQ(dest->CollectionFields, (std::vector<std::string>{"_id", "x", "y"}));
}

// The container's section holds LoadType alone, and SameAs compares it case-sensitively.
TEST_F(CollectionOptions, ContainerSavesAndComparesItsLoadTypeOnly) {
    auto container = NewContainer();
    container->LoadType = "REPLACE";
    TIniFile ini = Ini();
    container->SaveToIni(ini, "Convert");
    EXPECT_EQ(ReadFileBytes(ini.FileName()), "[Convert]\r\nLoadType=REPLACE\r\n");
    auto loaded = NewContainer();
    loaded->LoadFromIni(ini, "Convert");
    EXPECT_EQ(loaded->LoadType, "REPLACE");
    EXPECT_TRUE(loaded->SameAs(*container));
    loaded->LoadType = "Replace";
    EXPECT_FALSE(loaded->SameAs(*container));
}

// A one-item set shows its destination's item description. A many-item set shows the database
// name.
TEST_F(CollectionOptions, DestinationSetsDescribeTheirTarget) {
    auto dest = NewDest();
    dest->Collection = "emp";
    T1ItemDestSetOptions one("MongoCollection", std::move(dest));
    EXPECT_EQ(one.GetDestText(), "Collection: emp");
    TNItemDestSetOptions many("MongoCollection", NewDest(), NewContainer());
    EXPECT_EQ(many.GetDestText(), database_->Connection.Database);
}

// The many-to-one walk tells the destination where it stands, so that the
// writer is prepared once and ended once.
TEST_F(CollectionOptions, ManyToOneMapFlagsTheFirstAndLastItems) {
    // The memory catalogue is shared static state, so it is cleared before and after the test to
    // keep T1 to T3 out of other tests.
    test::TMemoryCatalogue::Clear();
    for (const char* table : {"T1", "T2", "T3"}) {
        test::TMemoryCatalogue::AddTable(table, test::NumberedRowsReader(1));
        test::TMemoryCatalogue::SetTables().push_back(table);
    }
    TNItemSourceSetOptions sources(std::make_unique<test::TMemoryTableSetChoiceOptions>(),
                                   std::make_unique<test::TMemoryTableSourceOptions>(),
                                   "SetTypeNTo1");
    T1ItemDestSetOptions dests("MongoCollection", NewDest());
    TNTo1ItemMapOptions map;
    map.SetSourceSet(&sources);
    map.SetDestSet(&dests);
    // One item per table; the flag arrays mark only item 0 as first and item 2 as last.
    ASSERT_EQ(map.GetItemCount(), 3);
    const bool first[] = {true, false, false};
    const bool last[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        map.SelectItem(i);
        const TDestOptions& dest = dests.DestOptions();
        EXPECT_TRUE(dest.NTo1Mode);
        EXPECT_EQ(dest.IsFirstItem, first[i]) << i;
        EXPECT_EQ(dest.IsLastItem, last[i]) << i;
        EXPECT_EQ(sources.SourceOptions().GetSourceName(), "T" + std::to_string(i + 1));
    }
    test::TMemoryCatalogue::Clear();
}

}  // namespace
}  // namespace quarlen
