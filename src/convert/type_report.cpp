/*
 * Builds the field-type log lines of an item and merges the type counts of slices into one list.
 */
#include "convert/type_report.h"

#include <algorithm>

namespace quarlen {

namespace {

std::string TypesText(const TFieldTypeCounts& field) {
    std::string text;
    // Keeps the stored order: {string 5, int 2} gives "string 5, int 2".
    for (const auto& [type, count] : field.Types)
        text += (text.empty() ? "" : ", ") + type + " " + std::to_string(count);
    return text;
}

bool Mixed(const TFieldTypeCounts& field) {
    int types = 0;
    for (const auto& entry : field.Types)
        if (entry.first != "null") ++types;
    return types > 1;
}

}  // namespace

std::vector<std::string> TypeReportLines(const std::string& item,
                                         const std::vector<TFieldTypeCounts>& fields) {
    std::vector<std::string> lines;
    if (fields.empty()) return lines;
    lines.push_back("Field types of " + item + ":");
    for (const TFieldTypeCounts& field : fields)
        lines.push_back("  " + field.Field + ": " + TypesText(field));
    for (const TFieldTypeCounts& field : fields)
        if (Mixed(field))
            lines.push_back("Warning: field " + field.Field + " of " + item +
                            " arrived as more than one type: " + TypesText(field));
    return lines;
}

void AddFieldTypes(std::vector<TFieldTypeCounts>& total,
                   const std::vector<TFieldTypeCounts>& more) {
    for (const TFieldTypeCounts& field : more) {
        // Fields match by exact name, found by a linear search of total.
        auto into = std::find_if(total.begin(), total.end(), [&](const TFieldTypeCounts& known) {
            return known.Field == field.Field;
        });
        if (into == total.end()) {
            // A new field is copied whole, keeping its own type order.
            total.push_back(field);
            continue;
        }
        for (const auto& [type, count] : field.Types) {
            auto same = std::find_if(into->Types.begin(), into->Types.end(),
                                     [&](const auto& known) { return known.first == type; });
            if (same == into->Types.end())
                into->Types.emplace_back(type, count);
            else
                same->second += count;
        }
        // Example: total {int 4} plus {string 6, int 1} gives int 5 and string 6, sorted to string
        // 6, int 5; the stable sort keeps tied types in first-seen order.
        std::stable_sort(into->Types.begin(), into->Types.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
    }
}

}  // namespace quarlen
