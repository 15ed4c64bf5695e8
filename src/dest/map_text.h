// The text forms of the maps stored in session files and exchanged with the
// mapping pages:
//   - a field map: one entry per source column joined by "|", each entry
//     included;source column;field name;date format;flag
//     ("-1;ID;ID;;0|0;NOTE;;;0");
//   - a collection map: one entry per item joined by "|", each entry
//     included;source table;collection ("-1;EMP;EMP").
// Neither form has quoting or escaping: a name holding ";" or "|" cannot be
// represented.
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

// One row of the many-to-many item map. Dest "To Be Created" stands for a
// collection named after the source that does not exist yet.
struct TItemMapItem {
    bool Included = false;
    std::string Source;
    std::string Dest;

    bool operator==(const TItemMapItem&) const = default;
};

inline constexpr const char* kToBeCreated = "To Be Created";

std::string FormatCollectionMap(const std::vector<TItemMapItem>& items);
// Keeps only the entries whose first part reads as true; an empty text gives
// no items. A first part that is no boolean fails with the conversion error.
std::vector<TItemMapItem> ParseCollectionMap(const std::string& text);

}  // namespace quarlen
