// Reading the date texts of the JSON dialect, and the small text helpers
// shared by the date-format detector and parser.
#pragma once

#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace quarlen {

// A date-time from an ISODate text: ISODate("2021-04-23T10:20:30.123Z").
// Inside the quotes: yyyy-mm-dd, optionally followed by "T" (or a blank) and
// hh:mm, hh:mm:ss or hh:mm:ss.f with 1 to 9 fraction digits (truncated to
// milliseconds), and optionally by "Z" or an offset +hh:mm, +hhmm or +hh (or
// with "-"). An ISODate denotes an instant in UTC, so an offset is taken off
// the wall-clock time (10:20+02:00 gives 08:20); "Z" or no zone leaves it.
// Fails with "'x' is not a valid integer value" for a non-numeric year, month
// or day, "'text' is not a valid date and time" for any other malformed text,
// and the date/time encoding errors for parts out of range.
double ParseISODateText(const std::string& text);

// A date (time 00:00) from "year, month, day", each part trimmed and read as
// an integer (month 1 is January). Fails with "'x' is not a valid integer
// value" for a part that is missing or no integer, and with "Invalid argument
// to date encode" for parts out of range.
double ParseDateParts(const std::string& text);

// --- Helpers shared by the date parsers ---

// Without leading and trailing blanks and control characters.
std::string_view TrimDateText(std::string_view text);

// ASCII letter case folding; other bytes are kept.
std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);

// A decimal integer with an optional sign; throws "'text' is not a valid
// integer value" otherwise (also when it does not fit an int).
int ReadInteger(std::string_view text);

// The milliseconds of a fraction of a second given by its digits ("5" is 500,
// "123456" is 123): digits past the third are dropped, not rounded.
int FractionDigitsToMilliseconds(std::string_view digits);

// The UTC instant of a wall-clock time that is offsetMinutes ahead of UTC.
TDateTime WallClockToUtc(TDateTime wallClock, int offsetMinutes);

}  // namespace quarlen
