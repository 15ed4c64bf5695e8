// The DNS look-ups of mongodb+srv:// connection strings (SRV and TXT
// records), behind an interface so that tests answer them from a stand-in
// instead of the network.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace quarlen {

class EDnsLookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSrvRecord {
    std::string target;  // host name, without the trailing dot
    int port = 0;
    int priority = 0;
    int weight = 0;
};

class IDnsResolver {
public:
    virtual ~IDnsResolver() = default;
    // The SRV records of the name; none (or a name that does not exist)
    // raises EDnsLookupError.
    virtual std::vector<TSrvRecord> LookupSrv(const std::string& name) = 0;
    // The TXT records of the name, each one's strings joined; a name without
    // TXT records gives an empty list.
    virtual std::vector<std::string> LookupTxt(const std::string& name) = 0;
};

// The system's resolver (libresolv's res_query).
class TSystemDnsResolver : public IDnsResolver {
public:
    std::vector<TSrvRecord> LookupSrv(const std::string& name) override;
    std::vector<std::string> LookupTxt(const std::string& name) override;
};

}  // namespace quarlen
