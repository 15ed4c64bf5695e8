// mongodb:// and mongodb+srv:// connection strings.
//
// mongodb://[user[:password]@]host[:port][,host[:port]...][/[database]][?options]
// with the user, the password and the database percent-decoded. The options
// the client understands: authSource, authMechanism (MONGODB-CR,
// SCRAM-SHA-1, SCRAM-SHA-256), tls (or ssl), tlsCAFile,
// tlsAllowInvalidCertificates, tlsAllowInvalidHostnames, tlsInsecure (both of
// these), connectTimeoutMS, socketTimeoutMS and replicaSet (the connection then looks for the
// set's primary among the hosts). Any other option is refused by name rather
// than ignored.
//
// mongodb+srv:// names one host without a port; its servers are the SRV
// records of "_mongodb._tcp." + host, which must lie in the host's parent
// domain, and a TXT record of the host may add authSource and replicaSet
// (loadBalanced, and any other option there, is refused). TLS is on unless the string says
// tls=false.
//
// No message of this file holds the password or the whole string.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "mongo/dns_resolver.h"
#include "mongo/tls_session.h"

namespace quarlen {

class EMongoUriError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TMongoUri {
    bool Srv = false;
    std::vector<std::pair<std::string, int>> Hosts;  // (host, port), in order
    std::string Username;
    std::optional<std::string> Password;
    std::string Database;  // empty when the string names none
    std::string AuthSource;
    std::string AuthMechanism;
    TTlsOptions Tls;
    // -1 when the string does not say; 0: no limit.
    int ConnectTimeoutMs = -1;
    int SocketTimeoutMs = -1;
    std::string ReplicaSet;  // "" when the string names none
};

// Reads the text; a mongodb+srv:// string gets its servers and TXT options
// from the resolver. Raises EMongoUriError (or EDnsLookupError).
TMongoUri ParseMongoUri(const std::string& text, IDnsResolver& resolver);

// The string without its password (user@ kept), and the decoded password
// when it had one: the password is then kept and stored like any other
// password, never as part of the string.
std::string UriWithoutPassword(const std::string& text, std::optional<std::string>* password);
// The database the text names; "" when it names none or cannot be read.
std::string UriDatabase(const std::string& text);
// Where the password stands in the text, as it is written (offset, length);
// none when the text has no password.
std::optional<std::pair<std::size_t, std::size_t>> UriPasswordSpan(const std::string& text);

}  // namespace quarlen
