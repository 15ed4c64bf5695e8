// Turning values the Oracle client hands over into the texts the rest of
// the program reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarlen {

// Two upper-case hexadecimal digits per byte, without separators.
void AppendHexText(const void* bytes, size_t size, std::string& out);

// A time-zone-aware timestamp as the UTC instant with a trailing "Z":
// "2021-04-23T10:20:30.123+02:00" gives "2021-04-23T08:20:30.123Z"; a text
// without an offset is already UTC (the session's time zone) and only gets
// the "Z". A text of another shape is returned unchanged.
std::string UtcTimestampText(std::string_view text);

}  // namespace quarlen
