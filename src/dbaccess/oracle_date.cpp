/*
 * Decodes the seven DATE bytes by removing the excess of 100 from the century and year and the
 * excess of 1 from the time fields, then validates the parts.
 */
#include "dbaccess/oracle_date.h"

namespace quarlen {

bool DecodeOracleDate(const unsigned char* bytes, DateTimeParts& parts) {
    constexpr int kExcess = 100;
    const int century = bytes[0] - kExcess;
    const int yearOfCentury = bytes[1] - kExcess;
    // A century byte below 100 gives a negative century and is refused before parts is touched.
    if (century < 0 || yearOfCentury < 0 || yearOfCentury > 99) return false;
    parts = DateTimeParts();
    parts.year = century * 100 + yearOfCentury;
    parts.month = bytes[2];
    parts.day = bytes[3];
    parts.hour = bytes[4] - 1;
    parts.minute = bytes[5] - 1;
    parts.second = bytes[6] - 1;
    return parts.year >= 1 && IsValidDate(parts.year, parts.month, parts.day) &&
           IsValidTime(parts.hour, parts.minute, parts.second, 0);
}

}  // namespace quarlen
