// Replies broken on purpose by our Python test server: broken framing leaves
// the connection closed with the protocol's message; failures inside a whole
// reply keep it open and in step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mongo/bson_errors.h"
#include "mongo/mongo_wire.h"
#include "mongo/mongo_wire_query.h"
#include "support/mongo_wire_fixtures.h"

namespace quarlen {
namespace {

using test::Doc;
using test::MessageOf;
using test::MongoPeer;
using test::OpenWire;

// Each entry pairs a scripted fault with what the client must do about it: `message` is compared
// exactly after the "{id}" substitution. `staysConnected` is true for failures inside a complete
// reply and false where the framing itself broke. `raise` runs the call and returns the message of
// its expected exception class, so one comparison checks both class and text.
struct FaultCase {
    const char* kind;     // the fault the server plays
    std::string message;  // what our client raises; "{id}" is the request ID + 1000
    bool staysConnected;
    std::function<std::string(const std::function<void()>&)> raise;  // the expected exception class
};

// Turns the template MessageOf<E> into an ordinary function, so a table entry can carry its
// expected exception class as a value of the std::function field.
template <class E>
std::string Raises(const std::function<void()>& call) {
    return MessageOf<E>(call);
}

// Each kind is both the fault name and the collection queried, since SetUp registers every entry
// as "kind=kind".
const FaultCase kGetFaults[] = {
    {"truncated", "MongoWire: response aborted", false, Raises<EMongoException>},
    {"short_header", "MongoWire: invalid response", false, Raises<EMongoException>},
    {"close", "MongoWire: invalid response", false, Raises<EMongoException>},
    {"negative_length", "MongoWire: invalid response", false, Raises<EMongoException>},
    // Refused at once: waiting for the 64 MiB would end in "response aborted"
    // when the server gives up.
    {"huge_length", "MongoWire: invalid response", false, Raises<EMongoException>},
    {"unknown_response_to", "MongoWire: unexpected response, requestID:{id}", false,
     Raises<EMongoTransferError>},
    {"query_failure", "MongoWire.Get: scripted query failure", true, Raises<EMongoQueryError>},
    {"cursor_not_found", "MongoWire.Get: cursor not found", true, Raises<EMongoQueryError>},
    {"bad_element_type", "Unknown BSON element type 20 at offset 00000004", true,
     Raises<EBSONException>},
    {"unterminated_string", "BSON string incorrectly terminated at offset 00000004", true,
     Raises<EBSONException>},
    {"bad_document_length", "Less BSON data than declared", true, Raises<EBSONException>},
};

// The faults play on collections named after them, on one server per protocol.
class WireFaults : public testing::TestWithParam<const char*> {
protected:
    // Besides one fault per table entry, getmore=cursor_not_found makes every further-batch
    // request fail, which the cursor test below needs once its first batch is used up. The test is
    // skipped when the server cannot be started.
    void SetUp() override {
        std::vector<std::string> options = {"--max-wire-version", GetParam(), "--fault",
                                            "getmore=cursor_not_found"};
        for (const auto& fault : kGetFaults)
            options.insert(options.end(), {"--fault", std::string(fault.kind) + "=" + fault.kind});
        peer_ = MongoPeer::PythonServer(options);
        if (!peer_->Available()) GTEST_SKIP() << peer_->Missing();
    }
    std::unique_ptr<MongoPeer> peer_;
};

// Each fault gets a fresh connection, because the faults that break framing leave the previous one
// closed.
TEST_P(WireFaults, GetReportsEachFaultAndDropsAStreamItCannotTrust) {
    for (const auto& fault : kGetFaults) {
        SCOPED_TRACE(fault.kind);
        auto wire = OpenWire(*peer_);
        std::string expected = fault.message;
        // The ID is read before Get takes it, so the expected text names the ID the server
        // deliberately mismatched: with a next ID of 3 the message ends "requestID:1003".
        if (auto at = expected.find("{id}"); at != std::string::npos)
            expected.replace(at, 4, std::to_string(wire->NextRequestID() + 1000));
        EXPECT_EQ(fault.raise([&] { wire->Get(fault.kind, Doc({"a", 1})); }), expected);
        EXPECT_EQ(wire->Connected(), fault.staysConnected);
        if (fault.staysConnected) {
            EXPECT_TRUE(wire->Ping()) << "the next reply is read in step";
        } else {
            // Once the stream is dropped, requests fail at once as not connected instead of
            // reading from a socket in an unknown position.
            EXPECT_EQ(MessageOf<EMongoNotConnected>([&] { wire->Get("rows", nullptr); }),
                      "MongoWire: not connected");
            // The same TMongoWire object reconnects, so a dropped connection is recoverable
            // without rebuilding the client.
            wire->Open(peer_->Host(), peer_->Port());
            EXPECT_TRUE(wire->Ping()) << "Open reconnects";
        }
    }
}

// The failed query leaves the cursor empty rather than stale. With five rows and batches of two,
// the third Next needs a further batch, which the getmore fault answers with cursor not found. The
// connection stays open because that reply was whole.
TEST_P(WireFaults, CursorReportsQueryFailuresAndLostCursors) {
    auto wire = OpenWire(*peer_);
    TMongoWireQuery cursor(*wire);
    EXPECT_EQ(MessageOf<EMongoQueryError>([&] { cursor.Query("query_failure"); }),
              "MongoWire.Query: scripted query failure");
    EXPECT_FALSE(cursor.Next(NewBSONDocument()));

    for (int i = 0; i < 5; ++i) wire->Insert("rows", Doc({"_id", i}));
    cursor.SetNumberToReturn(2);
    cursor.Query("rows");
    IBSONDocumentPtr row = NewBSONDocument();
    EXPECT_TRUE(cursor.Next(row));
    EXPECT_TRUE(cursor.Next(row));
    EXPECT_EQ(MessageOf<EMongoQueryError>([&] { cursor.Next(row); }),
              "MongoWire.Query: cursor not found");
    EXPECT_TRUE(wire->Connected());
}

// A truncated first batch drops the connection, so reusing the cursor raises not connected rather
// than reading leftover bytes.
TEST_P(WireFaults, TruncatedBatchLeavesTheCursorUnusable) {
    auto wire = OpenWire(*peer_);
    TMongoWireQuery cursor(*wire);
    EXPECT_EQ(MessageOf<EMongoException>([&] { cursor.Query("truncated"); }),
              "MongoWire: response aborted");
    EXPECT_FALSE(wire->Connected());
    EXPECT_EQ(MessageOf<EMongoNotConnected>([&] { cursor.Query("rows"); }),
              "MongoWire: not connected");
}

// Names the instances by protocol: wire version 5 keeps the legacy opcodes, and 8 uses OP_MSG.
INSTANTIATE_TEST_SUITE_P(Protocols, WireFaults, testing::Values("5", "8"), [](const auto& info) {
    return std::string(info.param) == "5" ? "Legacy" : "OpMsg";
});

}  // namespace
}  // namespace quarlen
