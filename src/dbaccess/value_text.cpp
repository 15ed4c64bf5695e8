/*
 * Turns client values into text: bytes become upper-case hexadecimal, and an offset timestamp
 * becomes the same instant in UTC. The conversion reads fixed positions with Digits, counts
 * minutes from EncodeDate's day number, subtracts the offset, and rebuilds the date, hour and
 * minute.
 */
#include "dbaccess/value_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/date_time.h"

namespace quarlen {

void AppendHexText(const void* bytes, size_t size, std::string& out) {
    static const char digits[] = "0123456789ABCDEF";
    const auto* data = static_cast<const unsigned char*>(bytes);
    size_t start = out.size();
    out.resize(start + size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high nibble comes first: byte 0x3C gives 3, then C.
        out[start + 2 * i] = digits[data[i] >> 4];
        out[start + 2 * i + 1] = digits[data[i] & 0x0F];
    }
}

namespace {

// Reads count decimal digits starting at pos; it returns false if the text is too short or holds a
// non-digit.
bool Digits(std::string_view text, size_t pos, size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string UtcTimestampText(std::string_view text) {
    // "YYYY-MM-DDTHH:MI:SS[.fff]" then "+HH:MM" / "-HH:MM" or nothing.
    int year, month, day, hour, minute;
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
        !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || text.size() < 19 ||
        text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return std::string(text);
    }
    size_t end = 19;
    while (end < text.size() && (text[end] == '.' || (text[end] >= '0' && text[end] <= '9'))) ++end;
    if (end == text.size()) return std::string(text) + "Z";

    int offsetHours, offsetMinutes;
    std::string_view offset = text.substr(end);
    if (offset.size() != 6 || (offset[0] != '+' && offset[0] != '-') || offset[3] != ':' ||
        !Digits(offset, 1, 2, offsetHours) || !Digits(offset, 4, 2, offsetMinutes)) {
        return std::string(text);
    }
    if (!IsValidDate(year, month, day)) return std::string(text);
    // +02:00 gives 120 minutes and -05:30 gives -330; subtracting this turns local time into UTC.
    int64_t shift = (offsetHours * 60 + offsetMinutes) * (offset[0] == '-' ? -1 : 1);
    int64_t minutes =
        static_cast<int64_t>(EncodeDate(year, month, day)) * 1440 + hour * 60 + minute - shift;
    // Floor division, so an instant before day 0 falls on the day before: minutes -30 give days -1
    // and inDay 1410, which is 23:30.
    int64_t days = minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440;
    int64_t inDay = minutes - days * 1440;
    DateTimeParts date = DecodeDateTime(static_cast<TDateTime>(days));
    char head[24];
    std::snprintf(head, sizeof head, "%04d-%02d-%02dT%02d:%02d", date.year, date.month, date.day,
                  static_cast<int>(inDay / 60), static_cast<int>(inDay % 60));
    // The seconds and fraction are copied from position 16 on, because a shift of whole minutes
    // never changes them.
    return std::string(head) + std::string(text.substr(16, end - 16)) + "Z";
}

}  // namespace quarlen
