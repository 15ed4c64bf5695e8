// Authentication of a MongoDB connection: MONGODB-CR, SCRAM-SHA-1 (RFC 5802
// as MongoDB uses it), SCRAM-SHA-256 (RFC 7677) and logout. Each works on an open wire and
// authenticates against the wire's Namespace. The password is used only
// inside the digests; it is never sent, logged or put in a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mongo/mongo_wire.h"

namespace quarlen {

// Raises EMongoAuthenticationFailed "MongoWire: failed to authenticate as "user"".
void AuthenticateCR(TMongoWire& wire, const std::string& user, const std::string& password);
void AuthenticateScramSha1(TMongoWire& wire, const std::string& user, const std::string& password);
// The password is prepared with SASLprep first; a password SASLprep refuses
// raises ESaslPrepError before anything is sent.
void AuthenticateScramSha256(TMongoWire& wire, const std::string& user,
                             const std::string& password);
// Raises EMongoException "MongoWire: logout failed".
void Logout(TMongoWire& wire);

// The MongoDB password digest: hexadecimal MD5 of user:mongo:password.
std::string MongoPasswordDigest(std::string_view user, std::string_view password);
// The MONGODB-CR key: hexadecimal MD5 of nonce + user + password digest.
std::string MongoCRKey(std::string_view nonce, std::string_view user, std::string_view password);
// "=" becomes "=3D", then "," becomes "=2C".
std::string ScramEscapeUserName(std::string_view user);

struct TScramServerFirst {
    std::string nonce;
    std::string salt;  // Base64, as sent
    std::uint32_t iterations = 0;
    bool mandatoryExtension = false;  // an "m" item: an extension the client must understand
};
// Reads the r, s, i and m items (in any order; others ignored); reading
// stops at the first item that is not of the form x=...; an i that is not
// all decimal digits counts as missing.
TScramServerFirst ParseScramServerFirst(std::string_view message);

// The fewest PBKDF2 rounds accepted from a server: what servers use by
// default. A server (or someone between) asking for fewer would make a
// captured conversation cheap to attack.
constexpr std::uint32_t kMinScramIterations = 4096;

// The hash functions of one SCRAM mechanism.
struct TScramHash {
    const char* mechanism;  // "SCRAM-SHA-1" or "SCRAM-SHA-256"
    std::size_t size;       // bytes of a digest
    std::string (*hash)(std::string_view);
    std::string (*hmac)(std::string_view, std::string_view);
    std::string (*pbkdf2)(std::string_view, std::string_view, unsigned, std::size_t);
};
extern const TScramHash kScramSha1;
extern const TScramHash kScramSha256;

// The client side of one SCRAM conversation. The secret is the password as
// the mechanism hashes it (for SCRAM-SHA-1 MongoDB's password digest, for
// SCRAM-SHA-256 the SASLprep'd password).
class TScramClient {
public:
    TScramClient(const TScramHash& hash, std::string_view user, std::string secret,
                 std::string clientNonce);
    ~TScramClient();
    TScramClient(const TScramClient&) = delete;
    TScramClient& operator=(const TScramClient&) = delete;

    // "n,," + client-first-message-bare.
    std::string ClientFirstMessage() const;
    // The client-final-message with its proof; none when the server's first
    // message is unacceptable (no nonce or salt, no iterations, a nonce that
    // does not extend ours, a salt that is not Base64, fewer iterations than
    // kMinScramIterations, a mandatory extension). Refusal() then tells why
    // when the reason is worth telling the user.
    std::optional<std::string> ClientFinalMessage(std::string_view serverFirst);
    // Why the last server-first-message was refused ("" when it was not, or
    // for a plainly broken one).
    const std::string& Refusal() const { return refusal_; }
    // Whether the server's final message carries the expected signature.
    bool VerifyServerFinal(std::string_view serverFinal) const;

private:
    const TScramHash& hash_;
    std::string firstBare_;
    std::string secret_;
    std::string clientNonce_;
    std::string saltedPassword_;
    std::string authMessage_;
    std::string refusal_;
};

}  // namespace quarlen
