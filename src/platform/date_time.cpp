/*
 * Converts between day counts since 1899-12-30 and calendar parts, Unix milliseconds and the local
 * clock. Decoding and the Unix conversions pass through a signed count of milliseconds since
 * 1899-12-30 00:00 on a linear scale: DayCountToMs and MsToDayCount translate between that scale
 * and the day-count form, whose fraction counts forward into the day, and DecodeDateTime floors it
 * into whole days, which CivilFromDays turns into a date.
 */
#include "platform/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace quarlen {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 0001-01-01 to the given date (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day) {
    std::int64_t y = year - 1;
    // Whole years before `year` plus their leap days: for year 5, y is 4, giving 4 * 365 + 1 =
    // 1461 days.
    std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days + day - 1;
}

// Subtracting this from DaysFromCivil makes 1899-12-30 day 0.
const std::int64_t kDelphiEpoch = DaysFromCivil(1899, 12, 30);

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    // Shift to 0000-03-01 based era arithmetic (Howard Hinnant's algorithm).
    std::int64_t z = days + 306;  // days since 0000-03-01
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

// Signed milliseconds since 1899-12-30 00:00 for a day count.
std::int64_t DayCountToMs(TDateTime value) {
    // The whole part and the forward-counting fraction are combined as linear milliseconds: -1.25
    // gives -86400000 + 21600000 = -64800000, six hours into 1899-12-29. Rounding may reach a full
    // day, which the later floor division carries into the next day.
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    auto ms = static_cast<std::int64_t>(std::llround(fraction * kMsPerDay));
    return static_cast<std::int64_t>(whole) * 86400000LL + ms;
}

TDateTime MsToDayCount(std::int64_t ms) {
    // Floor division: -64800000 gives day -1 and rest 21600000, so 0.25 is subtracted from -1 to
    // give -1.25 again.
    std::int64_t days = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
    std::int64_t rest = ms - days * 86400000LL;
    double fraction = static_cast<double>(rest) / kMsPerDay;
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           millisecond >= 0 && millisecond < 1000;
}

TDateTime EncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day)) throw std::runtime_error("Invalid argument to date encode");
    return static_cast<double>(DaysFromCivil(year, month, day) - kDelphiEpoch);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (!IsValidTime(hour, minute, second, millisecond))
        throw std::runtime_error("Invalid argument to time encode");
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMsPerDay;
}

TDateTime EncodeDateTime(const DateTimeParts& p) {
    double date = EncodeDate(p.year, p.month, p.day);
    double time = EncodeTime(p.hour, p.minute, p.second, p.millisecond);
    // Before the epoch the time is subtracted so the fraction still counts forward in the day:
    // 1899-12-29 06:00 is -1 - 0.25.
    return date >= 0 ? date + time : date - time;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    std::int64_t ms = DayCountToMs(value);
    std::int64_t days = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
    std::int64_t rest = ms - days * 86400000LL;
    DateTimeParts p;
    CivilFromDays(days + kDelphiEpoch, p.year, p.month, p.day);
    p.hour = static_cast<int>(rest / 3600000);
    p.minute = static_cast<int>(rest / 60000 % 60);
    p.second = static_cast<int>(rest / 1000 % 60);
    p.millisecond = static_cast<int>(rest % 1000);
    return p;
}

std::int64_t DateTimeToUnixMs(TDateTime value) {
    return DayCountToMs(value) - static_cast<std::int64_t>(kUnixEpochDays) * 86400000LL;
}

TDateTime UnixMsToDateTime(std::int64_t ms) {
    return MsToDayCount(ms + static_cast<std::int64_t>(kUnixEpochDays) * 86400000LL);
}

TDateTime Now() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The UTC offset at that moment is added, so the value shows local wall-clock time rather than
    // UTC.
    return UnixMsToDateTime(ms + static_cast<std::int64_t>(local.tm_gmtoff) * 1000);
}

std::string FormatLogTime(TDateTime value) {
    DateTimeParts p = DecodeDateTime(value);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second, p.millisecond);
    return text;
}

}  // namespace quarlen
