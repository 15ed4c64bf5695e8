/*
 * Converts field maps between their entry list and their "|"- and ";"-separated text, reading
 * include and flag parts with the platform's boolean conversion.
 */
#include "data/field_map_text.h"

#include <charconv>
#include <stdexcept>

#include "platform/ini_file.h"
#include "platform/text_codec.h"

namespace quarlen {

void RequireMapEntryParts(const std::vector<std::string>& parts, std::size_t count,
                          const char* what, std::size_t number, const std::string& entry) {
    if (parts.size() < count)
        throw std::runtime_error(std::string(what) + " entry #" + std::to_string(number) + " \"" +
                                 entry + "\" has fewer than " + std::to_string(count) + " parts");
}

bool StrToBool(const std::string& text) {
    std::string trimmed = Trim(text);
    if (SameTextAscii(trimmed, "true")) return true;
    if (SameTextAscii(trimmed, "false")) return false;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // from_chars takes no leading "+", so it is skipped: "+1" reads as true.
    if (begin != end && *begin == '+') ++begin;
    long long value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // The integer must cover the whole trimmed text; "1.5", "yes" or an out-of-range number throw.
    if (begin == end || error != std::errc() || stop != end)
        throw std::runtime_error("'" + text + "' is not a valid boolean value");
    return value != 0;
}

std::string FormatFieldMap(const std::vector<TFieldMapEntry>& entries) {
    std::vector<std::string> texts;
    for (const TFieldMapEntry& e : entries)
        texts.push_back(NumericBoolText(e.Included) + ";" + e.SourceColumn + ";" + e.FieldName +
                        ";" + e.DateFormat + ";" + NumericBoolText(e.Flag));
    return JoinBarList(texts);
}

std::vector<TFieldMapEntry> ParseFieldMap(const std::string& text) {
    std::vector<TFieldMapEntry> entries;
    for (const std::string& entry : SplitBarList(text)) {
        std::vector<std::string> parts = SplitText(entry, ';');
        TFieldMapEntry e;
        e.Included = StrToBool(parts[0]);
        // Checked after the include part is read, so an entry whose first part is no boolean fails
        // with the conversion error before its length is checked.
        RequireMapEntryParts(parts, 3, "Field map", entries.size() + 1, entry);
        e.SourceColumn = parts[1];
        e.FieldName = parts[2];
        // Parts after the fifth are ignored.
        if (parts.size() > 3) e.DateFormat = parts[3];
        if (parts.size() > 4) e.Flag = StrToBool(parts[4]);
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace quarlen
