// Whole runs through the real executor: in-memory tables, the real collection
// options, item maps and writer, documents read back from the peers with
// pymongo. They show what only a run shows: the many-to-one writer prepared
// and emptied once, and the many-to-many items each in their collection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/session_executor.h"
#include "dest/collection_dest_options.h"
#include "dest/dest_registration.h"
#include "dest/n_to_n_item_map.h"
#include "session/convert_session.h"
#include "support/memory_session.h"
#include "support/mongo_collection_peer.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::TMemoryCatalogue;
using test::TMemoryDataReader;

std::string Hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string Int(const std::string& path, const std::string& value) {
    return path + "\tint64\t" + value + "\n";
}
std::string Text(const std::string& path, const std::string& value) {
    return path + "\tstring\t" + Hex(value) + "\n";
}

class SessionRuns : public testing::TestWithParam<test::MongoPeerKind> {
protected:
    void SetUp() override {
        test::MongoPeer& peer = test::SharedMongoPeer(GetParam());
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        std::string database = test::FreshCollectionName("runs");
        app_ = std::make_unique<test::PeerApplication>(peer, database);
        reader_ = std::make_unique<test::PeerDatabase>(peer, database);
        RegisterDestClasses();
        factory_.AddDestRole("MongoCollection", "DestOptions", "MongoCollectionDestOptions");
        TMemoryCatalogue::Clear();
        AddTable("T1", TMemoryDataReader({"ID", "NAME"}, {{"1", "a"}, {"2", "b"}}));
        AddTable("T2", TMemoryDataReader({"ID", "NAME", "EXTRA"}, {{"7", "x", "more"}}));
    }
    void TearDown() override {
        TMemoryCatalogue::Clear();
        reader_.reset();
        app_.reset();
    }
    static void AddTable(const std::string& name, TMemoryDataReader table) {
        TMemoryCatalogue::AddTable(name, std::move(table));
        TMemoryCatalogue::SetTables().push_back(name);
    }
    bool Run(TConvertSession& session) {
        TConvertSessionExecutor executor;
        executor.SetSession(&session);
        return executor.Execute();
    }

    std::unique_ptr<test::PeerApplication> app_;
    std::unique_ptr<test::PeerDatabase> reader_;
    test::TMemorySessionObjectFactory factory_;
};

// The first table writes its mapped column, every later table all its
// columns under their own names; "Replace" empties the collection once.
TEST_P(SessionRuns, TablesIntoOneCollection) {
    reader_->Insert("people", "{\"old\": 1}");
    auto session = test::NewMemorySession(factory_, "TableSetToMongoCollection");
    test::MemorySource(*session).AddSelectedColumn(0, "ID");
    auto& dest =
        dynamic_cast<TMongoCollectionDestOptions&>(session->DestSetOptions().DestOptions());
    dest.Collection = "people";
    dest.LoadType = "Replace";
    dest.FieldNames = {"key"};
    ASSERT_TRUE(Run(*session));
    EXPECT_EQ(reader_->ReadBack("people"), "--- 0\n" + Int("key", "1") + "--- 1\n" +
                                               Int("key", "2") + "--- 2\n" + Int("ID", "7") +
                                               Text("NAME", "x") + Text("EXTRA", "more"));
}

// Each item goes to its collection: a stored map for an existing collection,
// every column for one that is "To Be Created".
TEST_P(SessionRuns, TablesIntoCollections) {
    reader_->Insert("first", "{\"old\": 1}");
    auto session = test::NewMemorySession(factory_, "TableSetToMongoCollectionSet");
    auto& set = dynamic_cast<TNItemDestSetOptions&>(session->DestSetOptions());
    dynamic_cast<TMongoCollectionsContainOptions&>(set.Container()).LoadType = "Replace";
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMapOptions());
    map.Items = {{true, "T1", "first"}, {true, "T2", "To Be Created"}};
    dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(map.DestColumns())
        .FieldsMaps.Add("T1", "0;ID;;;0|-1;NAME;label;;0");
    ASSERT_TRUE(Run(*session));
    EXPECT_EQ(reader_->ReadBack("first"),
              "--- 0\n" + Text("label", "a") + "--- 1\n" + Text("label", "b"));
    EXPECT_EQ(reader_->ReadBack("T2"),
              "--- 0\n" + Int("ID", "7") + Text("NAME", "x") + Text("EXTRA", "more"));
}

// Batches of three: a duplicate _id in the second batch is found when the
// third is handed over, a value that cannot be stored fails its row at once
// after that. Each failed row, and only it, is in the bad-rows file, in the
// order the failures became known, and the counts are exact.
TEST_P(SessionRuns, BatchesReportEachFailedRowOnce) {
    app_->Connection().BatchSize = 3;
    test::ScratchDir scratch;
    TSampleRows rows;
    for (int id = 1; id <= 10; ++id) rows.push_back({std::to_string(id), "n" + std::to_string(id)});
    rows[3] = {"2", "again"};  // the fourth row repeats the second one's _id
    rows[9] = {"10", "{x:}"};  // not a JSON document: refused before any batch
    TMemoryDataReader table({"ID", "NAME"}, rows);
    table.BadFileName = (scratch / "dups_bad.csv").string();
    AddTable("DUPS", std::move(table));
    auto session = test::NewMemorySession(factory_, "TableToMongoCollection", "DUPS");
    auto& dest =
        dynamic_cast<TMongoCollectionDestOptions&>(session->DestSetOptions().DestOptions());
    dest.Collection = "dups";
    dest.FieldNames = {"_id", "name"};
    TConvertSessionExecutor executor;
    executor.SetSession(session.get());
    ASSERT_TRUE(executor.Execute());
    const TConvertStatus& status = executor.Converter().Status();
    EXPECT_EQ(status.ErrorRows, 2);
    EXPECT_EQ(status.ConvertedRows, 8);
    EXPECT_EQ(reader_->Count("dups"), 8);
    EXPECT_EQ(test::ReadFileBytes(scratch / "dups_bad.csv"),
              "\xEF\xBB\xBF\"2\",\"again\"\r\n\"10\",\"{x:}\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(Peers, SessionRuns, testing::ValuesIn(test::WriterPeerKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarlen
