// Date-times as day counts: days since 1899-12-30, the time of day as the
// fraction. Before that day the whole part counts backwards while the fraction
// still counts forwards into the day (-1.25 is 1899-12-29 06:00), so every
// conversion goes through the parts below rather than plain arithmetic.
#pragma once

#include <cstdint>
#include <string>

namespace quarlen {

using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Days between 1899-12-30 and 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kMsPerDay = 86400000.0;

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond);

// Throw "Invalid argument to date encode" / "Invalid argument to time encode"
// for parts out of range (year 1..9999).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(const DateTimeParts& parts);

// Splits a day count into its parts, milliseconds rounded.
DateTimeParts DecodeDateTime(TDateTime value);

// Milliseconds since 1970-01-01 00:00 (no time zone is applied).
std::int64_t DateTimeToUnixMs(TDateTime value);
TDateTime UnixMsToDateTime(std::int64_t ms);

// The local wall clock now.
TDateTime Now();

// "yyyy-mm-dd hh:mm:ss:zzz", the stamp of log lines.
std::string FormatLogTime(TDateTime value);

}  // namespace quarlen
