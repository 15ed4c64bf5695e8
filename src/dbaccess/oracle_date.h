// Our reading of Oracle's seven DATE bytes, as a DATE define hands them
// over, into date-time parts: no text on the way. The bytes are the century
// and the year of the century, each plus 100, the month, the day, and the
// hour, minute and second, each plus 1 (30 November 1992 15:17:00 is
// 119 192 11 30 16 18 1).
#pragma once

#include <cstddef>

#include "platform/date_time.h"

namespace quarlen {

inline constexpr std::size_t kOracleDateBytes = 7;

// False for a date before the year 1 (the day counts start there) and for
// bytes that are no date.
bool DecodeOracleDate(const unsigned char* bytes, DateTimeParts& parts);

}  // namespace quarlen
