// "Replace" through whole runs of the real executor, on every peer: a run
// that ends complete swaps its rows in; a run that fails mid-way, runs out of
// its error allowance or is stopped leaves yesterday's documents exactly as
// they were and no scratch collection behind. A refused drop fails the item
// before anything is inserted, and a server that cannot rename falls back to
// dropping first, with a warning.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "convert/session_executor.h"
#include "dest/collection_dest_options.h"
#include "dest/dest_registration.h"
#include "dest/mongo_replace_load.h"
#include "session/convert_session.h"
#include "support/log_catcher.h"
#include "support/memory_session.h"
#include "support/mongo_collection_peer.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::TMemoryCatalogue;
using test::TMemoryDataReader;

// The peers that rename: the Java servers and the Python test server take
// "dropTarget"; FerretDB and the Python server told to act like it do not.
const std::vector<test::MongoPeerKind>& RenamingPeers() {
    static const std::vector<test::MongoPeerKind> kinds = [] {
        std::vector<test::MongoPeerKind> all = test::WriterPeerKinds();
        all.push_back({"PythonServer", [] {
                           return test::MongoPeer::PythonServer({"--max-wire-version", "8"});
                       }});
        all.push_back({"PythonServerNoDropTarget", [] {
                           return test::MongoPeer::PythonServer(
                               {"--max-wire-version", "8", "--no-drop-target"});
                       }});
        return all;
    }();
    return kinds;
}

const char* const kYesterday[] = {"{\"_id\": 101, \"v\": \"old\"}", "{\"_id\": 102, \"v\": \"old\"}",
                                  "{\"_id\": 103, \"v\": \"old\"}"};

class ReplaceRun {
public:
    ReplaceRun(const test::MongoPeer& peer, int batchSize) {
        std::string database = test::FreshCollectionName("replace");
        app_ = std::make_unique<test::PeerApplication>(peer, database);
        app_->Connection().BatchSize = batchSize;
        Peer = std::make_unique<test::PeerDatabase>(peer, database);
        RegisterDestClasses();
        factory_.AddDestRole("MongoCollection", "DestOptions", "MongoCollectionDestOptions");
        TMemoryCatalogue::Clear();
        for (const char* document : kYesterday) Peer->Insert("orders", document);
        Yesterday = Peer->ReadBack("orders");
    }
    ~ReplaceRun() {
        TMemoryCatalogue::Clear();
        Peer.reset();
        app_.reset();
    }

    // Five rows of today, into "orders" with "Replace".
    TMemoryDataReader& Table() {
        test::TMemoryCatalogue::Tables().erase("ORDERS");
        TSampleRows rows;
        for (int id = 1; id <= 5; ++id) rows.push_back({std::to_string(id), "new"});
        return TMemoryCatalogue::AddTable("ORDERS", TMemoryDataReader({"ID", "V"}, rows));
    }
    std::unique_ptr<TConvertSession> Session() {
        auto session = test::NewMemorySession(factory_, "TableToMongoCollection", "ORDERS");
        auto& dest =
            dynamic_cast<TMongoCollectionDestOptions&>(session->DestSetOptions().DestOptions());
        dest.Collection = "orders";
        dest.LoadType = "Replace";
        dest.FieldNames = {"_id", "v"};
        return session;
    }
    // The scratch collections of "orders" that exist now.
    std::vector<std::string> Scratches() {
        std::vector<std::string> found;
        for (const std::string& name : Peer->Dictionary.GetCollectionNames()) {
            long pid = 0;
            if (TMongoReplaceLoad::IsScratchOf(name, "orders", pid)) found.push_back(name);
        }
        return found;
    }

    std::unique_ptr<test::PeerDatabase> Peer;
    std::string Yesterday;
    TConvertSessionExecutor Executor;

private:
    std::unique_ptr<test::PeerApplication> app_;
    test::TMemorySessionObjectFactory factory_;
};

class ReplaceRuns : public testing::TestWithParam<test::MongoPeerKind> {
protected:
    void SetUp() override {
        peer_ = &test::SharedMongoPeer(GetParam());
        if (!peer_->Available()) GTEST_SKIP() << peer_->Missing();
    }
    test::MongoPeer* peer_ = nullptr;
};

// The five rows of Table() as they read back.
std::string TodayReadBack() {
    std::string text;
    for (int id = 1; id <= 5; ++id)
        text += "--- " + std::to_string(id - 1) + "\n_id\tint64\t" + std::to_string(id) +
                "\nv\tstring\t6e6577\n";
    return text;
}

TEST_P(ReplaceRuns, ACompleteRunSwapsInTheNewDocuments) {
    for (int batchSize : {1, 2}) {
        ReplaceRun run(*peer_, batchSize);
        run.Table();
        auto session = run.Session();
        run.Executor.SetSession(session.get());
        ASSERT_TRUE(run.Executor.Execute());
        EXPECT_EQ(run.Executor.Converter().Status().ErrorRows, 0);
        EXPECT_EQ(run.Peer->ReadBack("orders"), TodayReadBack()) << batchSize;
        EXPECT_TRUE(run.Scratches().empty()) << batchSize;
    }
}

// How a run is made to end before its last row.
struct EndingCase {
    const char* name;
    std::function<void(ReplaceRun&, TMemoryDataReader&, TConvertSession&)> arrange;
};

TEST_P(ReplaceRuns, ARunThatDoesNotEndCompleteLeavesYesterdaysCollection) {
    const EndingCase cases[] = {
        {"the cursor fails after 3 rows",
         [](ReplaceRun&, TMemoryDataReader& table, TConvertSession&) {
             table.FailNext = [](std::int64_t record) { return record == 3; };
             table.NextAdvancesOnFailure = false;
         }},
        {"more row errors than allowed",
         [](ReplaceRun&, TMemoryDataReader& table, TConvertSession& session) {
             session.MiscOptions().ErrorsToAllow = 1;
             table.FailValue = [](std::int64_t record, int) { return record >= 2; };
         }},
        {"stopped after 3 rows",
         [](ReplaceRun& run, TMemoryDataReader& table, TConvertSession&) {
             table.FailValue = [&run](std::int64_t record, int column) {
                 if (record == 3 && column == 0) run.Executor.Stop();
                 return false;
             };
         }},
    };
    for (const EndingCase& c : cases) {
        for (int batchSize : {1, 2}) {
            ReplaceRun run(*peer_, batchSize);
            TMemoryDataReader& table = run.Table();
            auto session = run.Session();
            c.arrange(run, table, *session);
            run.Executor.SetSession(session.get());
            run.Executor.Execute();
            EXPECT_EQ(run.Peer->ReadBack("orders"), run.Yesterday)
                << c.name << ", batch size " << batchSize;
            EXPECT_TRUE(run.Scratches().empty()) << c.name << ", batch size " << batchSize;
        }
    }
}

// A run killed mid-way leaves its scratch collection; the next Replace of
// the same collection removes it (and not a collection of another name).
TEST_P(ReplaceRuns, TheNextRunRemovesAScratchCollectionLeftBehind) {
    ReplaceRun run(*peer_, 2);
    const std::string leftover = TMongoReplaceLoad::ScratchName("orders", 999999999, 7);
    run.Peer->Insert(leftover, "{\"half\": 1}");
    run.Peer->Insert("orders-other", "{\"keep\": 1}");
    run.Table();
    auto session = run.Session();
    run.Executor.SetSession(session.get());
    ASSERT_TRUE(run.Executor.Execute());
    EXPECT_TRUE(run.Scratches().empty());
    EXPECT_EQ(run.Peer->ReadBack("orders-other"), "--- 0\nkeep\tint32\t1\n");
    EXPECT_EQ(run.Peer->ReadBack("orders"), TodayReadBack());
}

INSTANTIATE_TEST_SUITE_P(Peers, ReplaceRuns, testing::ValuesIn(RenamingPeers()),
                         [](const auto& info) { return std::string(info.param.name); });

// A user who may not drop collections: the item fails before any row is
// inserted, with the server's message, and the collection keeps exactly
// yesterday's documents; on a server that renames and on one that does not.
TEST(ReplaceRefusedDrop, FailsTheItemBeforeAnythingIsInserted) {
    for (bool renames : {true, false}) {
        std::vector<std::string> options = {"--max-wire-version", "8", "--fault",
                                            "drop=unauthorized"};
        if (!renames) options.push_back("--no-rename");
        QUARLEN_START_MONGO_PEER(server, test::MongoPeer::PythonServer(options));
        ReplaceRun run(*server, 2);
        run.Table();
        auto session = run.Session();
        run.Executor.SetSession(session.get());
        const std::size_t before = server->Records().size();
        test::LogCatcher errors(TLogLevel::Error);
        run.Executor.Execute();
        EXPECT_EQ(run.Peer->ReadBack("orders"), run.Yesterday) << renames;
        const std::vector<test::RecordedRequest> records = server->Records();
        for (std::size_t i = before; i < records.size(); ++i)
            EXPECT_NE(records[i].keys.rfind("insert,", 0), 0u) << renames;
        bool told = false;
        for (const std::string& line : errors.Lines())
            told = told || line.find("Command \"drop\" failed: not authorized on") !=
                               std::string::npos;
        EXPECT_TRUE(told) << renames << testing::PrintToString(errors.Lines());
    }
}

// Without renameCollection the collection is dropped before the first row,
// as it always was, and the run log says so in one warning line.
TEST(ReplaceWithoutRename, DropsFirstAndWarnsOnce) {
    QUARLEN_START_MONGO_PEER(server, test::MongoPeer::PythonServer(
                                         {"--max-wire-version", "8", "--no-rename"}));
    ReplaceRun run(*server, 2);
    run.Table();
    auto session = run.Session();
    run.Executor.SetSession(session.get());
    test::LogCatcher warnings(TLogLevel::Warn);
    ASSERT_TRUE(run.Executor.Execute());
    EXPECT_EQ(run.Peer->ReadBack("orders"), TodayReadBack());
    int lines = 0;
    for (const std::string& line : warnings.Lines())
        lines += line.find("Warning: the MongoDB server cannot rename collections") !=
                         std::string::npos
                     ? 1
                     : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(run.Scratches().empty());
}

}  // namespace
}  // namespace quarlen
