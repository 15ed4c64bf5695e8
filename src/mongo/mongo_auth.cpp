/*
 * Implements the client side of MongoDB authentication: the MONGODB-CR nonce exchange, SCRAM-SHA-1
 * and SCRAM-SHA-256 over saslStart/saslContinue commands, and logout. TScramClient holds the state
 * of one SCRAM conversation. ClientFirstMessage is sent first, ClientFinalMessage reads the
 * server's challenge and computes the proof, and VerifyServerFinal checks the server's signature
 * using the salted password and auth message that ClientFinalMessage stored. AuthenticateScram
 * drives these calls in that order over the wire. Password-derived strings are overwritten with
 * Wipe once they are no longer needed.
 */
#include "mongo/mongo_auth.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "mongo/crypto.h"
#include "mongo/mongo_wire_reply.h"
#include "mongo/saslprep.h"

namespace quarlen {

namespace {

// Base64 turns these 24 random bytes into a 32-character nonce with no padding.
constexpr std::size_t kClientNonceBytes = 24;

// The reason, when given, follows the user name.
EMongoAuthenticationFailed AuthenticationFailed(const std::string& user,
                                                const std::string& reason = {}) {
    // Example: user "bob", reason "x" gives: MongoWire: failed to authenticate as "bob": x.
    return EMongoAuthenticationFailed("MongoWire: failed to authenticate as \"" + user + "\"" +
                                      (reason.empty() ? "" : ": " + reason));
}

// The bytes of a binary (or, leniently, text) payload.
std::string PayloadOf(const IBSONDocument& reply) {
    const TVariant* payload = reply.Find("payload");
    // A reply without a usable payload yields "", which ClientFinalMessage refuses because it has
    // no nonce and VerifyServerFinal rejects on length.
    if (!payload) return {};
    if (payload->IsArray() && payload->AsArray().IsBytes()) return payload->AsArray().ByteData();
    return payload->Type() == VT_BSTR ? payload->AsString() : std::string();
}

TVariant Bytes(std::string bytes) { return TVariantArray::Bytes(std::move(bytes)); }

// The result keeps a's length, and only the overlapping bytes are XORed; for a proof, both inputs
// are hash_.size bytes.
std::string XorBytes(std::string a, std::string_view b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        a[i] = static_cast<char>(a[i] ^ b[i]);
    return a;
}

void Wipe(std::string& secret) {
    // OPENSSL_cleanse overwrites the bytes in a way the compiler may not optimise away, before the
    // string is emptied.
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

bool AllDigits(std::string_view text) {
    // An empty value is rejected, so "i=" counts as a missing count.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string MongoPasswordDigest(std::string_view user, std::string_view password) {
    std::string text;
    // 7 is the length of ":mongo:".
    text.reserve(user.size() + 7 + password.size());
    text.append(user).append(":mongo:").append(password);
    std::string digest = HexLower(Md5(text));
    Wipe(text);
    return digest;
}

std::string MongoCRKey(std::string_view nonce, std::string_view user, std::string_view password) {
    std::string digest = MongoPasswordDigest(user, password);
    // The key text is nonce, user and hex digest with no separators, e.g. nonce "ab", user "u"
    // gives "abu" followed by 32 hex characters.
    std::string text = std::string(nonce).append(user).append(digest);
    std::string key = HexLower(Md5(text));
    Wipe(digest);
    Wipe(text);
    return key;
}

std::string ScramEscapeUserName(std::string_view user) {
    std::string escaped;
    // One pass over the characters, so the "=" produced by an escape is never escaped again:
    // "a=b,c" becomes "a=3Db=2Cc".
    for (char c : user) {
        if (c == '=')
            escaped += "=3D";
        else if (c == ',')
            escaped += "=2C";
        else
            escaped += c;
    }
    return escaped;
}

TScramServerFirst ParseScramServerFirst(std::string_view message) {
    TScramServerFirst parsed;
    std::size_t start = 0;
    // Using <= lets the last item, which has no trailing comma, be read; end is then size() and
    // start becomes size()+1, ending the loop. An empty message gives an empty item and stops at
    // once.
    while (start <= message.size()) {
        std::size_t end = std::min(message.find(',', start), message.size());
        std::string_view item = message.substr(start, end - start);
        if (item.size() < 2 || item[1] != '=') break;
        std::string_view value = item.substr(2);
        if (item[0] == 'r') {
            parsed.nonce = value;
        } else if (item[0] == 's') {
            parsed.salt = value;
        } else if (item[0] == 'm') {
            parsed.mandatoryExtension = true;
        } else if (item[0] == 'i') {
            unsigned long long count = 0;
            // At most 10 digits keeps stoull far from overflow; longer values leave count at 0.
            if (AllDigits(value) && value.size() <= 10) count = std::stoull(std::string(value));
            // Counts above INT_MAX become 0, so "i=3000000000" is treated like a missing count.
            parsed.iterations = count <= static_cast<unsigned>(std::numeric_limits<int>::max())
                                    ? static_cast<std::uint32_t>(count)
                                    : 0;
        }
        start = end + 1;
    }
    return parsed;
}

// Servers ask for thousands of rounds; a count far beyond that would keep the
// client hashing for minutes, so it is refused like any unusable challenge.
constexpr std::uint32_t kMaxScramIterations = 10000000;

// The digest sizes are 20 and 32 bytes; pbkdf2 is asked for exactly that many bytes of salted
// password.
const TScramHash kScramSha1{"SCRAM-SHA-1", 20, Sha1, HmacSha1, Pbkdf2HmacSha1};
const TScramHash kScramSha256{"SCRAM-SHA-256", 32, Sha256, HmacSha256, Pbkdf2HmacSha256};

// firstBare_ is kept because it opens the auth message that both the proof and the server
// signature are computed over.
TScramClient::TScramClient(const TScramHash& hash, std::string_view user, std::string secret,
                           std::string clientNonce)
    : hash_(hash),
      firstBare_("n=" + ScramEscapeUserName(user) + ",r=" + clientNonce),
      secret_(std::move(secret)),
      clientNonce_(std::move(clientNonce)) {}

TScramClient::~TScramClient() {
    Wipe(secret_);
    Wipe(saltedPassword_);
}

std::string TScramClient::ClientFirstMessage() const { return "n,," + firstBare_; }

namespace {

// Why a challenge that would weaken the exchange is refused; "" for one that
// may go on to the other checks.
std::string DowngradeRefusal(const TScramServerFirst& first) {
    if (first.mandatoryExtension)
        return "the server's SCRAM challenge requires an extension (m=) this client does not "
               "support";
    // A count of 0 is left to the plain checks, so a missing count gives no refusal text.
    if (first.iterations != 0 && first.iterations < kMinScramIterations)
        return "the server asks for " + std::to_string(first.iterations) +
               " SCRAM iterations, fewer than the " + std::to_string(kMinScramIterations) +
               " required";
    return {};
}

}  // namespace

std::optional<std::string> TScramClient::ClientFinalMessage(std::string_view serverFirst) {
    TScramServerFirst first = ParseScramServerFirst(serverFirst);
    // Each call overwrites refusal_, so a reason from an earlier challenge does not survive.
    refusal_ = DowngradeRefusal(first);
    if (!refusal_.empty()) return std::nullopt;
    // The server nonce must begin with ours: with client nonce "abc", "abcXYZ" passes and "abXYZ"
    // fails.
    if (first.nonce.empty() || first.salt.empty() || first.iterations == 0 ||
        first.iterations > kMaxScramIterations ||
        first.nonce.compare(0, clientNonce_.size(), clientNonce_) != 0)
        return std::nullopt;
    std::string salt;
    try {
        // A salt that does not decode is refused like any other unusable challenge.
        salt = Base64Decode(first.salt);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    // "biws" is the Base64 of the GS2 header "n,," sent at the front of ClientFirstMessage.
    std::string withoutProof = "c=biws,r=" + first.nonce;
    // saltedPassword_ and authMessage_ are stored for VerifyServerFinal.
    saltedPassword_ = hash_.pbkdf2(secret_, salt, first.iterations, hash_.size);
    authMessage_ = firstBare_ + "," + std::string(serverFirst) + "," + withoutProof;
    std::string clientKey = hash_.hmac(saltedPassword_, "Client Key");
    // The signature is the HMAC of the auth message keyed with H(ClientKey); the proof is
    // ClientKey XOR that signature.
    std::string signature = hash_.hmac(hash_.hash(clientKey), authMessage_);
    std::string proof = XorBytes(clientKey, signature);
    Wipe(clientKey);
    return withoutProof + ",p=" + Base64Encode(proof);
}

bool TScramClient::VerifyServerFinal(std::string_view serverFinal) const {
    // The salted password stays empty until a ClientFinalMessage succeeds, so no server final can
    // be accepted before that.
    if (saltedPassword_.empty()) return false;
    std::string serverKey = hash_.hmac(saltedPassword_, "Server Key");
    std::string expected = "v=" + Base64Encode(hash_.hmac(serverKey, authMessage_));
    // The lengths are compared first because CRYPTO_memcmp compares a fixed count of bytes, in
    // time that does not depend on where they differ.
    return serverFinal.size() == expected.size() &&
           CRYPTO_memcmp(serverFinal.data(), expected.data(), expected.size()) == 0;
}

void AuthenticateCR(TMongoWire& wire, const std::string& user, const std::string& password) {
    // MONGODB-CR takes two round trips: getnonce, then authenticate with a key built from that
    // nonce.
    std::string nonce = TextOf(*wire.Get("$cmd", BuildBSONDocument({"getnonce", 1})), "nonce");
    IBSONDocumentPtr command = BuildBSONDocument({"authenticate", 1, "nonce", nonce, "user", user,
                                                  "key", MongoCRKey(nonce, user, password)});
    if (!IsNumericOne(wire.Get("$cmd", command)->GetItem("ok"))) throw AuthenticationFailed(user);
}

namespace {

void AuthenticateScram(TMongoWire& wire, const std::string& user, TScramClient& scram,
                       const char* mechanism) {
    IBSONDocumentPtr reply =
        wire.Get("$cmd", BuildBSONDocument({"saslStart", 1, "mechanism", mechanism, "payload",
                                            Bytes(scram.ClientFirstMessage())}));
    // The server's conversationId must be echoed in each saslContinue; a reply without one ends
    // the attempt.
    TVariant conversationId = reply->GetItem("conversationId");
    if (conversationId.IsNull()) throw AuthenticationFailed(user);
    std::optional<std::string> clientFinal = scram.ClientFinalMessage(PayloadOf(*reply));
    // Refusal() may be "", and the message then carries no reason.
    if (!clientFinal) throw AuthenticationFailed(user, scram.Refusal());

    reply = wire.Get(
        "$cmd", BuildBSONDocument({"saslContinue", 1, "payload", Bytes(std::move(*clientFinal)),
                                   "conversationId", conversationId}));
    conversationId = reply->GetItem("conversationId");
    // The server's signature is checked before done is looked at, so a server that skips proving
    // itself is rejected.
    if (conversationId.IsNull() || !scram.VerifyServerFinal(PayloadOf(*reply)))
        throw AuthenticationFailed(user);
    const TVariant* done = reply->Find("done");
    // When done is not true, one more saslContinue with an empty payload is sent, and its reply is
    // not inspected.
    if (done && done->Type() == VT_BOOL && done->AsBool()) return;
    wire.Get("$cmd", BuildBSONDocument({"saslContinue", 1, "payload", Bytes({}), "conversationId",
                                        conversationId}));
}

}  // namespace

void AuthenticateScramSha1(TMongoWire& wire, const std::string& user, const std::string& password) {
    // For SCRAM-SHA-1 the secret is MongoDB's hex MD5 digest of the password, not the password
    // itself.
    TScramClient scram(kScramSha1, user, MongoPasswordDigest(user, password),
                       Base64Encode(RandomBytes(kClientNonceBytes)));
    AuthenticateScram(wire, user, scram, kScramSha1.mechanism);
}

// SCRAM-SHA-256 hashes the SASLprep'd password itself: MongoDB's MD5 digest
// of SCRAM-SHA-1 is not part of it.
void AuthenticateScramSha256(TMongoWire& wire, const std::string& user,
                             const std::string& password) {
    TScramClient scram(kScramSha256, user, SaslPrep(password),
                       Base64Encode(RandomBytes(kClientNonceBytes)));
    AuthenticateScram(wire, user, scram, kScramSha256.mechanism);
}

void Logout(TMongoWire& wire) {
    // Any "ok" other than a numeric one is reported as a failed logout.
    if (!IsNumericOne(wire.Get("$cmd", BuildBSONDocument({"logout", 1}))->GetItem("ok")))
        throw EMongoException("MongoWire: logout failed");
}

}  // namespace quarlen
