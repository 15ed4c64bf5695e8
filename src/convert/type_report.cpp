#include "convert/type_report.h"

namespace quarlen {

namespace {

std::string TypesText(const TFieldTypeCounts& field) {
    std::string text;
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

}  // namespace quarlen
