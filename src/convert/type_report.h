// The type report of an item: after its rows, the run log shows which BSON
// types each field was stored as, and warns of a field that arrived as more
// than one type other than null, the usual sign of a character column that
// holds numbers in some rows and words in others.
#pragma once

#include <string>
#include <vector>

#include "data/document_writer.h"

namespace quarlen {

// "Field types of EMP:", then "  FIELD: type count, type count" per field,
// then "Warning: field FIELD of EMP arrived as more than one type: ..." per
// field of mixed types. Nothing for an item that wrote nothing.
std::vector<std::string> TypeReportLines(const std::string& item,
                                         const std::vector<TFieldTypeCounts>& fields);

// Adds the counts of `more` (another slice's) to `total`, field by field and
// type by type; a field new to `total` comes after its own, and each field's
// types stay by falling count.
void AddFieldTypes(std::vector<TFieldTypeCounts>& total,
                   const std::vector<TFieldTypeCounts>& more);

}  // namespace quarlen
