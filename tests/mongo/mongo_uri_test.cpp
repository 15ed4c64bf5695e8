// Connection strings: what a mongodb:// string gives, what is refused and
// why (never showing the password), and mongodb+srv:// strings answered by a
// stand-in resolver that records the names it was asked for.
#include "mongo/mongo_uri.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/error_text.h"

namespace quarlen {
namespace {

using test::MessageOf;
using Hosts = std::vector<std::pair<std::string, int>>;

// Answers from tables; a name it does not know has no records.
class TableResolver : public IDnsResolver {
public:
    std::map<std::string, std::vector<TSrvRecord>> srv;
    std::map<std::string, std::vector<std::string>> txt;
    std::vector<std::string> asked;

    std::vector<TSrvRecord> LookupSrv(const std::string& name) override {
        asked.push_back("SRV " + name);
        auto found = srv.find(name);
        if (found == srv.end()) throw EDnsLookupError("no SRV record for " + name);
        return found->second;
    }
    std::vector<std::string> LookupTxt(const std::string& name) override {
        asked.push_back("TXT " + name);
        auto found = txt.find(name);
        return found == txt.end() ? std::vector<std::string>{} : found->second;
    }
};

TEST(MongoUri, ServersUserDatabaseAndOptions) {
    TableResolver dns;
    TMongoUri uri = ParseMongoUri(
        "mongodb://lo%40der:p%40ss%3Aw%2Fo%25rd@db1.example.com:27018,db2.example.com,"
        "[::1]:27020/sa%2Dles?authSource=admin&authMechanism=SCRAM-SHA-256&tls=true"
        "&tlsCAFile=%2Fetc%2Fca.pem&tlsAllowInvalidCertificates=false"
        "&tlsAllowInvalidHostnames=true&connectTimeoutMS=2500&replicaSet=rs%2D0",
        dns);
    EXPECT_FALSE(uri.Srv);
    EXPECT_EQ(uri.Hosts,
              (Hosts{{"db1.example.com", 27018}, {"db2.example.com", 27017}, {"::1", 27020}}));
    EXPECT_EQ(uri.Username, "lo@der");
    EXPECT_EQ(uri.Password, "p@ss:w/o%rd");
    EXPECT_EQ(uri.Database, "sa-les");
    EXPECT_EQ(uri.AuthSource, "admin");
    EXPECT_EQ(uri.AuthMechanism, "SCRAM-SHA-256");
    EXPECT_TRUE(uri.Tls.Enabled);
    EXPECT_EQ(uri.Tls.CAFile, "/etc/ca.pem");
    EXPECT_FALSE(uri.Tls.AllowInvalidCertificates);
    EXPECT_TRUE(uri.Tls.AllowInvalidHostnames);
    EXPECT_EQ(uri.ConnectTimeoutMs, 2500);
    EXPECT_EQ(uri.ReplicaSet, "rs-0");
    EXPECT_TRUE(dns.asked.empty());
}

struct DefaultsCase {
    const char* text;
    std::string database;
    std::string authSource;
    bool tls;
    std::optional<std::string> password;
};

TEST(MongoUri, Defaults) {
    const DefaultsCase cases[] = {
        {"mongodb://h", "", "admin", false, std::nullopt},
        {"mongodb://h/", "", "admin", false, std::nullopt},
        {"mongodb://u@h/sales", "sales", "sales", false, std::nullopt},
        {"mongodb://u:@h/sales?authSource=users", "sales", "users", false, ""},
        {"mongodb://h/?ssl=true", "", "admin", true, std::nullopt},
        {"mongodb://h/?TLS=TRUE&tlsInsecure=false", "", "admin", true, std::nullopt},
        {"mongodb://h?tls=false", "", "admin", false, std::nullopt},
    };
    TableResolver dns;
    for (const auto& c : cases) {
        TMongoUri uri = ParseMongoUri(c.text, dns);
        EXPECT_EQ(uri.Database, c.database) << c.text;
        EXPECT_EQ(uri.AuthSource, c.authSource) << c.text;
        EXPECT_EQ(uri.Tls.Enabled, c.tls) << c.text;
        EXPECT_EQ(uri.Password, c.password) << c.text;
        EXPECT_EQ(uri.Hosts, (Hosts{{"h", 27017}})) << c.text;
    }
}

struct RefusedCase {
    const char* text;
    std::string message;
};

TEST(MongoUri, RefusedByNameWithoutShowingThePassword) {
    const std::string invalid = "Invalid connection string: ";
    const RefusedCase cases[] = {
        {"mongodb://u:Secret1@h/?readPreference=secondary",
         "unsupported option 'readPreference' in the connection string"},
        {"mongodb://u:Secret1@h/?replicaSet=", invalid + "the option 'replicaSet' is empty"},
        {"mongodb://u:Secret1@h/?w=majority&tls=true",
         "unsupported option 'w' in the connection string"},
        {"mongodb://u:Secret1@h/?authMechanism=PLAIN",
         invalid + "unsupported authMechanism 'PLAIN' (SCRAM-SHA-256, SCRAM-SHA-1 or MONGODB-CR)"},
        {"mongodb://u:Secret1@h/?tls=yes", invalid + "the option 'tls' takes true or false"},
        {"mongodb://u:Secret1@h/?tls=true&ssl=false",
         invalid + "the options 'tls' and 'ssl' disagree"},
        {"mongodb://u:Secret1@h/?connectTimeoutMS=-1",
         invalid + "the option 'connectTimeoutMS' takes a number of milliseconds"},
        {"mongodb://u:Secret1@h/?tls", invalid + "the option 'tls' has no value"},
        {"mongodb://u:Secret1@h:0",
         invalid + "the port must be a number from 1 to 65535 (server 1)"},
        {"mongodb://u:Secret1@h,k:99999",
         invalid + "the port must be a number from 1 to 65535 (server 2)"},
        {"mongodb://u:Secret1@h,", invalid + "a server name is empty (server 2)"},
        {"mongodb://u:Secret1@", invalid + "it names no server"},
        {"mongodb://u:Secret1@[::1", invalid + "an IPv6 address lacks its \"]\" (server 1)"},
        {"mongodb://u:Secret1@::1", invalid + "an IPv6 address must be written in [ ] (server 1)"},
        {"mongodb://u:Sec:ret1@h", invalid + "the user name and password must be percent-encoded"},
        {"mongodb://u:Sec/ret1@h", invalid + "the user name and password must be percent-encoded"},
        {"mongodb://u:Secret1%G1@h", invalid + "bad percent-encoding in the password"},
        // A raw "?", "@" or ":" in the password: the user information runs
        // to the last "@", so nothing of it is read as a server or an option.
        {"mongodb://u:Secret1?Pw7@h/sales",
         invalid + "the user name and password must be percent-encoded"},
        {"mongodb://u:27017?Secret1@h/sales",
         invalid + "the user name and password must be percent-encoded"},
        {"mongodb://u:Sec@ret1@h/sales",
         invalid + "the user name and password must be percent-encoded"},
        {"mongodb://u:Secret1/x?tls@h",
         invalid + "the user name and password must be percent-encoded"},
        {"mongodb://u:Secret1@h/?tlsInsecure=true&tlsAllowInvalidCertificates=true",
         invalid + "the options 'tlsInsecure' and 'tlsAllowInvalidCertificates' cannot be used "
                   "together"},
        {"mongodb://u:Secret1@h/?TLSALLOWINVALIDHOSTNAMES=false&tlsinsecure=false",
         invalid + "the options 'tlsInsecure' and 'tlsAllowInvalidHostnames' cannot be used "
                   "together"},
        {"mongodb://:Secret1@h", invalid + "the user name is empty"},
        {"mongodb://u:Secret1@h/sa.les", invalid + "the database name 'sa.les' holds a character "
                                                   "MongoDB does not allow"},
        {"http://u:Secret1@h", invalid + "it must begin with mongodb:// or mongodb+srv://"},
        {"mongodb+srv://u:Secret1@h.example.com:27017",
         invalid + "a mongodb+srv:// string names one host without a port"},
        {"mongodb+srv://u:Secret1@a.example.com,b.example.com",
         invalid + "a mongodb+srv:// string names one host without a port"},
        {"mongodb+srv://u:Secret1@example.com",
         invalid +
             "the host of a mongodb+srv:// string needs at least three parts (host.domain.tld)"},
    };
    TableResolver dns;
    for (const auto& c : cases) {
        std::string message = MessageOf<EMongoUriError>([&] { ParseMongoUri(c.text, dns); });
        EXPECT_EQ(message, c.message) << c.text;
        EXPECT_EQ(message.find("Secret1"), std::string::npos) << c.text;
        EXPECT_EQ(message.find("ret1"), std::string::npos) << c.text;
    }
    EXPECT_TRUE(dns.asked.empty());
}

TEST(MongoUri, SrvServersAndTxtOptions) {
    TableResolver dns;
    dns.srv["_mongodb._tcp.cluster0.example.com"] = {{"shard-b.example.com.", 27018, 1, 0},
                                                     {"shard-a.cluster0.example.com", 27017, 0, 5}};
    dns.txt["cluster0.example.com"] = {"authSource=users&replicaSet=atlas-0"};
    TMongoUri uri = ParseMongoUri("mongodb+srv://u:pw@Cluster0.example.com/sales", dns);
    EXPECT_TRUE(uri.Srv);
    EXPECT_EQ(uri.Hosts,
              (Hosts{{"shard-a.cluster0.example.com", 27017}, {"shard-b.example.com", 27018}}));
    EXPECT_EQ(uri.AuthSource, "users");
    EXPECT_EQ(uri.ReplicaSet, "atlas-0");
    EXPECT_TRUE(uri.Tls.Enabled);
    EXPECT_EQ(dns.asked, (std::vector<std::string>{"SRV _mongodb._tcp.cluster0.example.com",
                                                   "TXT cluster0.example.com"}));

    // The string's own options win over the TXT record; tls=false turns TLS off.
    uri = ParseMongoUri(
        "mongodb+srv://cluster0.example.com/?authSource=own&tls=false&replicaSet=mine", dns);
    EXPECT_EQ(uri.AuthSource, "own");
    EXPECT_EQ(uri.ReplicaSet, "mine");
    EXPECT_FALSE(uri.Tls.Enabled);
}

TEST(MongoUri, SrvAnswersThatAreRefused) {
    const std::string invalid = "Invalid connection string: ";
    struct SrvCase {
        const char* name;
        std::vector<TSrvRecord> srv;
        std::vector<std::string> txt;
        std::string message;
    };
    const SrvCase cases[] = {
        {"target outside the parent domain",
         {{"evil.example.org", 27017, 0, 0}},
         {},
         invalid + "the SRV record 'evil.example.org' is not in the domain 'example.com'"},
        {"target that only ends like the domain",
         {{"badexample.com", 27017, 0, 0}},
         {},
         invalid + "the SRV record 'badexample.com' is not in the domain 'example.com'"},
        {"two TXT records",
         {{"a.example.com", 27017, 0, 0}},
         {"authSource=a", "authSource=b"},
         invalid + "the host has more than one TXT record"},
        {"TXT option not allowed there",
         {{"a.example.com", 27017, 0, 0}},
         {"tls=false"},
         invalid + "the option 'tls' is not allowed in the host's TXT record"},
        {"TXT loadBalanced",
         {{"a.example.com", 27017, 0, 0}},
         {"loadBalanced=true"},
         "unsupported option 'loadBalanced' in the connection string"},
    };
    for (const auto& c : cases) {
        TableResolver dns;
        dns.srv["_mongodb._tcp.cluster0.example.com"] = c.srv;
        dns.txt["cluster0.example.com"] = c.txt;
        EXPECT_EQ(MessageOf<EMongoUriError>(
                      [&] { ParseMongoUri("mongodb+srv://cluster0.example.com", dns); }),
                  c.message)
            << c.name;
    }
    TableResolver empty;
    EXPECT_EQ(MessageOf<EDnsLookupError>(
                  [&] { ParseMongoUri("mongodb+srv://cluster0.example.com", empty); }),
              "no SRV record for _mongodb._tcp.cluster0.example.com");
}

TEST(MongoUri, PasswordTakenOutOfTheString) {
    struct StripCase {
        const char* text;
        const char* stripped;
        std::optional<std::string> password;
    };
    const StripCase cases[] = {
        {"mongodb://u:p%40ss@h:1/db?tls=true", "mongodb://u@h:1/db?tls=true", "p@ss"},
        {"mongodb+srv://u:pw@c.example.com", "mongodb+srv://u@c.example.com", "pw"},
        {"mongodb://u:@h", "mongodb://u@h", ""},
        {"mongodb://u@h", "mongodb://u@h", std::nullopt},
        {"mongodb://h/?authSource=a@b", "mongodb://h/?authSource=a@b", std::nullopt},
        {"not a connection string", "not a connection string", std::nullopt},
        {"mongodb://alice:Secret?Pw7@db.example.com/sales", "mongodb://alice@db.example.com/sales",
         "Secret?Pw7"},
        {"mongodb://alice:27017?Pw7secret@db.example.com/sales",
         "mongodb://alice@db.example.com/sales", "27017?Pw7secret"},
        {"mongodb://u:p@ss:w/rd@h/db?tls=true", "mongodb://u@h/db?tls=true", "p@ss:w/rd"},
        // A mistyped scheme is refused when used; the password goes all the
        // same, with whatever follows the first ":" (more rather than less).
        {"mongodb:/u:pw@h", "mongodb@h", "/u:pw"},
        {"u:pw@h", "u@h", "pw"},
    };
    for (const auto& c : cases) {
        std::optional<std::string> password;
        EXPECT_EQ(UriWithoutPassword(c.text, &password), c.stripped) << c.text;
        EXPECT_EQ(password, c.password) << c.text;
    }
}

struct TimeLimitCase {
    const char* text;
    int connectTimeoutMs;  // -1: the string does not say
    int socketTimeoutMs;
    std::string refusal;  // "" when read
};

TEST(MongoUri, TimeLimitsInMilliseconds) {
    const std::string invalid = "Invalid connection string: ";
    const TimeLimitCase cases[] = {
        {"mongodb://h/", -1, -1, ""},
        {"mongodb://h/?socketTimeoutMS=300000", -1, 300000, ""},
        {"mongodb://h/?socketTimeoutMS=0&connectTimeoutMS=0", 0, 0, ""},
        {"mongodb://h/?SOCKETTIMEOUTMS=1500&connectTimeoutMS=2500", 2500, 1500, ""},
        {"mongodb://u:Secret1@h/?socketTimeoutMS=-1", 0, 0,
         invalid + "the option 'socketTimeoutMS' takes a number of milliseconds"},
        {"mongodb://u:Secret1@h/?socketTimeoutMS=5s", 0, 0,
         invalid + "the option 'socketTimeoutMS' takes a number of milliseconds"},
        {"mongodb://u:Secret1@h/?socketTimeoutMS=86400001", 0, 0,
         invalid + "the option 'socketTimeoutMS' takes a number of milliseconds"},
    };
    TableResolver dns;
    for (const auto& c : cases) {
        if (!c.refusal.empty()) {
            EXPECT_EQ(test::MessageOf<EMongoUriError>([&] { ParseMongoUri(c.text, dns); }),
                      c.refusal)
                << c.text;
            continue;
        }
        TMongoUri uri = ParseMongoUri(c.text, dns);
        EXPECT_EQ(uri.ConnectTimeoutMs, c.connectTimeoutMs) << c.text;
        EXPECT_EQ(uri.SocketTimeoutMs, c.socketTimeoutMs) << c.text;
    }
}

}  // namespace
}  // namespace quarlen
