// Batch inserts against our Python test server, which announces small
// limits in its handshake and records every request: the documents go out
// in insert messages none of which is above the limits, every document
// carried; a document no message could carry is refused alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mongo/mongo_wire.h"
#include "support/mongo_wire_fixtures.h"

namespace quarlen {
namespace {

using test::Doc;
using test::MongoPeer;
using test::OpenWire;

// `count` documents {_id: i, text: "x" * size} back to back.
std::string Documents(int count, std::size_t size, std::vector<std::size_t>& ends) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        SaveBSON(*Doc({"_id", i, "text", std::string(size, 'x')}), bytes, false);
        ends.push_back(bytes.size());
    }
    return bytes;
}

struct SplitCase {
    const char* name;
    const char* wireVersion;  // "5": insert commands over OP_QUERY, "8": OP_MSG
    std::vector<std::string> limits;
    int documents;
    std::size_t textSize;
    int maxPerMessage;       // the most documents one insert may carry
    std::size_t maxMessage;  // the most bytes one insert may have
    int expectedInserts;     // 0: more than one, the exact number left to the sizes
};

const SplitCase kSplitCases[] = {
    {"CountLimitOverOpMsg", "8", {"--max-write-batch-size", "3"}, 10, 10, 3, 48000000, 4},
    {"CountLimitOverOpQuery", "5", {"--max-write-batch-size", "3"}, 10, 10, 3, 48000000, 4},
    {"SizeLimitOverOpMsg", "8", {"--max-message-size", "2000"}, 30, 100, 100000, 2000, 0},
    {"SizeLimitOverOpQuery", "5", {"--max-message-size", "2000"}, 30, 100, 100000, 2000, 0},
    {"OneInsertWithinTheLimits", "8", {}, 50, 10, 100000, 48000000, 1},
    // A server that takes much more still gets parts of the program's own size...
    {"OwnSizeLimitOverOpMsg", "8", {}, 24, 200000, 100000, kMaxInsertPartBytes, 3},
    {"OwnSizeLimitOverOpQuery", "5", {}, 24, 200000, 100000, kMaxInsertPartBytes, 3},
    // ...and a document larger than that goes alone.
    {"LargerDocumentsOneByOne", "8", {}, 3, 3000000, 1, 48000000, 3},
};

class WireBatchSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(WireBatchSplit, InsertsStayWithinTheAnnouncedLimits) {
    const SplitCase& c = GetParam();
    std::vector<std::string> options = {"--max-wire-version", c.wireVersion};
    options.insert(options.end(), c.limits.begin(), c.limits.end());
    QUARLEN_START_MONGO_PEER(server, MongoPeer::PythonServer(options));
    auto wire = OpenWire(*server);
    std::vector<std::size_t> ends;
    std::string documents = Documents(c.documents, c.textSize, ends);
    TMongoInsertOutcome outcome;
    wire->InsertMany("rows", documents, ends, outcome);
    EXPECT_EQ(outcome.Answered, ends.size());
    EXPECT_TRUE(outcome.Errors.empty());

    int inserts = 0;
    int carried = 0;
    for (const auto& record : server->Records()) {
        if (record.keys.rfind("insert,", 0) != 0) continue;
        ++inserts;
        carried += record.documents;
        EXPECT_LE(record.documents, c.maxPerMessage);
        EXPECT_LE(record.bytes.size(), c.maxMessage);
        EXPECT_EQ(record.opCode, std::string(c.wireVersion) == "8" ? OP_MSG : OP_QUERY);
    }
    EXPECT_EQ(carried, c.documents);
    if (c.expectedInserts > 0)
        EXPECT_EQ(inserts, c.expectedInserts);
    else
        EXPECT_GT(inserts, 1);
}

INSTANTIATE_TEST_SUITE_P(Limits, WireBatchSplit, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A document larger than any message the server takes is refused alone,
// with the sizes in its message; the documents around it are written.
TEST(WireBatch, DocumentBeyondTheMessageLimitIsRefusedAlone) {
    for (const char* version : {"5", "8"}) {
        QUARLEN_START_MONGO_PEER(server, MongoPeer::PythonServer({"--max-wire-version", version,
                                                                  "--max-message-size", "2000"}));
        auto wire = OpenWire(*server);
        std::string documents;
        std::vector<std::size_t> ends;
        for (std::size_t size : {10u, 3000u, 10u}) {
            SaveBSON(*Doc({"_id", static_cast<int>(ends.size()), "text", std::string(size, 'x')}),
                     documents, false);
            ends.push_back(documents.size());
        }
        TMongoInsertOutcome outcome;
        wire->InsertMany("rows", documents, ends, outcome);
        EXPECT_EQ(outcome.Answered, 3u) << version;
        ASSERT_EQ(outcome.Errors.size(), 1u) << version;
        EXPECT_EQ(outcome.Errors[0].Index, 1u) << version;
        EXPECT_NE(outcome.Errors[0].Message.find("the document of 3025 bytes is larger than the "
                                                 "server takes ("),
                  std::string::npos)
            << outcome.Errors[0].Message;
        int carried = 0;
        for (const auto& record : server->Records()) carried += record.documents;
        EXPECT_EQ(carried, 2) << version;
    }
}

struct RefusalCase {
    const char* wireVersion;
    const char* fault;
    const char* message;
};

// An insert the server refuses as a whole (a failed command, a legacy
// query failure) is answered: every document of it fails with the
// server's message, and the connection stays in step for the next request.
TEST(WireBatch, InsertRefusedAsAWholeFailsEachOfItsDocuments) {
    const RefusalCase cases[] = {
        {"8", "ok0_errmsg", "Command \"insert\" failed: scripted command failure"},
        {"5", "ok0_errmsg", "Command \"insert\" failed: scripted command failure"},
        {"5", "query_failure", "MongoWire.Get: scripted query failure"},
    };
    for (const RefusalCase& c : cases) {
        QUARLEN_START_MONGO_PEER(
            server, MongoPeer::PythonServer({"--max-wire-version", c.wireVersion, "--fault",
                                             std::string("refused=") + c.fault}));
        auto wire = OpenWire(*server);
        std::vector<std::size_t> ends;
        std::string documents = Documents(3, 10, ends);
        TMongoInsertOutcome outcome;
        wire->InsertMany("refused", documents, ends, outcome);
        EXPECT_EQ(outcome.Answered, 3u) << c.fault;
        ASSERT_EQ(outcome.Errors.size(), 3u) << c.fault;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(outcome.Errors[i].Index, i) << c.fault;
            EXPECT_EQ(outcome.Errors[i].Message, c.message) << c.fault;
        }
        EXPECT_TRUE(wire->Ping()) << c.fault;
    }
}

}  // namespace
}  // namespace quarlen
