#include "dest/field_type_tally.h"

#include <algorithm>
#include <set>

#include "mongo/bson_elements.h"
#include "mongo/relaxed_json.h"

namespace quarlen {

void TFieldTypeTally::Add(std::string_view document) {
    ++documents_;
    ForEachBSONElement(document, 0, [&](const TBSONElementView& element) {
        auto found = counts_.find(element.key);
        if (found == counts_.end()) found = counts_.emplace(std::string(element.key), TCounts{}).first;
        ++found->second[static_cast<std::uint8_t>(element.type)];
    });
}

TFieldTypeCounts TFieldTypeTally::CountsOf(const std::string& field, const TCounts* counts) const {
    TFieldTypeCounts result{field, {}};
    std::int64_t present = 0;
    for (std::size_t type = 0; counts && type < counts->size(); ++type) {
        if ((*counts)[type] == 0) continue;
        result.Types.emplace_back(BSONTypeAlias(static_cast<unsigned char>(type)), (*counts)[type]);
        present += (*counts)[type];
    }
    if (present < documents_) result.Types.emplace_back("null", documents_ - present);
    std::stable_sort(result.Types.begin(), result.Types.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return result;
}

std::vector<TFieldTypeCounts> TFieldTypeTally::Take(const std::vector<std::string>& fields) {
    std::vector<TFieldTypeCounts> report;
    if (documents_ == 0) return report;
    std::set<std::string, std::less<>> listed;
    for (const std::string& field : fields) {
        if (!listed.insert(field).second) continue;
        auto found = counts_.find(field);
        report.push_back(CountsOf(field, found == counts_.end() ? nullptr : &found->second));
    }
    for (const auto& [field, counts] : counts_)
        if (!listed.count(field)) report.push_back(CountsOf(field, &counts));
    Clear();
    return report;
}

void TFieldTypeTally::Clear() {
    documents_ = 0;
    counts_.clear();
}

}  // namespace quarlen
