// Relaxed extended JSON of an encoded BSON document: the text form that
// MongoDB's tools and drivers print and read (numbers as JSON numbers, dates
// in 1970-9999 as ISO-8601 texts, every other type in its "$" wrapper). It is
// written from the bytes, so it shows exactly what the server would receive.
#pragma once

#include <string>
#include <string_view>

namespace quarlen {

// The document that starts at the beginning of `bson` as one line of compact
// relaxed extended JSON. A malformed document fails with EBSONException.
std::string RelaxedJsonOfBSON(std::string_view bson);

// The name MongoDB gives a BSON type in $type queries ("string", "long",
// "date", ...); "type 0x.." for a type byte it has no name for.
std::string BSONTypeAlias(unsigned char typeByte);

}  // namespace quarlen
