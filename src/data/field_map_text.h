// The text form of a field map, as session files store it and the mapping
// pages exchange it: one entry per source column joined by "|", each entry
//   included;source column;field name;date format;flag
// ("-1;ID;ID;;0|0;NOTE;;;0"). The form has no quoting or escaping: a name
// holding ";" or "|" cannot be represented. It sits below the engine because
// both ends read it: the destination for an item's fields, the Oracle
// reader for the columns of an embedded table.
#pragma once

#include <string>
#include <vector>

namespace quarlen {

// The platform's boolean conversion: "true"/"false" in any letter case, or a
// decimal integer (non-zero is true); surrounding blanks are ignored. Any other
// text fails with "'text' is not a valid boolean value".
bool StrToBool(const std::string& text);

struct TFieldMapEntry {
    bool Included = false;
    std::string SourceColumn;
    std::string FieldName;
    std::string DateFormat;
    bool Flag = false;

    bool operator==(const TFieldMapEntry&) const = default;
};

// Booleans are written "-1"/"0".
std::string FormatFieldMap(const std::vector<TFieldMapEntry>& entries);
// The whole text is trimmed and split at every "|", each entry at every ";".
// A missing date format reads as empty, a missing flag as false; an empty text
// has no entries. An include or flag part that is no boolean fails with the
// conversion error; an entry without a field-name part fails naming it.
std::vector<TFieldMapEntry> ParseFieldMap(const std::string& text);

// Checked before the parts of a map entry are used, so that a short entry
// names itself: "<what> entry #<number> "<entry>" has fewer than <count> parts".
void RequireMapEntryParts(const std::vector<std::string>& parts, std::size_t count,
                          const char* what, std::size_t number, const std::string& entry);

}  // namespace quarlen
