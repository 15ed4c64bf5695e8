// The wire protocol as our Python test server records it: the bytes of
// requests, request IDs, the handshake, commands, inserts and cursors, on the
// legacy opcodes and on OP_MSG.
#include "mongo/mongo_wire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>

#include "mongo/mongo_wire_query.h"
#include "mongo/mongo_wire_reply.h"
#include "support/mongo_wire_fixtures.h"

namespace quarlen {
namespace {

using test::Doc;
using test::Le32;
using test::MessageOf;
using test::MongoPeer;
using test::OpenWire;
using test::ReadLe32;
using test::ReadLe64;

// Without the handshake the first recorded request is the one under test, and request IDs start at
// 1 for it.
const TMongoWireOptions kNoHandshake = test::WithoutHandshake();

TEST(WireExchange, PingIsTheFirstRequestByteForByte) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer());
    auto wire = OpenWire(*peer, "db", kNoHandshake);
    EXPECT_TRUE(wire->Ping());
    EXPECT_EQ(wire->Namespace(), "db");

    // The ping document is 15 bytes: a 4-byte length, one element (type 0x10 for int32, the 5-byte
    // name "ping\0", a 4-byte value) and a closing zero byte.
    std::string ping = Le32(15) + std::string("\x10ping\0", 6) + Le32(1) + std::string(1, '\0');
    // The message length is 54 = 16 header + 4 flags + 11 "admin.$cmd\0" + 4 skip + 4
    // numberToReturn + 15 document. The header holds requestID 1, responseTo 0 and OP_QUERY.
    std::string expected = Le32(54) + Le32(1) + Le32(0) + Le32(OP_QUERY) + Le32(0) +
                           std::string("admin.$cmd\0", 11) + Le32(0) + Le32(1) + ping;
    auto records = peer->Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bytes, expected);
}

// The isMaster handshake takes request ID 1 on admin.$cmd. At wire version 5 the client stays on
// OP_QUERY, so the ping that follows is ID 2 and also OP_QUERY.
TEST(WireExchange, HandshakeComesFirstAndOldServersKeepTheLegacyOpcodes) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--max-wire-version", "5"}));
    auto wire = OpenWire(*peer);
    EXPECT_EQ(wire->MaxWireVersion(), 5);
    EXPECT_FALSE(wire->UsesOpMsg());
    EXPECT_TRUE(wire->Ping());
    auto records = peer->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].opCode, OP_QUERY);
    EXPECT_EQ(records[0].requestId, 1);
    EXPECT_EQ(records[0].keys, "isMaster");
    EXPECT_NE(records[0].bytes.find(std::string("admin.$cmd\0", 11)), std::string::npos);
    EXPECT_EQ(records[1].opCode, OP_QUERY);
    EXPECT_EQ(records[1].requestId, 2);
}

// Record 0 is the handshake. Offset 16 is flagBits, right after the 16-byte header, and offset 20
// is the kind of the first section, 0 for the body. Ping goes to admin and RunCommand to the
// wire's own database. The string lengths 6 and 5 count each name with its terminating zero.
TEST(WireExchange, ModernServersGetCommandsAsOpMsgWithTheirDatabase) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer({"--max-wire-version", "8"}));
    auto wire = OpenWire(*peer, "shop");
    EXPECT_TRUE(wire->UsesOpMsg());
    EXPECT_TRUE(wire->Ping());
    wire->RunCommand(Doc({"ping", 1}));
    auto records = peer->Records();
    ASSERT_EQ(records.size(), 3u);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(records[i].opCode, OP_MSG);
        EXPECT_EQ(records[i].keys, "ping,$db");
        EXPECT_EQ(ReadLe32(records[i].bytes, 16), 0) << "flagBits";
        EXPECT_EQ(records[i].bytes[20], '\0') << "section kind";
    }
    EXPECT_NE(records[1].bytes.find(std::string("$db\0", 4) + Le32(6) + std::string("admin\0", 6)),
              std::string::npos);
    EXPECT_NE(records[2].bytes.find(std::string("$db\0", 4) + Le32(5) + std::string("shop\0", 5)),
              std::string::npos);
}

// The request ID after INT32_MAX wraps to 1, never to 0 or to a negative number.
TEST(WireExchange, RequestIdAfterTheLargestIsOne) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer());
    auto wire = OpenWire(*peer, "db", kNoHandshake);
    wire->SetNextRequestID(std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(wire->Ping());
    EXPECT_TRUE(wire->Ping());
    auto records = peer->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].requestId, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(records[1].requestId, 1);
}

// Without Open, Ping answers false instead of throwing, while Get raises not connected. Insert
// rejects a null document before looking at the connection.
TEST(WireExchange, UnopenedConnectionFailsRequestsAndPingAnswersFalse) {
    TMongoWire wire("db");
    EXPECT_FALSE(wire.Ping());
    EXPECT_EQ(wire.Namespace(), "db");
    EXPECT_EQ(MessageOf<EMongoNotConnected>([&] { wire.Get("c", nullptr); }),
              "MongoWire: not connected");
    EXPECT_EQ(MessageOf<EMongoException>([&] { wire.Insert("c", nullptr); }),
              "MongoWire.Insert: Doc required");
}

// FreeLoopbackPort gives a port with nothing listening, so the system refuses the connection. The
// message carries both host:port and the system's reason, and the wire stays disconnected.
TEST(WireExchange, FailedOpenNamesTheServerAndTheSystemsReason) {
    TMongoWire wire("db");
    const int port = test::FreeLoopbackPort();
    EXPECT_EQ(MessageOf<EMongoConnectFailed>([&] { wire.Open("127.0.0.1", port); }),
              "MongoWire: failed to connect to \"127.0.0.1:" + std::to_string(port) +
                  "\": Connection refused");
    EXPECT_FALSE(wire.Connected());
}

// Two requests are sent before either reply is read. Reading for the second also takes the first
// reply off the socket into its stream. Offset 8 of a reply is responseTo, which must equal the ID
// of its request.
TEST(WireExchange, ReplyToAnotherQueuedRequestWaitsInItsStream) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::PythonServer());
    auto wire = OpenWire(*peer, "db", kNoHandshake);
    TMemoryStream first, second;
    auto send = [&](TMemoryStream& stream) {
        // The two int32 values after the namespace are numberToSkip 0 and numberToReturn 1.
        // CloseMsg sends the message, registers `stream` for its reply and returns the request ID.
        wire->OpenMsg(OP_QUERY, 0, "$cmd");
        wire->Request().append(Le32(0) + Le32(1));
        SaveBSON(*Doc({"ping", 1}), wire->Request());
        return wire->CloseMsg(&stream);
    };
    std::int32_t firstID = send(first);
    std::int32_t secondID = send(second);
    wire->ReadMsg(secondID);
    EXPECT_EQ(ReadLe32(first.Data(), 8), firstID);
    EXPECT_EQ(ReadLe32(second.Data(), 8), secondID);
    first.Clear();
    // This reply was already delivered by the earlier read, so nothing new is written into the
    // cleared stream. The request then leaves the queue, and a third ReadMsg for it raises.
    wire->ReadMsg(firstID);  // already there: nothing is read
    EXPECT_EQ(first.Size(), 0u);
    EXPECT_EQ(MessageOf<EMongoException>([&] { wire->ReadMsg(firstID); }),
              "MongoWire: ReadMsg called on not queued requestID");
    EXPECT_TRUE(wire->Ping());
}

// Both protocol paths show the same behaviour.
class WireModes : public testing::TestWithParam<const char*> {
protected:
    // Scripted faults: "failmsg" replies ok: 0 with an errmsg, "failbare" replies ok: 0 without
    // one, and inserts into "slow" get a write concern error.
    void SetUp() override {
        peer_ = MongoPeer::PythonServer({"--max-wire-version", GetParam(), "--batch-size", "101",
                                         "--fault", "failmsg=ok0_errmsg", "--fault",
                                         "failbare=ok0_no_errmsg", "--fault",
                                         "slow=write_concern_error"});
        if (!peer_->Available()) GTEST_SKIP() << peer_->Missing();
        wire_ = OpenWire(*peer_);
    }
    void InsertNumbers(const std::string& collection, int count) {
        for (int i = 0; i < count; ++i)
            wire_->Insert(collection, Doc({"_id", i, "v", "row" + std::to_string(i)}));
    }
    // Wire version 5 means the legacy opcodes.
    bool Legacy() const { return std::string(GetParam()) == "5"; }

    std::unique_ptr<MongoPeer> peer_;
    std::unique_ptr<TMongoWire> wire_;
};

// The command is named by the first key of the document. Without an errmsg the text becomes
// "Unspecified error with ...", and an empty document has no name to give.
TEST_P(WireModes, RefusedCommandsNameTheCommand) {
    EXPECT_EQ(MessageOf<EMongoCommandError>([&] {
                  wire_->RunCommand(Doc({"failmsg", 1}));
              }),
              "Command \"failmsg\" failed: scripted command failure");
    EXPECT_EQ(MessageOf<EMongoCommandError>([&] {
                  wire_->RunCommand(Doc({"failbare", 1, "x", 2}));
              }),
              "Unspecified error with \"failbare\"");
    EXPECT_EQ(MessageOf<EMongoCommandError>([&] { wire_->RunCommand(NewBSONDocument()); }),
              "Command failed");
    EXPECT_EQ(wire_->RunCommand(Doc({"ping", 1}))->GetItem("ok").AsDouble(), 1.0);
}

// Record 0 is the handshake. writeConcern is sent only once set. The legacy path carries no $db
// key, because the database travels in the OP_QUERY namespace.
TEST_P(WireModes, InsertSendsOnlyInsertAndDocumentsUnlessAWriteConcernIsSet) {
    wire_->Insert("rows", Doc({"a", 1}));
    wire_->SetWriteConcern(Doc({"w", 1}));
    wire_->Insert("rows", Doc({"a", 2}));
    auto records = peer_->Records();
    ASSERT_EQ(records.size(), 3u);
    std::string db = Legacy() ? "" : ",$db";
    EXPECT_EQ(records[1].keys, "insert,documents" + db);
    EXPECT_EQ(records[2].keys, "insert,documents,writeConcern" + db);
}

// Write errors inside an ok reply, a duplicate key (E11000) and a write concern error, raise with
// the server's text. The connection stays open because the reply was whole.
TEST_P(WireModes, WriteErrorsInAnAcknowledgedReplyFailTheInsert) {
    wire_->Insert("rows", Doc({"_id", 7}));
    std::string duplicate = MessageOf<EMongoCommandError>([&] {
        wire_->Insert("rows", Doc({"_id", 7}));
    });
    EXPECT_EQ(duplicate.rfind("E11000 duplicate key error", 0), 0u) << duplicate;
    EXPECT_EQ(MessageOf<EMongoCommandError>([&] {
                  wire_->Insert("slow", Doc({"_id", 1}));
              }),
              "waiting for replication timed out");
    EXPECT_TRUE(wire_->Connected());
}

TEST_P(WireModes, GetAnswersTheFirstMatchOrSaysNoneCame) {
    InsertNumbers("rows", 3);
    IBSONDocumentPtr found = wire_->Get("rows", Doc({"_id", 2}));
    EXPECT_EQ(found->GetItem("v").AsString(), "row2");
    // The exclusion projection {v: 0} leaves only _id.
    IBSONDocumentPtr narrowed = wire_->Get("rows", Doc({"_id", 1}), Doc({"v", 0}));
    EXPECT_EQ(narrowed->Keys(), std::vector<std::string>{"_id"});
    EXPECT_EQ(MessageOf<EMongoQueryError>([&] {
                  wire_->Get("rows", Doc({"_id", 9}));
              }),
              "MongoWire.Get: no documents returned");
}

// Ten rows in batches of three: the query brings three, then three further batches bring 3, 3 and
// 1. NumberToSkip counts the rows delivered, and offset 16 of a legacy OP_GET_MORE is its reserved
// zero field.
TEST_P(WireModes, CursorWalksSeveralBatches) {
    InsertNumbers("rows", 10);
    std::size_t before = peer_->Records().size();
    TMongoWireQuery cursor(*wire_);
    cursor.SetNumberToReturn(3);
    cursor.Query("rows");
    IBSONDocumentPtr row = NewBSONDocument();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(cursor.Next(row)) << i;
        EXPECT_EQ(row->GetItem("_id").AsInt64(), i);
    }
    EXPECT_EQ(cursor.NumberToSkip(), 10);
    EXPECT_FALSE(cursor.Next(row));
    EXPECT_EQ(cursor.CursorID(), 0);
    auto records = peer_->Records();
    ASSERT_EQ(records.size(), before + 4) << "one query and three further batches";
    for (std::size_t i = before + 1; i < records.size(); ++i) {
        if (Legacy()) {
            EXPECT_EQ(records[i].opCode, OP_GET_MORE);
            EXPECT_EQ(ReadLe32(records[i].bytes, 16), 0) << "ZERO";
        } else {
            EXPECT_EQ(records[i].keys, "getMore,collection,batchSize,$db");
        }
    }
}

// An ID above 2^53 shows that the cursor ID is kept exactly, since no double could hold it.
// Leaving the scope sends the kill, and the next request goes out without waiting for a reply to
// it.
TEST_P(WireModes, DestroyingAnOpenCursorKillsItWithoutWaiting) {
    InsertNumbers("rows", 10);
    std::int64_t cursorID;
    std::size_t before;
    {
        TMongoWireQuery cursor(*wire_);
        cursor.SetNumberToReturn(2);
        cursor.Query("rows");
        ASSERT_TRUE(cursor.Next(NewBSONDocument()));
        cursorID = cursor.CursorID();
        ASSERT_GT(cursorID, std::int64_t{1} << 53)
            << "the test server hands out IDs that no double holds";
        before = peer_->Records().size();
    }
    EXPECT_TRUE(wire_->Ping()) << "the connection stays usable";
    // WaitForRecords waits for both the kill and the ping to be recorded. A legacy kill is 32
    // bytes: the 16-byte header, a zero field, a count of 1 and one 8-byte cursor ID.
    auto records = peer_->WaitForRecords(before + 2);
    ASSERT_EQ(records.size(), before + 2);
    const auto& kill = records[before];
    if (Legacy()) {
        EXPECT_EQ(kill.opCode, OP_KILL_CURSORS);
        ASSERT_EQ(kill.bytes.size(), 32u);
        EXPECT_EQ(ReadLe32(kill.bytes, 16), 0);
        EXPECT_EQ(ReadLe32(kill.bytes, 20), 1);
        EXPECT_EQ(ReadLe64(kill.bytes, 24), cursorID);
    } else {
        EXPECT_EQ(kill.keys, "killCursors,cursors,$db");
    }
    EXPECT_EQ(records[before + 1].keys.rfind("ping", 0), 0u);
}

// With a server batch size of 101, each of these results arrives whole in the first reply with
// cursor ID 0. So two queries produce exactly two records and no further batch.
TEST_P(WireModes, SingleBatchWithoutCursorNeedsNoFurtherRequest) {
    InsertNumbers("three", 3);
    std::size_t before = peer_->Records().size();
    TMongoWireQuery cursor(*wire_);
    IBSONDocumentPtr row = NewBSONDocument();
    cursor.Query("empty");
    EXPECT_EQ(cursor.CursorID(), 0);
    EXPECT_FALSE(cursor.Next(row));
    cursor.Query("three");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cursor.Next(row));
    EXPECT_FALSE(cursor.Next(row));
    EXPECT_EQ(peer_->Records().size(), before + 2);
    EXPECT_EQ(MessageOf<EMongoException>([&] { cursor.Next(nullptr); }),
              "MongoWireQuery.Next: Doc required");
}

// Commands and cursors of two threads share the one request buffer and the
// reply queue of the connection.
TEST_P(WireModes, CommandsAndCursorsFromTwoThreadsStayApart) {
    InsertNumbers("rows", 20);
    std::atomic<int> failures{0};
    std::thread commands([&] {
        for (int i = 0; i < 100; ++i) {
            try {
                if (wire_->Get("rows", Doc({"_id", i % 20}))->GetItem("_id").AsInt64() != i % 20)
                    ++failures;
            } catch (const std::exception&) {
                ++failures;
            }
        }
    });
    for (int round = 0; round < 20; ++round) {
        TMongoWireQuery cursor(*wire_);
        cursor.SetNumberToReturn(3);
        cursor.Query("rows");
        IBSONDocumentPtr row = NewBSONDocument();
        int count = 0;
        while (cursor.Next(row)) EXPECT_EQ(row->GetItem("_id").AsInt64(), count++);
        EXPECT_EQ(count, 20);
    }
    commands.join();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(wire_->Ping());
}

// Runs every WireModes test once on the legacy opcodes (version 5) and once on OP_MSG (version 8).
INSTANTIATE_TEST_SUITE_P(Protocols, WireModes, testing::Values("5", "8"), [](const auto& info) {
    return std::string(info.param) == "5" ? "Legacy" : "OpMsg";
});

}  // namespace
}  // namespace quarlen
