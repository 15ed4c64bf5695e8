/*
 * Tallies, per field path, how many acknowledged encoded documents held each BSON type, walking
 * the BSON bytes with ForEachBSONElement. Add counts each top-level element and descends only into
 * keys listed as embedded, counting their sub-documents' fields under dotted paths and the
 * sub-documents per path. Take turns the counts into a report, adding a null count for each holder
 * that lacked a field, and then clears the counts while keeping the embedded set.
 */
#include "dest/field_type_tally.h"

#include <algorithm>

#include "mongo/relaxed_json.h"

namespace quarlen {

void TFieldTypeTally::Add(std::string_view document) {
    ++documents_;
    ForEachBSONElement(document, 0, [&](const TBSONElementView& element) {
        Count(element.key, element.type);
        // Only keys given to SetEmbeddedFields are descended into; a JSON column's document or
        // array counts as one field.
        if (!embedded_.empty() && embedded_.contains(element.key))
            AddEmbedded(document, element, std::string(element.key));
    });
}

void TFieldTypeTally::Count(std::string_view path, TBSONType type) {
    auto found = counts_.find(path);
    if (found == counts_.end()) found = counts_.emplace(std::string(path), TCounts{}).first;
    // The counts are indexed by the BSON type byte; all 256 byte values have a slot.
    ++found->second[static_cast<std::uint8_t>(type)];
}

void TFieldTypeTally::AddEmbedded(std::string_view bytes, const TBSONElementView& element,
                                  const std::string& path) {
    if (element.type == TBSONType::Document)
        return AddSubDocument(bytes, element.valueOffset, path);
    // A kept null or any other non-container counts only as the field itself and adds no
    // sub-document.
    if (element.type != TBSONType::Array) return;
    ForEachBSONElement(bytes, element.valueOffset, [&](const TBSONElementView& item) {
        if (item.type == TBSONType::Document) AddSubDocument(bytes, item.valueOffset, path);
    });
}

void TFieldTypeTally::AddSubDocument(std::string_view bytes, std::size_t offset,
                                     const std::string& path) {
    // This count is the denominator Holders uses for the nulls of this path's fields.
    ++subDocuments_[path];
    ForEachBSONElement(bytes, offset, [&](const TBSONElementView& element) {
        std::string field = path + "." + std::string(element.key);
        Count(field, element.type);
        if (embedded_.contains(field)) AddEmbedded(bytes, element, field);
    });
}

void TFieldTypeTally::SetEmbeddedFields(const std::vector<std::string>& paths) {
    embedded_.clear();
    embedded_.insert(paths.begin(), paths.end());
}

// The deepest embedded field whose path begins the field's (a field name
// may hold a "." of its own).
std::int64_t TFieldTypeTally::Holders(const std::string& field) const {
    std::size_t longest = 0;
    std::int64_t holders = documents_;
    for (const std::string& path : embedded_)
        if (path.size() > longest && field.size() > path.size() && field.starts_with(path) &&
            field[path.size()] == '.') {
            longest = path.size();
            auto counted = subDocuments_.find(path);
            holders = counted == subDocuments_.end() ? 0 : counted->second;
        }
    return holders;
}

TFieldTypeCounts TFieldTypeTally::CountsOf(const std::string& field, const TCounts* counts) const {
    TFieldTypeCounts result{field, {}};
    std::int64_t present = 0;
    for (std::size_t type = 0; counts && type < counts->size(); ++type) {
        if ((*counts)[type] == 0) continue;
        result.Types.emplace_back(BSONTypeAlias(static_cast<unsigned char>(type)), (*counts)[type]);
        present += (*counts)[type];
    }
    const std::int64_t holders = Holders(field);
    // With 10 holders and 7 typed values, "null" gets 3.
    if (present < holders) result.Types.emplace_back("null", holders - present);
    // The stable sort keeps type-byte order among equal counts.
    std::stable_sort(result.Types.begin(), result.Types.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return result;
}

std::vector<TFieldTypeCounts> TFieldTypeTally::Take(const std::vector<std::string>& fields) {
    std::vector<TFieldTypeCounts> report;
    if (documents_ == 0) return report;
    std::set<std::string, std::less<>> listed;
    for (const std::string& field : fields) {
        // A field listed twice is reported once.
        if (!listed.insert(field).second) continue;
        auto found = counts_.find(field);
        TFieldTypeCounts counts = CountsOf(field, found == counts_.end() ? nullptr : &found->second);
        // A listed field with no counts and no holders is dropped; an unseen top-level field gets
        // an all-null entry.
        if (!counts.Types.empty()) report.push_back(std::move(counts));
    }
    for (const auto& [field, counts] : counts_)
        if (!listed.count(field)) report.push_back(CountsOf(field, &counts));
    Clear();
    return report;
}

void TFieldTypeTally::Clear() {
    documents_ = 0;
    counts_.clear();
    subDocuments_.clear();
}

}  // namespace quarlen
