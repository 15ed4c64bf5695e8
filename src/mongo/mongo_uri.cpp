#include "mongo/mongo_uri.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quarlen {

namespace {

constexpr std::string_view kScheme = "mongodb://";
constexpr std::string_view kSrvScheme = "mongodb+srv://";
constexpr int kDefaultPort = 27017;

// Every refusal carries the same prefix; being [[noreturn]] lets callers such as ReadBool end
// without a return after it.
[[noreturn]] void Refuse(const std::string& reason) {
    throw EMongoUriError("Invalid connection string: " + reason);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// -1 marks a character that is not a hex digit; PercentDecode treats any negative result as bad
// encoding.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// What is refused is not quoted: the text may be (part of) the password.
std::string PercentDecode(std::string_view text, const char* what) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // The check i + 2 < size guarantees both digits exist: "a%4" (size 3, i = 1) is refused,
        // while "%41" decodes to "A".
        int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        // The low digit is read only when the high one was valid, so either failure leaves low
        // negative.
        int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) Refuse(std::string("bad percent-encoding in the ") + what);
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Every view points into the text given to Split and is valid only while that text lives.
struct TParts {
    bool srv = false;
    std::string_view scheme;
    std::string_view userInfo;  // empty without "@"
    bool hasUserInfo = false;
    std::string_view hosts;
    std::string_view database;
    std::string_view options;
};

// Where the user information ends: the last "@" after the scheme. A
// password should be percent-encoded, but one that is not may hold "@", ":",
// "/" or "?"; ending at the last "@" keeps all of it inside the user
// information, so no message quotes it and no stored string keeps it. (An
// "@" in an option value must be written %40.)
std::size_t UserInfoEnd(std::string_view rest) { return rest.rfind('@'); }

// The servers end at the first "/" after the user information.
TParts Split(std::string_view text) {
    TParts parts;
    if (text.substr(0, kSrvScheme.size()) == kSrvScheme) {
        parts.srv = true;
        parts.scheme = kSrvScheme;
    } else if (text.substr(0, kScheme.size()) == kScheme) {
        parts.scheme = kScheme;
    } else {
        Refuse("it must begin with mongodb:// or mongodb+srv://");
    }
    std::string_view rest = text.substr(parts.scheme.size());
    std::size_t at = UserInfoEnd(rest);
    if (at != std::string_view::npos) {
        parts.hasUserInfo = true;
        parts.userInfo = rest.substr(0, at);
        rest.remove_prefix(at + 1);
    }
    // With "h1,h2/db?x=1" the query is at 8 and the slash at 5, giving servers "h1,h2", database
    // "db" and options "x=1"; a "/" after "?" belongs to the options.
    std::size_t query = rest.find('?');
    std::size_t slash = rest.substr(0, query).find('/');
    parts.hosts = rest.substr(0, std::min(slash, query));
    if (slash != std::string_view::npos)
        parts.database =
            rest.substr(slash + 1, query == std::string_view::npos ? query : query - slash - 1);
    if (query != std::string_view::npos) parts.options = rest.substr(query + 1);
    return parts;
}

void ReadUserInfo(std::string_view info, TMongoUri& uri) {
    // Because the user information ends at the last "@", any earlier "@" lands here; refusing it
    // and the other reserved characters forces them to be percent-encoded.
    if (info.find_first_of("@/?#[]") != std::string_view::npos)
        Refuse("the user name and password must be percent-encoded");
    std::size_t colon = info.find(':');
    uri.Username = PercentDecode(info.substr(0, colon), "user name");
    if (colon != std::string_view::npos) {
        std::string_view password = info.substr(colon + 1);
        // A second ":" could only be an unencoded one inside the password.
        if (password.find(':') != std::string_view::npos)
            Refuse("the user name and password must be percent-encoded");
        uri.Password = PercentDecode(password, "password");
    }
    // Both "@host" and ":pw@host" leave the user name empty and are refused.
    if (uri.Username.empty()) Refuse("the user name is empty");
}

int ReadNumber(std::string_view text, int low, int high) {
    int value = 0;
    // from_chars takes no sign or spaces, so "+80", " 80" and "80x" all fail; -1 can serve as the
    // failure value because every range passed here starts at 0 or above.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        return -1;
    return value;
}

// Number is the server's 1-based position, used only in messages.
std::pair<std::string, int> ReadHost(std::string_view item, std::size_t number) {
    std::string where = " (server " + std::to_string(number) + ")";
    std::string_view host = item;
    std::string_view port;
    bool hasPort = false;
    // A bracketed address takes its port from after "]:": "[::1]:27018" gives host "::1" and port
    // 27018, while "[::1]:" leaves an empty port that ReadNumber refuses.
    if (!item.empty() && item.front() == '[') {
        std::size_t close = item.find(']');
        if (close == std::string_view::npos) Refuse("an IPv6 address lacks its \"]\"" + where);
        host = item.substr(1, close - 1);
        std::string_view after = item.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            Refuse("bad text after an IPv6 address" + where);
        hasPort = !after.empty();
        if (hasPort) port = after.substr(1);
    } else if (std::size_t colon = item.rfind(':'); colon != std::string_view::npos) {
        host = item.substr(0, colon);
        port = item.substr(colon + 1);
        hasPort = true;
        if (host.find(':') != std::string_view::npos)
            Refuse("an IPv6 address must be written in [ ]" + where);
    }
    if (host.empty()) Refuse("a server name is empty" + where);
    // A server without a port gets 27017.
    int value = hasPort ? ReadNumber(port, 1, 65535) : kDefaultPort;
    if (value < 0) Refuse("the port must be a number from 1 to 65535" + where);
    return {PercentDecode(host, "server name"), value};
}

std::vector<std::pair<std::string, int>> ReadHosts(std::string_view list) {
    std::vector<std::pair<std::string, int>> hosts;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = list.find(',', start);
        // At the last item comma is npos and the length covers the rest; an empty item, as in
        // "h1,,h2" or "h1,", is refused as an empty server name.
        hosts.push_back(ReadHost(list.substr(start, comma - start), hosts.size() + 1));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return hosts;
}

bool ReadBool(const std::string& name, const std::string& value) {
    std::string lower = Lower(value);
    if (lower == "true") return true;
    if (lower == "false") return false;
    Refuse("the option '" + name + "' takes true or false");
}

// (name as written, decoded value) of each option.
using TOptionList = std::vector<std::pair<std::string, std::string>>;

TOptionList SplitOptions(std::string_view text) {
    TOptionList set;
    std::size_t start = 0;
    while (start < text.size()) {
        // Empty items are skipped, so "a=1&&b=2" and a trailing "&" are accepted; only values are
        // percent-decoded, never names.
        std::size_t end = std::min(text.find('&', start), text.size());
        std::string_view item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            Refuse("the option '" + std::string(item) + "' has no value");
        // Repeated options are all kept and applied in order, so for most keys the last one wins.
        set.emplace_back(std::string(item.substr(0, equals)),
                         PercentDecode(item.substr(equals + 1), "options"));
    }
    return set;
}

void ApplyOption(const std::string& name, const std::string& value, TMongoUri& uri,
                 std::optional<bool>& tls) {
    // Option names match case-insensitively, but authMechanism values must match exactly.
    std::string key = Lower(name);
    if (key == "authsource") {
        if (value.empty()) Refuse("the option 'authSource' is empty");
        uri.AuthSource = value;
    } else if (key == "authmechanism") {
        if (value != "SCRAM-SHA-256" && value != "SCRAM-SHA-1" && value != "MONGODB-CR")
            Refuse("unsupported authMechanism '" + value +
                   "' (SCRAM-SHA-256, SCRAM-SHA-1 or MONGODB-CR)");
        uri.AuthMechanism = value;
    } else if (key == "tls" || key == "ssl") {
        bool on = ReadBool(name, value);
        if (tls && *tls != on) Refuse("the options 'tls' and 'ssl' disagree");
        tls = on;
    } else if (key == "tlscafile") {
        uri.Tls.CAFile = value;
    } else if (key == "tlsallowinvalidcertificates") {
        uri.Tls.AllowInvalidCertificates = ReadBool(name, value);
    } else if (key == "tlsallowinvalidhostnames") {
        uri.Tls.AllowInvalidHostnames = ReadBool(name, value);
    } else if (key == "tlsinsecure") {
        bool on = ReadBool(name, value);
        uri.Tls.AllowInvalidCertificates = on;
        uri.Tls.AllowInvalidHostnames = on;
    } else if (key == "replicaset") {
        if (value.empty()) Refuse("the option 'replicaSet' is empty");
        uri.ReplicaSet = value;
    } else if (key == "connecttimeoutms") {
        // ReadNumber answers -1 outside 0 to 86400000, which is turned into a refusal here.
        uri.ConnectTimeoutMs = ReadNumber(value, 0, 86400000);
        if (uri.ConnectTimeoutMs < 0)
            Refuse("the option 'connectTimeoutMS' takes a number of milliseconds");
    } else if (key == "sockettimeoutms") {
        uri.SocketTimeoutMs = ReadNumber(value, 0, 86400000);
        if (uri.SocketTimeoutMs < 0)
            Refuse("the option 'socketTimeoutMS' takes a number of milliseconds");
    } else {
        throw EMongoUriError("unsupported option '" + name + "' in the connection string");
    }
}

// tlsInsecure already says both of the others; given together they could
// contradict each other, so the string is refused.
void RefuseConflictingTlsOptions(const TOptionList& options) {
    // Names are compared lowercased, as ApplyOption matches them.
    auto given = [&](std::string_view key) {
        return std::any_of(options.begin(), options.end(),
                           [&](const auto& option) { return Lower(option.first) == key; });
    };
    if (!given("tlsinsecure")) return;
    for (const char* other : {"tlsAllowInvalidCertificates", "tlsAllowInvalidHostnames"})
        if (given(Lower(other)))
            Refuse(std::string("the options 'tlsInsecure' and '") + other +
                   "' cannot be used together");
}

// A TXT record may set only authSource, replicaSet and loadBalanced; the
// client speaks to no load balancer, so that is refused like in the string.
// The string's own options win.
void ApplyTxtOptions(const std::vector<std::string>& records, TMongoUri& uri, bool authSourceSet,
                     bool replicaSetSet) {
    if (records.size() > 1) Refuse("the host has more than one TXT record");
    if (records.empty()) return;
    // The TLS tracker is discarded: the filter below lets no tls option reach ApplyOption.
    std::optional<bool> unused;
    for (const auto& [name, value] : SplitOptions(records.front())) {
        std::string key = Lower(name);
        // loadBalanced passes this filter but reaches ApplyOption's final branch, which refuses it
        // as unsupported.
        if (key != "authsource" && key != "replicaset" && key != "loadbalanced")
            Refuse("the option '" + name + "' is not allowed in the host's TXT record");
        // A value set in the string itself is not overridden by the TXT record.
        if ((key == "authsource" && authSourceSet) || (key == "replicaset" && replicaSetSet))
            continue;
        ApplyOption(name, value, uri, unused);
    }
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string WithoutTrailingDot(std::string name) {
    if (!name.empty() && name.back() == '.') name.pop_back();
    return Lower(name);
}

void ResolveSrv(std::string_view hostText, TMongoUri& uri, IDnsResolver& resolver) {
    // Taken before any TXT option is applied, so they tell only what the string set.
    bool authSourceSet = !uri.AuthSource.empty();
    bool replicaSetSet = !uri.ReplicaSet.empty();
    // The raw servers text shows what decoding hides: a second server, a port or a bracketed
    // address.
    if (hostText.find_first_of(",:[") != std::string_view::npos)
        Refuse("a mongodb+srv:// string names one host without a port");
    // Hosts holds exactly one entry here, since the text has no ",".
    std::string host = WithoutTrailingDot(uri.Hosts.front().first);
    // "cluster.example.com" has two dots and passes; "example.com" is refused.
    if (std::count(host.begin(), host.end(), '.') < 2)
        Refuse("the host of a mongodb+srv:// string needs at least three parts (host.domain.tld)");
    // Parent keeps its leading dot, ".example.com", so a target must end on a label boundary.
    std::string parent = host.substr(host.find('.'));
    std::vector<TSrvRecord> records = resolver.LookupSrv("_mongodb._tcp." + host);
    // Every user of the result takes its first server.
    if (records.empty()) Refuse("no SRV record names a server");
    // Only priority orders the servers; a stable sort keeps the resolver's order among equal
    // priorities, and weights are not used.
    std::stable_sort(records.begin(), records.end(), [](const TSrvRecord& a, const TSrvRecord& b) {
        return a.priority < b.priority;
    });
    uri.Hosts.clear();
    for (const TSrvRecord& record : records) {
        std::string target = WithoutTrailingDot(record.target);
        // The size check refuses a target that is the parent itself, such as ".example.com";
        // "db1.example.com" passes.
        if (!EndsWith(target, parent) || target.size() == parent.size())
            Refuse("the SRV record '" + target + "' is not in the domain '" + parent.substr(1) +
                   "'");
        uri.Hosts.emplace_back(target, record.port);
    }
    ApplyTxtOptions(resolver.LookupTxt(host), uri, authSourceSet, replicaSetSet);
}

}  // namespace

TMongoUri ParseMongoUri(const std::string& text, IDnsResolver& resolver) {
    TParts parts = Split(text);
    TMongoUri uri;
    uri.Srv = parts.srv;
    // The user information is read only when the text has an "@".
    if (parts.hasUserInfo) ReadUserInfo(parts.userInfo, uri);
    if (parts.hosts.empty()) Refuse("it names no server");
    uri.Hosts = ReadHosts(parts.hosts);
    uri.Database = PercentDecode(parts.database, "database name");
    // The check runs after decoding, so an encoded "%2F" is refused like "/".
    if (uri.Database.find_first_of("/\\ \".$") != std::string::npos)
        Refuse("the database name '" + uri.Database + "' holds a character MongoDB does not allow");
    std::optional<bool> tls;
    TOptionList options = SplitOptions(parts.options);
    // Checked over all options before any is applied, so the refusal does not depend on their
    // order.
    RefuseConflictingTlsOptions(options);
    for (const auto& [name, value] : options) ApplyOption(name, value, uri, tls);
    // Run after the string's options, so ResolveSrv can tell which ones the string set itself.
    if (uri.Srv) ResolveSrv(parts.hosts, uri, resolver);
    // Without tls or ssl, TLS is on for SRV strings and off otherwise.
    uri.Tls.Enabled = tls.value_or(uri.Srv);
    // The default authSource is the named database, or "admin" when the string names none.
    if (uri.AuthSource.empty()) uri.AuthSource = uri.Database.empty() ? "admin" : uri.Database;
    return uri;
}

// Any refusal by Split, including a bad scheme, or by decoding yields "" instead of an exception;
// no DNS lookup takes place.
std::string UriDatabase(const std::string& text) {
    try {
        return PercentDecode(Split(text).database, "database name");
    } catch (const EMongoUriError&) {
        return {};
    }
}

// Read the way Split reads the user information, but whatever the scheme: a
// string with a mistyped scheme is refused when used, and must not keep its
// password on the way there.
std::optional<std::pair<std::size_t, std::size_t>> UriPasswordSpan(const std::string& text) {
    // Without "://" the search starts at the beginning, so a mistyped scheme still has its
    // password found.
    std::size_t start = text.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t at = UserInfoEnd(std::string_view(text).substr(start));
    if (at == std::string::npos) return std::nullopt;
    std::size_t colon = text.find(':', start);
    // A ":" at or after the "@" separates a port, not a password.
    if (colon == std::string::npos || colon >= start + at) return std::nullopt;
    return std::make_pair(colon + 1, start + at - colon - 1);
}

std::string UriWithoutPassword(const std::string& text, std::optional<std::string>* password) {
    // Cleared first, so a string without a password never leaves an earlier value behind.
    password->reset();
    auto span = UriPasswordSpan(text);
    if (!span) return text;
    std::string_view raw = std::string_view(text).substr(span->first, span->second);
    // An undecodable password is handed back as written instead of raising, so the string is still
    // stripped of it.
    try {
        *password = PercentDecode(raw, "password");
    } catch (const EMongoUriError&) {
        *password = std::string(raw);
    }
    // The ":" before the password goes with it.
    return text.substr(0, span->first - 1) + text.substr(span->first + span->second);
}

}  // namespace quarlen
