/*
 * Reads the two date texts of the JSON dialect into encoded date-times and supplies the trimming,
 * case, integer and fraction helpers that the date parsers share. An ISODate text passes two
 * patterns: the wrapper pattern yields the quoted body, and the body pattern splits it into
 * numbered parts. Those parts are read as integers, encoded, and shifted to UTC when an offset is
 * present. Failures go through ThrowMalformedIsoDate, so a bad year, month or day gives the
 * integer error before the general one.
 */
#include "base/date_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "base/date_pattern.h"

namespace quarlen {

namespace {

// ISODate( "..." ) with blanks allowed around the parentheses.
const TDatePattern& IsoDateWrapper() {
    static const TDatePattern pattern(R"re(^\s*ISODATE\s*\(\s*"([^"]*)"\s*\)\s*$)re");
    return pattern;
}

// Groups: 1 year, 2 month, 3 day, 4 hour, 5 minute, 6 second, 7 fraction,
// 8 "Z", 9 offset sign, 10 offset hours, 11 offset minutes.
const TDatePattern& IsoDateBody() {
    static const TDatePattern pattern(R"(^(\d{4})-(\d{2})-(\d{2}))"
                                      R"((?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?)"
                                      R"((?:(Z)|([+-])(\d{2})(?::?(\d{2}))?)?$)");
    return pattern;
}

int GroupInteger(const TDateMatch& match, std::size_t group) {
    auto text = match.Group(group);
    return text ? ReadInteger(*text) : 0;
}

// The inner text of a malformed ISODate: after the first double quote, up to
// the next one.
std::string_view LooseIsoBody(std::string_view text) {
    auto open = text.find('"');
    if (open == std::string_view::npos) return text;
    auto body = text.substr(open + 1);
    return body.substr(0, body.find('"'));
}

[[noreturn]] void ThrowMalformedIsoDate(const std::string& text, std::string_view body) {
    // The year, month and day are read first, so a non-numeric one is
    // reported as such, as it would be for a well-formed text.
    ReadInteger(body.substr(0, 4));
    // Clamping the start keeps substr from throwing on a short body. For "2021" the month read is
    // of an empty text, so the error names ''.
    ReadInteger(body.substr(std::min<std::size_t>(5, body.size()), 2));
    ReadInteger(body.substr(std::min<std::size_t>(8, body.size()), 2));
    throw std::runtime_error("'" + text + "' is not a valid date and time");
}

}  // namespace

double ParseISODateText(const std::string& text) {
    TDateMatch wrapper;
    if (!IsoDateWrapper().Match(text, wrapper)) ThrowMalformedIsoDate(text, LooseIsoBody(text));
    // The body is taken before the second Match, which reuses the thread's match buffer and leaves
    // wrapper unreadable. body itself views text and stays valid.
    std::string_view body = *wrapper.Group(1);
    TDateMatch m;
    if (!IsoDateBody().Match(body, m)) ThrowMalformedIsoDate(text, body);

    DateTimeParts parts;
    parts.year = GroupInteger(m, 1);
    parts.month = GroupInteger(m, 2);
    parts.day = GroupInteger(m, 3);
    parts.hour = GroupInteger(m, 4);
    parts.minute = GroupInteger(m, 5);
    parts.second = GroupInteger(m, 6);
    parts.millisecond = FractionDigitsToMilliseconds(m.Group(7).value_or(""));
    TDateTime value = EncodeDateTime(parts);
    if (!m.Group(9)) return value;
    // A missing minutes group reads as 0, so "+0530" gives 330 minutes and "+05" gives 300. A "-"
    // sign negates the value before WallClockToUtc subtracts it.
    int offset = GroupInteger(m, 10) * 60 + GroupInteger(m, 11);
    return WallClockToUtc(value, *m.Group(9) == "-" ? -offset : offset);
}

double ParseDateParts(const std::string& text) {
    std::string_view rest = text;
    auto nextPart = [&rest]() {
        auto comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        return part;
    };
    int year = ReadInteger(nextPart());
    int month = ReadInteger(nextPart());
    // The day takes all that is left, so "2021,4,23,5" fails on "23,5". A text with only one comma
    // fails on an empty day.
    int day = ReadInteger(rest);
    return EncodeDate(year, month, day);
}

std::string_view TrimDateText(std::string_view text) {
    // The unsigned cast keeps UTF-8 bytes above 127 from counting as blanks.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string ToUpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string ToLowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

int ReadInteger(std::string_view text) {
    std::string_view digits = TrimDateText(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars accepts a leading "-" but not "+", hence the prefix removal. A partial parse such
    // as "12a" and a value out of int range both fail here.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw std::runtime_error("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

int FractionDigitsToMilliseconds(std::string_view digits) {
    int ms = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        int digit = i < digits.size() && digits[i] >= '0' && digits[i] <= '9' ? digits[i] - '0' : 0;
        ms = ms * 10 + digit;
    }
    return ms;
}

TDateTime WallClockToUtc(TDateTime wallClock, int offsetMinutes) {
    return UnixMsToDateTime(DateTimeToUnixMs(wallClock) - std::int64_t{offsetMinutes} * 60000);
}

}  // namespace quarlen
