// Our client against MongoDB servers that no one here wrote:
// mongo-java-server 1.41.0 (legacy opcodes), 1.47.0 (OP_MSG) and FerretDB
// 1.24.2 (OP_MSG only).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mongo/mongo_wire.h"
#include "mongo/mongo_wire_query.h"
#include "support/mongo_wire_fixtures.h"

namespace quarlen {
namespace {

using test::Doc;
using test::MessageOf;
using test::MongoPeer;
using test::OpenWire;

// `start` is a plain function pointer, so the table entries must be lambdas without captures.
// `opMsg` is checked against what the handshake chose.
struct PeerCase {
    const char* name;
    std::unique_ptr<MongoPeer> (*start)();
    bool opMsg;  // the protocol the server is expected to be spoken to in
};

// Makes gtest print the case name instead of the raw bytes of the struct in failure output.
void PrintTo(const PeerCase& peer, std::ostream* out) { *out << peer.name; }

const PeerCase kPeers[] = {
    {"JavaServer1_41", [] { return MongoPeer::JavaServer("1.41.0"); }, false},
    {"JavaServer1_47", [] { return MongoPeer::JavaServer("1.47.0"); }, true},
    {"FerretDb", [] { return MongoPeer::FerretDb(); }, true},
};

class WirePeers : public testing::TestWithParam<PeerCase> {
protected:
    // A missing server skips the test. A server answering in the other protocol stops it before
    // any exchange, and the reported maxWireVersion shows which version the handshake saw.
    void SetUp() override {
        peer_ = GetParam().start();
        if (!peer_->Available()) GTEST_SKIP() << peer_->Missing();
        wire_ = OpenWire(*peer_, "quarlen");
        ASSERT_EQ(wire_->UsesOpMsg(), GetParam().opMsg)
            << "maxWireVersion " << wire_->MaxWireVersion();
    }
    // Row i gets value i * 1.5, so row 2 carries 3.0, which the first test reads back.
    void InsertRows(const std::string& collection, int count) {
        for (int i = 0; i < count; ++i)
            wire_->Insert(collection,
                          Doc({"_id", i, "name", "row " + std::to_string(i), "value", i * 1.5}));
    }
    std::unique_ptr<MongoPeer> peer_;
    std::unique_ptr<TMongoWire> wire_;
};

// Exercises a plain match, a projection and a miss. The projection {name: 1} still returns _id,
// because the server includes it unless excluded. An unmatched _id raises rather than returning
// null.
TEST_P(WirePeers, InsertsAndReadsBackOneDocument) {
    EXPECT_TRUE(wire_->Ping());
    InsertRows("people", 3);
    IBSONDocumentPtr found = wire_->Get("people", Doc({"_id", 2}));
    EXPECT_EQ(found->GetItem("name").AsString(), "row 2");
    EXPECT_DOUBLE_EQ(found->GetItem("value").AsDouble(), 3.0);

    IBSONDocumentPtr narrowed = wire_->Get("people", Doc({"_id", 1}), Doc({"name", 1}));
    EXPECT_EQ(narrowed->Keys(), (std::vector<std::string>{"_id", "name"}));

    EXPECT_EQ(MessageOf<EMongoQueryError>([&] {
                  wire_->Get("people", Doc({"_id", 42}));
              }),
              "MongoWire.Get: no documents returned");
}

// The second insert reuses _id 0. The server's own text must reach the exception, and the failed
// write must not leave an unread reply behind.
TEST_P(WirePeers, DuplicateKeyFailsTheInsertWithTheServersMessage) {
    InsertRows("people", 1);
    std::string message = MessageOf<EMongoCommandError>([&] {
        wire_->Insert("people", Doc({"_id", 0}));
    });
    EXPECT_NE(message.find("duplicate key"), std::string::npos) << message;
    EXPECT_TRUE(wire_->Ping()) << "the connection stays usable";
}

// Servers of OP_MSG answer "ok": 0; the older one fails the query itself,
// and that failure passes unchanged.
TEST_P(WirePeers, RefusedCommandNamesItself) {
    // One call is shared by both expectations, because the exception class depends on the
    // protocol: OP_MSG servers answer with ok: 0, and the legacy server fails the query.
    auto run = [&] { wire_->RunCommand(Doc({"quarlenNoSuchCommand", 1})); };
    std::string message =
        GetParam().opMsg ? MessageOf<EMongoCommandError>(run) : MessageOf<EMongoQueryError>(run);
    std::string prefix =
        GetParam().opMsg ? "Command \"quarlenNoSuchCommand\" failed: " : "MongoWire.Get: ";
    // rfind at position 0 matches only a prefix. The name must then appear after the prefix,
    // somewhere in the server's own part of the text.
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_NE(message.find("quarlenNoSuchCommand", prefix.size()), std::string::npos) << message;
}

// Twenty-five rows in batches of four come back as six full batches and one of a single row, in
// _id order.
TEST_P(WirePeers, QueriesOverSeveralBatchesAndKillsAnOpenCursor) {
    InsertRows("numbers", 25);
    TMongoWireQuery cursor(*wire_);
    cursor.SetNumberToReturn(4);
    cursor.Query("numbers");
    IBSONDocumentPtr row = NewBSONDocument();
    int count = 0;
    while (cursor.Next(row)) {
        EXPECT_EQ(row->GetItem("_id").AsInt64(), count);
        ++count;
    }
    EXPECT_EQ(count, 25);

    // The skip is reset before each new query, because the cursor advances NumberToSkip as it
    // hands out rows. Left at 25, it would skip every row.
    cursor.SetNumberToSkip(0);
    cursor.Query("numbers", Doc({"name", "row 7"}));
    ASSERT_TRUE(cursor.Next(row));
    EXPECT_EQ(row->GetItem("_id").AsInt64(), 7);
    EXPECT_FALSE(cursor.Next(row));

    cursor.SetNumberToSkip(0);
    cursor.Query("numbers");
    ASSERT_TRUE(cursor.Next(row));
    // After one row of a 25-row result read four at a time, the server still holds a cursor.
    // KillCursor must clear the ID locally and leave no reply unread.
    EXPECT_NE(cursor.CursorID(), 0) << "more batches wait on the server";
    cursor.KillCursor();
    EXPECT_EQ(cursor.CursorID(), 0);
    EXPECT_TRUE(wire_->Ping()) << "the connection stays in step after the kill";
    cursor.SetNumberToSkip(0);
    cursor.Query("numbers", Doc({"_id", 24}));
    ASSERT_TRUE(cursor.Next(row));
    EXPECT_EQ(row->GetItem("name").AsString(), "row 24");
}

// After the drop, Get reports no documents, and a cursor query simply yields nothing instead of
// raising.
TEST_P(WirePeers, DroppedCollectionIsEmpty) {
    InsertRows("scratch", 2);
    wire_->RunCommand(Doc({"drop", "scratch"}));
    EXPECT_EQ(MessageOf<EMongoQueryError>([&] { wire_->Get("scratch", nullptr); }),
              "MongoWire.Get: no documents returned");
    TMongoWireQuery cursor(*wire_);
    cursor.Query("scratch");
    EXPECT_FALSE(cursor.Next(NewBSONDocument()));
}

INSTANTIATE_TEST_SUITE_P(Servers, WirePeers, testing::ValuesIn(kPeers),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the handshake the legacy exchange is used whatever the server; the
// older server still takes it, cursors included.
TEST(WirePeersLegacy, JavaServerTakesTheLegacyExchangeWithoutHandshake) {
    // The server is started without the handshake, so MaxWireVersion stays 0 and the client picks
    // the legacy opcodes. Seven rows in batches of three need two further batches: 3, 3 and 1.
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.41.0"));
    auto wire = OpenWire(*peer, "quarlen", test::WithoutHandshake());
    EXPECT_EQ(wire->MaxWireVersion(), 0);
    for (int i = 0; i < 7; ++i) wire->Insert("rows", Doc({"_id", i}));
    TMongoWireQuery cursor(*wire);
    cursor.SetNumberToReturn(3);
    cursor.Query("rows");
    int count = 0;
    while (cursor.Next(NewBSONDocument())) ++count;
    EXPECT_EQ(count, 7);
}

}  // namespace
}  // namespace quarlen
