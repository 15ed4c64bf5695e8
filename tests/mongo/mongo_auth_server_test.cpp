// Authentication against our Python test server (MONGODB-CR, SCRAM-SHA-1,
// SCRAM-SHA-256, logout, scripted refusals) and against FerretDB (SCRAM-SHA-1
// and SCRAM-SHA-256).
#include <gtest/gtest.h>

#include <string>

#include "mongo/crypto.h"
#include "mongo/mongo_auth.h"
#include "mongo/mongo_wire_query.h"
#include "support/mongo_wire_fixtures.h"

namespace quarlen {
namespace {

using test::Doc;
using test::MessageOf;
using test::MongoPeer;
using test::OpenWire;
using test::ReadLe32;

const std::string kFailedAlice = "MongoWire: failed to authenticate as \"alice\"";

// Counts the recorded requests whose document starts with the key.
std::size_t CountCommands(const std::vector<test::RecordedRequest>& records,
                          const std::string& name) {
    std::size_t count = 0;
    for (const auto& record : records)
        count += record.keys.rfind(name + ",", 0) == 0 || record.keys == name;
    return count;
}

class AuthServer : public testing::TestWithParam<const char*> {
protected:
    void Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> options = {
            "--max-wire-version", GetParam(), "--require-auth", "--user",
            "db:alice:s3cret",    "--user",   "db:a=b,c:pw"};
        options.insert(options.end(), extra.begin(), extra.end());
        peer_ = MongoPeer::PythonServer(options);
        if (!peer_->Available()) GTEST_SKIP() << peer_->Missing();
        wire_ = OpenWire(*peer_);
    }
    std::string Db() const { return std::string(GetParam()) == "5" ? "" : ",$db"; }
    void ExpectAuthorized() { EXPECT_NO_THROW(wire_->Insert("rows", Doc({"x", 1}))); }
    void ExpectRefused() {
        EXPECT_EQ(MessageOf<EMongoCommandError>([&] {
                      wire_->Insert("rows", Doc({"x", 1}));
                  }),
                  "Command \"insert\" failed: command insert requires authentication");
    }

    std::unique_ptr<MongoPeer> peer_;
    std::unique_ptr<TMongoWire> wire_;
};

TEST_P(AuthServer, ChallengeResponseWithTheRightPassword) {
    Start();
    ExpectRefused();
    AuthenticateCR(*wire_, "alice", "s3cret");
    ExpectAuthorized();
    auto records = peer_->Records();
    EXPECT_EQ(CountCommands(records, "getnonce"), 1u);
    bool sent = false;
    for (const auto& record : records) sent |= record.keys == "authenticate,nonce,user,key" + Db();
    EXPECT_TRUE(sent);
}

TEST_P(AuthServer, WrongPasswordFailsWithoutShowingIt) {
    Start();
    EXPECT_EQ(MessageOf<EMongoAuthenticationFailed>(
                  [&] { AuthenticateCR(*wire_, "alice", "wrong-pass"); }),
              kFailedAlice);
    EXPECT_EQ(MessageOf<EMongoAuthenticationFailed>(
                  [&] { AuthenticateScramSha1(*wire_, "alice", "wrong-pass"); }),
              kFailedAlice);
    ExpectRefused();
    for (const auto& record : peer_->Records())
        EXPECT_EQ(record.bytes.find("wrong-pass"), std::string::npos)
            << "a password went over the wire";
}

TEST_P(AuthServer, RefusedChallengeResponseLeavesScramToSucceed) {
    Start({"--no-cr"});
    EXPECT_EQ(
        MessageOf<EMongoAuthenticationFailed>([&] { AuthenticateCR(*wire_, "alice", "s3cret"); }),
        kFailedAlice);
    AuthenticateScramSha1(*wire_, "alice", "s3cret");
    ExpectAuthorized();
    for (const auto& record : peer_->Records())
        EXPECT_EQ(record.bytes.find("s3cret"), std::string::npos);
}

TEST_P(AuthServer, ScramSendsAClosingStepOnlyWhenTheServerIsNotDone) {
    Start();
    AuthenticateScramSha1(*wire_, "alice", "s3cret");
    ExpectAuthorized();
    auto records = peer_->Records();
    EXPECT_EQ(CountCommands(records, "saslStart"), 1u);
    EXPECT_EQ(CountCommands(records, "saslContinue"), 2u);
    for (const auto& record : records) {
        if (record.keys.rfind("saslStart", 0) == 0) {
            EXPECT_EQ(record.keys, "saslStart,mechanism,payload" + Db());
        } else if (record.keys.rfind("saslContinue", 0) == 0) {
            EXPECT_EQ(record.keys, "saslContinue,payload,conversationId" + Db());
        }
    }
}

TEST_P(AuthServer, ScramDoneEarlySendsTwoCommands) {
    Start({"--scram-done-early"});
    AuthenticateScramSha1(*wire_, "alice", "s3cret");
    ExpectAuthorized();
    auto records = peer_->Records();
    EXPECT_EQ(CountCommands(records, "saslStart"), 1u);
    EXPECT_EQ(CountCommands(records, "saslContinue"), 1u);
}

TEST_P(AuthServer, ScramClientNonceIsFreshBase64Of24Bytes) {
    Start();
    AuthenticateScramSha1(*wire_, "alice", "s3cret");
    AuthenticateScramSha1(*wire_, "alice", "s3cret");
    const std::string bare = "n,,n=alice,r=";
    std::vector<std::string> nonces;
    for (const auto& record : peer_->Records()) {
        std::size_t at = record.bytes.find(bare);
        if (at == std::string::npos) continue;
        EXPECT_EQ(ReadLe32(record.bytes, at - 5), static_cast<std::int32_t>(bare.size() + 32))
            << "binary length";
        EXPECT_EQ(record.bytes[at - 1], '\0') << "binary subtype";
        nonces.push_back(record.bytes.substr(at + bare.size(), 32));
    }
    ASSERT_EQ(nonces.size(), 2u);
    EXPECT_NE(nonces[0], nonces[1]);
    for (const auto& nonce : nonces) EXPECT_EQ(Base64Decode(nonce).size(), 24u);
}

TEST_P(AuthServer, WrongServerSignatureFailsThoughTheProofWasAccepted) {
    Start({"--fault", "saslContinue=bad_server_signature"});
    EXPECT_EQ(MessageOf<EMongoAuthenticationFailed>(
                  [&] { AuthenticateScramSha1(*wire_, "alice", "s3cret"); }),
              kFailedAlice);
}

// A server (or someone between) that asks for too few rounds or for an
// extension gets no proof: the conversation ends after saslStart.
TEST_P(AuthServer, WeakeningChallengeEndsTheConversationWithItsReason) {
    struct Case {
        std::vector<std::string> options;
        std::string reason;
    };
    const Case cases[] = {
        {{"--scram-iterations", "1"},
         "the server asks for 1 SCRAM iterations, fewer than the 4096 required"},
        {{"--scram-iterations", "4095"},
         "the server asks for 4095 SCRAM iterations, fewer than the 4096 required"},
        {{"--fault", "saslStart=scram_extension"},
         "the server's SCRAM challenge requires an extension (m=) this client does not support"},
    };
    for (const Case& c : cases) {
        Start(c.options);
        EXPECT_EQ(MessageOf<EMongoAuthenticationFailed>(
                      [&] { AuthenticateScramSha1(*wire_, "alice", "s3cret"); }),
                  kFailedAlice + ": " + c.reason);
        ExpectRefused();
        auto records = peer_->Records();
        EXPECT_EQ(CountCommands(records, "saslStart"), 1u) << c.reason;
        EXPECT_EQ(CountCommands(records, "saslContinue"), 0u) << c.reason;
    }
}

TEST_P(AuthServer, UserNameWithEqualsAndCommaIsEscaped) {
    Start();
    AuthenticateScramSha1(*wire_, "a=b,c", "pw");
    ExpectAuthorized();
    bool escaped = false;
    for (const auto& record : peer_->Records())
        escaped |= record.bytes.find("n,,n=a=3Db=2Cc,r=") != std::string::npos;
    EXPECT_TRUE(escaped);
}

TEST_P(AuthServer, LogoutEndsTheAuthentication) {
    Start();
    AuthenticateCR(*wire_, "alice", "s3cret");
    ExpectAuthorized();
    Logout(*wire_);
    ExpectRefused();
}

TEST_P(AuthServer, RefusedLogoutRaises) {
    Start({"--fault", "logout=ok0_errmsg"});
    EXPECT_EQ(MessageOf<EMongoException>([&] { Logout(*wire_); }), "MongoWire: logout failed");
}

INSTANTIATE_TEST_SUITE_P(Protocols, AuthServer, testing::Values("5", "8"), [](const auto& info) {
    return std::string(info.param) == "5" ? "Legacy" : "OpMsg";
});

class AuthFerretDb : public testing::Test {
protected:
    void SetUp() override {
        peer_ = MongoPeer::FerretDb("alice", "s3cret", "quarlen");
        if (!peer_->Available()) GTEST_SKIP() << peer_->Missing();
        wire_ = OpenWire(*peer_, "quarlen");
    }
    std::unique_ptr<MongoPeer> peer_;
    std::unique_ptr<TMongoWire> wire_;
};

TEST_F(AuthFerretDb, ScramWithTheRightPasswordThenInsertsAndQueries) {
    AuthenticateScramSha1(*wire_, "alice", "s3cret");
    for (int i = 0; i < 5; ++i) wire_->Insert("rows", Doc({"_id", i, "v", i * 10}));
    TMongoWireQuery cursor(*wire_);
    cursor.SetNumberToReturn(2);
    cursor.Query("rows");
    IBSONDocumentPtr row = NewBSONDocument();
    int count = 0;
    while (cursor.Next(row)) EXPECT_EQ(row->GetItem("v").AsInt64(), 10 * count++);
    EXPECT_EQ(count, 5);
}

TEST_F(AuthFerretDb, ScramSha256RightAndWrongPassword) {
    EXPECT_EQ(MessageOf<EMongoAuthenticationFailed>(
                  [&] { AuthenticateScramSha256(*wire_, "alice", "s3creT"); }),
              kFailedAlice);
    AuthenticateScramSha256(*wire_, "alice", "s3cret");
    wire_->Insert("rows", Doc({"_id", 1}));
    EXPECT_TRUE(wire_->Ping());
}

// FerretDB stores the SASLprep'd password: the same password typed with a
// no-break space and a ligature still logs on with SCRAM-SHA-256.
TEST(AuthFerretDbSaslPrep, PasswordInAnotherUnicodeFormLogsOn) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::FerretDb("bob", "my file", "quarlen"));
    auto wire = OpenWire(*peer, "quarlen");
    AuthenticateScramSha256(*wire, "bob", "my\xC2\xA0\xEF\xAC\x81le");
    EXPECT_NO_THROW(wire->Insert("rows", Doc({"_id", 1})));
    auto other = OpenWire(*peer, "quarlen");
    EXPECT_EQ(
        MessageOf<std::exception>([&] { AuthenticateScramSha256(*other, "bob", "my file\x07"); }),
        "The password cannot be used with SCRAM-SHA-256: it holds a character that "
        "SASLprep prohibits (a control, private-use, non-character or similar code point).");
}

TEST_F(AuthFerretDb, HandshakeOffersTheMechanismsOfTheUser) {
    TMongoWireOptions options;
    options.SaslSupportedMechsFor = "quarlen.alice";
    auto wire = OpenWire(*peer_, "quarlen", options);
    EXPECT_EQ(wire->SaslSupportedMechs(),
              (std::vector<std::string>{"SCRAM-SHA-1", "SCRAM-SHA-256"}));
}

TEST_F(AuthFerretDb, WrongPasswordAndChallengeResponseFail) {
    EXPECT_EQ(MessageOf<EMongoAuthenticationFailed>(
                  [&] { AuthenticateScramSha1(*wire_, "alice", "nope"); }),
              kFailedAlice);
    EXPECT_EQ(
        MessageOf<EMongoAuthenticationFailed>([&] { AuthenticateCR(*wire_, "alice", "s3cret"); }),
        kFailedAlice);
    EXPECT_EQ(MessageOf<EMongoAuthenticationFailed>(
                  [&] { AuthenticateScramSha1(*wire_, "mallory", "s3cret"); }),
              "MongoWire: failed to authenticate as \"mallory\"");
    AuthenticateScramSha1(*wire_, "alice", "s3cret");
    EXPECT_TRUE(wire_->Ping());
}

}  // namespace
}  // namespace quarlen
