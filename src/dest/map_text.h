// The text forms of the maps stored in session files and exchanged with the
// mapping pages:
//   - a field map (data/field_map_text.h, where the Oracle reader reads it too);
//   - a collection map: one entry per item joined by "|", each entry
//     included;source table;collection ("-1;EMP;EMP").
// Neither form has quoting or escaping: a name holding ";" or "|" cannot be
// represented.
#pragma once

#include <string>
#include <vector>

#include "data/field_map_text.h"

namespace quarlen {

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
