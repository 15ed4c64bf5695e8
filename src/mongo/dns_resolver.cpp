/*
 * Looks up SRV and TXT records through the system resolver. Query runs res_query into a buffer,
 * parses the answer section and hands each record of the asked type to a reader. LookupSrv turns
 * each record into priority, weight, port and target, and LookupTxt turns each into one string.
 */
#include "mongo/dns_resolver.h"

#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

namespace quarlen {

namespace {

// Leaves room for a DNS message of the largest length, 65535 bytes.
constexpr int kAnswerBytes = 65536;

// The answer records of the given type; a failed query raises unless the
// name merely has no records of that type (allowMissing).
template <class Read>
void Query(const std::string& name, ns_type type, bool allowMissing, Read read) {
    std::vector<unsigned char> answer(kAnswerBytes);
    int length = ::res_query(name.c_str(), ns_c_in, type, answer.data(), kAnswerBytes);
    if (length < 0) {
        // res_query reports its failure reason in h_errno. An unknown name, or one with no records
        // of the type, counts as missing rather than failing.
        if (allowMissing && (h_errno == NO_DATA || h_errno == HOST_NOT_FOUND)) return;
        throw EDnsLookupError("DNS look-up of \"" + name + "\" failed: " + ::hstrerror(h_errno));
    }
    ns_msg message;
    if (::ns_initparse(answer.data(), length, &message) != 0)
        throw EDnsLookupError("DNS look-up of \"" + name + "\" gave an unreadable answer");
    for (int i = 0; i < ns_msg_count(message, ns_s_an); ++i) {
        ns_rr record;
        // Records that fail to parse, or that are of another type, are skipped.
        if (::ns_parserr(&message, ns_s_an, i, &record) != 0 || ns_rr_type(record) != type)
            continue;
        read(message, record);
    }
}

}  // namespace

std::vector<TSrvRecord> TSystemDnsResolver::LookupSrv(const std::string& name) {
    std::vector<TSrvRecord> records;
    Query(name, ns_t_srv, false, [&](const ns_msg& message, const ns_rr& record) {
        const unsigned char* data = ns_rr_rdata(record);
        // Needs at least seven bytes: three 16-bit fields and one byte of the target name.
        if (ns_rr_rdlen(record) < 7) return;
        TSrvRecord srv;
        srv.priority = ns_get16(data);
        srv.weight = ns_get16(data + 2);
        srv.port = ns_get16(data + 4);
        char target[NS_MAXDNAME];
        // The target may be compressed and point back into the message, so it is expanded against
        // the whole message. A target that cannot be expanded drops the record.
        if (::dn_expand(ns_msg_base(message), ns_msg_end(message), data + 6, target,
                        sizeof target) < 0)
            return;
        srv.target = target;
        records.push_back(std::move(srv));
    });
    if (records.empty())
        throw EDnsLookupError("DNS look-up of \"" + name + "\" found no SRV record");
    return records;
}

std::vector<std::string> TSystemDnsResolver::LookupTxt(const std::string& name) {
    std::vector<std::string> records;
    Query(name, ns_t_txt, true, [&](const ns_msg&, const ns_rr& record) {
        // Character strings, each one length byte and its bytes.
        const unsigned char* data = ns_rr_rdata(record);
        const unsigned char* end = data + ns_rr_rdlen(record);
        std::string text;
        while (data < end) {
            std::size_t size = *data++;
            // A length that runs past the record ends it, keeping the strings read so far; all
            // strings of one record join into one text.
            if (size > static_cast<std::size_t>(end - data)) break;
            text.append(reinterpret_cast<const char*>(data), size);
            data += size;
        }
        records.push_back(std::move(text));
    });
    return records;
}

}  // namespace quarlen
