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

INSTANTIATE_TEST_SUITE_P(Peers, SessionRuns, testing::ValuesIn(test::WriterPeerKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarlen
