// libFuzzer target: connection strings. The input's first line is the
// string; the other lines answer its DNS look-ups (SRV lines "priority port
// target", the rest TXT records). Beyond "no crash": a password that occurs
// only once in the input never shows in a refusal nor in the string kept
// without it.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "mongo/mongo_uri.h"

using namespace quarlen;

namespace {

class InputResolver : public IDnsResolver {
public:
    explicit InputResolver(const std::string& lines) {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            TSrvRecord record;
            if (fields >> record.priority >> record.port >> record.target)
                srv_.push_back(record);
            else
                txt_.push_back(line);
        }
    }
    std::vector<TSrvRecord> LookupSrv(const std::string&) override { return srv_; }
    std::vector<std::string> LookupTxt(const std::string&) override { return txt_; }

private:
    std::vector<TSrvRecord> srv_;
    std::vector<std::string> txt_;
};

// The password as written, when the input holds it nowhere else and it is
// long enough not to turn up in a message by chance.
std::string LonePassword(const std::string& text, const std::string& input) {
    auto span = UriPasswordSpan(text);
    if (!span || span->second < 6) return {};
    std::string password = text.substr(span->first, span->second);
    std::size_t first = input.find(password);
    return input.find(password, first + 1) == std::string::npos ? password : std::string();
}

// The refusal of the text, "" when it parses.
std::string Refusal(const std::string& text, IDnsResolver& resolver) {
    try {
        TMongoUri uri = ParseMongoUri(text, resolver);
        if (uri.Hosts.empty()) std::abort();  // its users take the first server
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Whether the refusal shows the password: it holds it, and the refusal of
// the same text with the password blanked out does not (so the message's own
// words, "mongodb+srv://" say, are not taken for it).
bool Shows(const std::string& refusal, const std::string& text, const std::string& password,
           IDnsResolver& resolver) {
    if (refusal.find(password) == std::string::npos) return false;
    std::string blanked = text;
    blanked.replace(text.find(password), password.size(), password.size(), '\x01');
    return Refusal(blanked, resolver).find(password) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    std::string text = input.substr(0, newline);
    InputResolver resolver(newline == std::string::npos ? std::string()
                                                        : input.substr(newline + 1));
    std::string password = LonePassword(text, input);
    std::string refusal = Refusal(text, resolver);
    if (!password.empty() && Shows(refusal, text, password, resolver)) std::abort();
    std::optional<std::string> taken;
    std::string kept = UriWithoutPassword(text, &taken);
    if (!password.empty() && kept.find(password) != std::string::npos) std::abort();
    UriDatabase(text);
    return 0;
}
