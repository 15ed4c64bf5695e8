// The digests and messages of MONGODB-CR and SCRAM-SHA-1 against published
// and independently computed values.
#include "mongo/mongo_auth.h"

#include <gtest/gtest.h>

#include <string>

#include "mongo/crypto.h"

namespace quarlen {
namespace {

// The expected values were computed with Python's hashlib:
//   md5(b"user:mongo:pencil").hexdigest()
//   md5((nonce + user + digest).encode()).hexdigest()
TEST(AuthDigests, MongoPasswordDigestAndCRKey) {
    EXPECT_EQ(MongoPasswordDigest("user", "pencil"), "1c33006ec1ffd90f9cadcbcc0e118200");
    EXPECT_EQ(MongoCRKey("2375531c32080ae8", "user", "pencil"), "21742f26431831d5cfca035a08c5bdf6");
    // Texts are hashed as UTF-8.
    EXPECT_EQ(MongoPasswordDigest("j\xC3\xB6rg", "p\xC3\xA4ssword"),
              "7c82d6ab364ea6b8b13d7850f6ccd1d6");
    EXPECT_EQ(MongoCRKey("a1b2", "j\xC3\xB6rg", "p\xC3\xA4ssword"),
              "e77f8394950f6c5bf8145f31d0dffe1f");
}

TEST(AuthDigests, UserNameEscapesEqualsThenComma) {
    EXPECT_EQ(ScramEscapeUserName("a=b,c"), "a=3Db=2Cc");
    EXPECT_EQ(ScramEscapeUserName("=,"), "=3D=2C");
    EXPECT_EQ(ScramEscapeUserName("plain"), "plain");
    TScramClient scram(kScramSha1, "a=b,c", "secret", "NONCE");
    EXPECT_EQ(scram.ClientFirstMessage(), "n,,n=a=3Db=2Cc,r=NONCE");
}

TEST(AuthDigests, ServerFirstMessageItemsInAnyOrder) {
    for (const char* message :
         {"r=abcXYZ,s=QSXCR+Q6sek8bf92,i=4096", "i=4096,s=QSXCR+Q6sek8bf92,r=abcXYZ",
          "s=QSXCR+Q6sek8bf92,x=ignored,i=4096,r=abcXYZ"}) {
        TScramServerFirst first = ParseScramServerFirst(message);
        EXPECT_EQ(first.nonce, "abcXYZ") << message;
        EXPECT_EQ(first.salt, "QSXCR+Q6sek8bf92") << message;
        EXPECT_EQ(first.iterations, 4096u) << message;
    }
}

TEST(AuthDigests, ServerFirstMessageStopsAtAnItemWithoutName) {
    TScramServerFirst first = ParseScramServerFirst("r=abc,bad,s=c2FsdA==,i=1");
    EXPECT_EQ(first.nonce, "abc");
    EXPECT_EQ(first.salt, "");
    EXPECT_EQ(first.iterations, 0u);
}

TEST(AuthDigests, IterationCountMustBeDigits) {
    for (const char* count : {"i=", "i=12x", "i=-5", "i= 7", "i=99999999999"})
        EXPECT_EQ(ParseScramServerFirst(std::string("r=a,s=c2FsdA==,") + count).iterations, 0u)
            << count;
}

// RFC 5802, section 5: user "user", password "pencil" (used as is there).
TEST(AuthScram, Rfc5802Example) {
    TScramClient scram(kScramSha1, "user", "pencil", "fyko+d2lbbFgONRv9qkxdawL");
    EXPECT_EQ(scram.ClientFirstMessage(), "n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL");
    auto final = scram.ClientFinalMessage(
        "r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096");
    ASSERT_TRUE(final);
    EXPECT_EQ(*final,
              "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=");
    EXPECT_TRUE(scram.VerifyServerFinal("v=rmF9pqV8S7suAoZWja4dJRkFsKQ="));
    EXPECT_FALSE(scram.VerifyServerFinal("v=rmF9pqV8S7suAoZWja4dJRkFsKQ"));
    EXPECT_FALSE(scram.VerifyServerFinal("v=AmF9pqV8S7suAoZWja4dJRkFsKQ="));
}

// RFC 7677, section 3: the same conversation with SHA-256.
TEST(AuthScram, Rfc7677Example) {
    TScramClient scram(kScramSha256, "user", "pencil", "rOprNGfwEbeRWgbNEkqO");
    EXPECT_EQ(scram.ClientFirstMessage(), "n,,n=user,r=rOprNGfwEbeRWgbNEkqO");
    auto final = scram.ClientFinalMessage(
        "r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096");
    ASSERT_TRUE(final);
    EXPECT_EQ(*final,
              "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
              "p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=");
    EXPECT_TRUE(scram.VerifyServerFinal("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="));
    // The SHA-1 signature of the same exchange is not accepted.
    EXPECT_FALSE(scram.VerifyServerFinal("v=rmF9pqV8S7suAoZWja4dJRkFsKQ="));
}

TEST(AuthScram, UnacceptableServerFirstMessagesGiveNoProof) {
    const char* messages[] = {
        "r=someoneElse123,s=QSXCR+Q6sek8bf92,i=4096",  // does not extend our nonce
        "s=QSXCR+Q6sek8bf92,i=4096",                   // no nonce
        "r=fyko+d2lbbFgONRv9qkxdawL3rfc,i=4096",       // no salt
        "r=fyko+d2lbbFgONRv9qkxdawL3rfc,s=QSXCR+Q6sek8bf92,i=0",
        "r=fyko+d2lbbFgONRv9qkxdawL3rfc,s=QSXCR+Q6sek8bf92,i=",
        "r=fyko+d2lbbFgONRv9qkxdawL3rfc,s=not*base64,i=4096",
        "r=fyko+d2lbbFgONRv9qkxdawL3rfc,s=QSXCR+Q6sek8bf92,i=2000000000",  // would hash for hours
    };
    for (const char* message : messages) {
        TScramClient scram(kScramSha1, "user", "pencil", "fyko+d2lbbFgONRv9qkxdawL");
        EXPECT_FALSE(scram.ClientFinalMessage(message)) << message;
        EXPECT_FALSE(scram.VerifyServerFinal("v=rmF9pqV8S7suAoZWja4dJRkFsKQ=")) << message;
    }
}

// Challenges that would weaken the exchange are refused before any proof is
// computed, and the refusal says why; the lowest accepted count still works.
TEST(AuthScram, WeakeningChallengesAreRefusedWithTheirReason) {
    const std::string nonce = "r=fyko+d2lbbFgONRv9qkxdawL3rfc,s=QSXCR+Q6sek8bf92,";
    struct Case {
        std::string message;
        std::string refusal;  // "" when a proof is given
    };
    const std::string tooFew = " SCRAM iterations, fewer than the 4096 required";
    const std::string extension =
        "the server's SCRAM challenge requires an extension (m=) this client does not support";
    const Case cases[] = {
        {nonce + "i=1", "the server asks for 1" + tooFew},
        {nonce + "i=4095", "the server asks for 4095" + tooFew},
        {nonce + "i=4096", ""},
        {"m=ext," + nonce + "i=4096", extension},
        {nonce + "i=4096,m=ext", extension},
        {"m=," + nonce + "i=1", extension},
    };
    for (const Case& c : cases) {
        TScramClient scram(kScramSha1, "user", "pencil", "fyko+d2lbbFgONRv9qkxdawL");
        EXPECT_EQ(scram.ClientFinalMessage(c.message).has_value(), c.refusal.empty()) << c.message;
        EXPECT_EQ(scram.Refusal(), c.refusal) << c.message;
    }
}

}  // namespace
}  // namespace quarlen
