// The type report's counts: for each field of the documents a writer had
// acknowledged, how many stored it as each BSON type. Read from the encoded
// documents, so it tells what the server received, not what the writer meant.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/document_writer.h"

namespace quarlen {

class TFieldTypeTally {
public:
    // Counts the types of the top-level fields of one encoded document.
    void Add(std::string_view document);
    // The counts of each of `fields` (a field a document did not hold was
    // null there: null fields are left out of documents), then of any other
    // field, types by falling count; and starts counting anew.
    std::vector<TFieldTypeCounts> Take(const std::vector<std::string>& fields);
    void Clear();

private:
    using TCounts = std::array<std::int64_t, 256>;
    TFieldTypeCounts CountsOf(const std::string& field, const TCounts* counts) const;

    std::int64_t documents_ = 0;
    std::map<std::string, TCounts, std::less<>> counts_;
};

}  // namespace quarlen
