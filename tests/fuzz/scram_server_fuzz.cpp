// libFuzzer target: the server's SCRAM messages. The input up to its first
// newline is the server-first-message, the rest the server-final-message.
// Beyond "no crash": a challenge the client answers has at least the
// minimum iteration count and no mandatory extension, and a server-final
// message made from anything but the right key is never accepted.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mongo/mongo_auth.h"

using namespace quarlen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    std::string_view first = input.substr(0, newline);
    std::string_view final = newline == std::string_view::npos ? "" : input.substr(newline + 1);
    TScramServerFirst parsed = ParseScramServerFirst(first);
    // Hashing millions of rounds proves nothing more and would only be slow.
    if (parsed.iterations > 20000) return 0;
    for (const TScramHash* hash : {&kScramSha1, &kScramSha256}) {
        // Not the password of the RFC 5802 example that seeds the corpus: no
        // input can carry the signature of this one.
        TScramClient scram(*hash, "user", "not the example's pencil", "fyko+d2lbbFgONRv9qkxdawL");
        std::optional<std::string> answer = scram.ClientFinalMessage(first);
        if (answer && (parsed.iterations < kMinScramIterations || parsed.mandatoryExtension))
            std::abort();
        if (scram.VerifyServerFinal(final)) std::abort();
    }
    return 0;
}
