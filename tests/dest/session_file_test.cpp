// Session files of all four kinds with the real destination options and item
// maps (the Oracle sources are stand-ins that write the same keys): the keys
// in their order, byte for byte, and the sessions loaded back from them.
// The application's MongoDB logon is connected to mongo-java-server 1.47.0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dest/collection_dest_options.h"
#include "dest/dest_registration.h"
#include "dest/n_to_n_item_map.h"
#include "session/convert_session.h"
#include "session/session_object_factory.h"
#include "support/mongo_collection_peer.h"
#include "support/session_fakes.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::FakeQuerySourceOptions;
using test::FakeSchemaChoiceOptions;
using test::FakeTableSourceOptions;
using test::ReadFileBytes;

class SessionFiles : public testing::Test {
protected:
    void SetUp() override {
        // Every test runs against the second of the writer peers only; when that peer is not
        // available the whole test is skipped, with the reason the peer gives.
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds()[1]);
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        // A fresh database name per test keeps the sessions of one test from meeting data left by
        // another on the shared peer.
        app_ = std::make_unique<test::PeerApplication>(peer, test::FreshCollectionName("sessions"));
        // Both registrations happen before any test calls NewSession, since the factory builds the
        // fake source options and the collection destination options.
        test::RegisterSessionFakes();
        RegisterDestClasses();
    }
    void TearDown() override { app_.reset(); }

    // Sessions come from the application's own factory, so saving and loading go through the same
    // registered classes.
    TConvertSessionObjectFactory& Factory() { return app_->App().SessionObjectFactory(); }
    std::unique_ptr<TConvertSession> NewSession(const std::string& kind) {
        return Factory().CreateSession(TConvertTypeOptions::FromKind(kind));
    }
    // Column indexes are held zero-based in memory, while the saved file shows them one-based:
    // {"0", "2"} is written as "Columns=1|3".
    static void FillSource(TSourceOptions& source) {
        source.SelectedColumnIndexes = {"0", "2"};
        source.SelectedColumnNames = {"EMPNO", "JOB"};
        source.MapColumns = true;
        auto* table = dynamic_cast<FakeTableSourceOptions*>(&source);
        // Query options are also table options here, so the second cast keeps schema and table
        // name out of query sessions; their file has no SourceSchema or SourceTable key.
        if (table && !dynamic_cast<FakeQuerySourceOptions*>(table)) {
            table->SourceSchema = "SCOTT";
            table->SetItemName("EMP");
        }
    }
    // The "/" in "job/title" must survive the round trip; the names are written joined by "|" as
    // DestFields.
    static void FillCollection(TDestOptions& options) {
        auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(options);
        dest.Collection = "emp";
        dest.LoadType = "Replace";
        dest.FieldNames = {"empno", "job/title"};
    }
    // Only valid for the table-set kinds, whose source set is an N-item set with a choice; the
    // name with a space is written quoted: SelectedItems=EMP,"MY TABLE".
    static void FillChoice(TConvertSession& session) {
        auto& choice = dynamic_cast<FakeSchemaChoiceOptions&>(
            dynamic_cast<TNItemSourceSetOptions&>(session.SourceSetOptions()).Choice());
        choice.SourceSchema = "SCOTT";
        choice.SelectedItems = {"EMP", "MY TABLE"};
    }
    // Remembers the path in file_, so it must run before Reload, which reads that same file back.
    std::string SaveAndRead(TConvertSession& session, const std::string& name) {
        file_ = (scratch_ / name).string();
        session.SaveToFile(file_);
        return ReadFileBytes(file_);
    }
    std::unique_ptr<TConvertSession> Reload() { return Factory().CreateSessionFromFile(file_); }

    test::ScratchDir scratch_;
    std::unique_ptr<test::PeerApplication> app_;
    std::string file_;
};

// The expected text fixes each key, its order and the CRLF line ends; empty values such as
// "SourceStoreType=" and "LogFile=" are still written.
TEST_F(SessionFiles, TableToCollection) {
    auto session = NewSession("TableToMongoCollection");
    FillSource(session->SourceSetOptions().SourceOptions());
    FillCollection(session->DestSetOptions().DestOptions());
    EXPECT_EQ(
        SaveAndRead(*session, "emp.uld"),
        "[Convert]\r\n"
        "ConvertType=TableToMongoCollection\r\nSourceType=Table\r\nDestType=MongoCollection\r\n"
        "SourceStoreType=\r\n"
        "Columns=1|3\r\nSelectedColumnNames=EMPNO|JOB\r\nMapColumns=1\r\n"
        "SourceSchema=SCOTT\r\nShowViews=0\r\nSourceTable=EMP\r\n"
        "Collection=emp\r\nLoadType=Replace\r\nDestFields=empno|job/title\r\n"
        "LoadRowsType=\r\nLoadRows=0\r\nSkipRows=0\r\nErrorsToAllow=0\r\nLogFile=\r\n");
    // SameAs alone may not show which field differs, so the field list and load type are also
    // checked one by one.
    auto loaded = Reload();
    EXPECT_TRUE(loaded->SameAs(*session));
    auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(loaded->DestSetOptions().DestOptions());
    EXPECT_EQ(dest.FieldNames, (std::vector<std::string>{"empno", "job/title"}));
    EXPECT_EQ(dest.LoadType, "Replace");
}

TEST_F(SessionFiles, QueryToCollection) {
    auto session = NewSession("QueryToMongoCollection");
    auto& query =
        dynamic_cast<FakeQuerySourceOptions&>(session->SourceSetOptions().SourceOptions());
    FillSource(query);
    query.Sql = "select * from emp";
    FillCollection(session->DestSetOptions().DestOptions());
    EXPECT_EQ(
        SaveAndRead(*session, "emp.ulq"),
        "[Convert]\r\n"
        "ConvertType=QueryToMongoCollection\r\nSourceType=Query\r\nDestType=MongoCollection\r\n"
        "SourceStoreType=\r\n"
        "Columns=1|3\r\nSelectedColumnNames=EMPNO|JOB\r\nMapColumns=1\r\nSql=select * from emp\r\n"
        "Collection=emp\r\nLoadType=Replace\r\nDestFields=empno|job/title\r\n"
        "LoadRowsType=\r\nLoadRows=0\r\nSkipRows=0\r\nErrorsToAllow=0\r\nLogFile=\r\n");
    // The SQL text, spaces included, is written unquoted after MapColumns and must load back
    // unchanged.
    EXPECT_TRUE(Reload()->SameAs(*session));
}

// Many tables into one collection: the collection's keys, no item-map keys.
TEST_F(SessionFiles, TablesToOneCollection) {
    auto session = NewSession("TableSetToMongoCollection");
    FillChoice(*session);
    FillSource(session->SourceSetOptions().SourceOptions());
    FillCollection(session->DestSetOptions().DestOptions());
    // The single collection's keys follow the table keys, and no CollectionMaps or FieldsMaps key
    // is written for this kind.
    EXPECT_EQ(SaveAndRead(*session, "similar.uls"),
              "[Convert]\r\n"
              "ConvertType=TableSetToMongoCollection\r\nSourceType=TableSet\r\nDestType="
              "MongoCollection\r\n"
              "SourceStoreType=\r\n"
              "SourceSchema=SCOTT\r\nShowViews=0\r\nSelectedItems=EMP,\"MY TABLE\"\r\n"
              "Columns=1|3\r\nSelectedColumnNames=EMPNO|JOB\r\nMapColumns=1\r\nSourceTable=EMP\r\n"
              "Collection=emp\r\nLoadType=Replace\r\nDestFields=empno|job/title\r\n"
              "LoadRowsType=\r\nLoadRows=0\r\nSkipRows=0\r\nErrorsToAllow=0\r\nLogFile=\r\n");
    EXPECT_TRUE(Reload()->SameAs(*session));
}

// Many tables into many collections: the set's load type and the item map's
// three keys; "SourceSchema" and "ShowViews" keep their first place.
TEST_F(SessionFiles, TablesToCollections) {
    auto session = NewSession("TableSetToMongoCollectionSet");
    FillChoice(*session);
    FillSource(session->SourceSetOptions().SourceOptions());
    auto& set = dynamic_cast<TNItemDestSetOptions&>(session->DestSetOptions());
    // The load type belongs to the container here, so the file holds LoadType but no Collection or
    // DestFields key.
    dynamic_cast<TMongoCollectionsContainOptions&>(set.Container()).LoadType = "Append";
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMapOptions());
    // Each item is included flag, source and target; true is written as -1, so {true, "EMP",
    // "emp"} becomes "-1;EMP;emp".
    map.Items = {{true, "EMP", "emp"}, {true, "MY TABLE", "To Be Created"}};
    auto& columns = dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(map.DestColumns());
    // Each field map is stored under its item name; the entries are joined by commas, and the one
    // whose name has a space is quoted as a whole.
    columns.FieldsMaps.Add("EMP", "-1;EMPNO;empno;;0|0;ENAME;;;0|-1;JOB;job;;0");
    columns.FieldsMaps.Add("MY TABLE", "-1;A B;A B;;0");
    EXPECT_EQ(
        SaveAndRead(*session, "tables.ula"),
        "[Convert]\r\n"
        "ConvertType=TableSetToMongoCollectionSet\r\nSourceType=TableSet\r\nDestType="
        "MongoCollectionSet\r\n"
        "SourceStoreType=\r\n"
        "SourceSchema=SCOTT\r\nShowViews=0\r\nSelectedItems=EMP,\"MY TABLE\"\r\n"
        "Columns=1|3\r\nSelectedColumnNames=EMPNO|JOB\r\nMapColumns=1\r\nSourceTable=EMP\r\n"
        "LoadType=Append\r\n"
        "IncludeAllSourceItems=1\r\n"
        "CollectionMaps=-1;EMP;emp|-1;MY TABLE;To Be Created\r\n"
        "FieldsMaps=EMP=-1;EMPNO;empno;;0|0;ENAME;;;0|-1;JOB;job;;0,\"MY TABLE=-1;A B;A B;;0\"\r\n"
        "LoadRowsType=\r\nLoadRows=0\r\nSkipRows=0\r\nErrorsToAllow=0\r\nLogFile=\r\n");
    auto loaded = Reload();
    EXPECT_TRUE(loaded->SameAs(*session));
    auto& loadedMap = dynamic_cast<TNToNItemMapOptions&>(loaded->ItemMapOptions());
    // Besides equal item lists, both the map and the loaded session must count the same two items.
    EXPECT_EQ(loadedMap.Items, map.Items);
    EXPECT_EQ(loadedMap.GetItemCount(), 2);
    EXPECT_EQ(loaded->ItemCount(), 2);
}

}  // namespace
}  // namespace quarlen
