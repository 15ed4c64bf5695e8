/*
 * Parses date texts into TDateTime values by the format names of the detection table. Each row's
 * pattern is split into its parenthesised groups, and the text of each group's sub-pattern is
 * looked up in a token map to learn which date part it holds. These layouts are built once and
 * kept by format name. Parsing matches the normalised text against the row and reads each group
 * into a date part, the AM/PM designator or a zone offset. Column detection picks, from the
 * formats its sample values are detected as, the earliest in detection order that every value has.
 */
#include "data/date_format_parser.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "base/date_text.h"

namespace quarlen {

namespace {

// Beside the tokens of the detection rule, the one-digit and two-digit
// fractions, the century of "yyyymmdd" and the AM/PM designator have tokens
// of their own, so that no group goes unread or is read as something else.
const std::map<std::string, std::string>& TokenMap() {
    // The keys are sub-pattern texts exactly as the detector writes them, parentheses included. A
    // group whose text has no key here is read as holding nothing.
    static const std::map<std::string, std::string> map = {
        {R"((\d{4}))", "YEAR_4_REG"},
        {R"((\d{2}))", "YEAR_2_REG"},
        {R"((19|20))", "CENTURY_REG"},
        {R"((1[0-2]|0?[0-9]))", "MONTH_D_REG"},
        {R"((1[0-2]|0[0-9]))", "MONTH_D_2_REG"},
        {R"(([^\d\s\-\\]*))", "MONTH_W_REG"},
        {R"(([1|2][0-9]|3[0-1]|0?[0-9]))", "DAY_REG"},
        {R"(([1|2][0-9]|3[0-1]|0[0-9]))", "DAY_2_REG"},
        {R"((2[0-4]|1[0-9]|0?[0-9]))", "HOUR_REG"},
        {R"(([0-5]?[0-9]))", "MINUTE_REG"},
        {R"((0?[0-9]|[1-5][0-9]))", "SECOND_REG"},
        {R"((\d))", "F1_REG"},
        {R"((\d\d))", "F2_REG"},
        {R"((\d{3}))", "F3_REG"},
        {R"((\d{6}))", "F6_REG"},
        {R"((\d{7}))", "F7_REG"},
        {R"((\d{9}))", "F9_REG"},
        {R"(([^\d\s]*))", "AMPM_REG"},
    };
    return map;
}

// Width matters only for matching, so the two month tokens share a part, as do the two day tokens.
// Unlisted names beginning with "F" are fractions; anything else is None.
TDatePart PartOfToken(const std::string& token) {
    static const std::map<std::string, TDatePart, std::less<>> parts = {
        {"YEAR_4_REG", TDatePart::Year4},    {"YEAR_2_REG", TDatePart::Year2},
        {"CENTURY_REG", TDatePart::Century}, {"MONTH_D_REG", TDatePart::Month},
        {"MONTH_D_2_REG", TDatePart::Month}, {"MONTH_W_REG", TDatePart::MonthName},
        {"DAY_REG", TDatePart::Day},         {"DAY_2_REG", TDatePart::Day},
        {"HOUR_REG", TDatePart::Hour},       {"MINUTE_REG", TDatePart::Minute},
        {"SECOND_REG", TDatePart::Second},   {"AMPM_REG", TDatePart::AmPm},
    };
    auto found = parts.find(token);
    if (found != parts.end()) return found->second;
    return token.starts_with("F") ? TDatePart::Fraction : TDatePart::None;
}

// The parts of a pattern's groups: each parenthesised sub-pattern in order,
// named through the token map. A second hour and the minute after it are those
// of a time-zone offset. Sub-patterns without a token ("(UTC)") hold nothing.
std::vector<TDatePart> GroupParts(const TDatePattern& pattern) {
    // Each match runs from a '(' to the last ')' before the next '(', and the search resumes at
    // the end of that match.
    static const TDatePattern subPattern(R"(\([^\(]*\))");
    std::vector<TDatePart> parts;
    bool hourSeen = false;
    bool zoneSeen = false;
    TDateMatch m;
    for (std::size_t at = 0; subPattern.Match(pattern.Text(), m, at); at = m.GroupEnd(0)) {
        auto token = TokenMap().find(std::string(*m.Group(0)));
        TDatePart part = token == TokenMap().end() ? TDatePart::None : PartOfToken(token->second);
        // Worked: in "dd/mon/yyyy:hh24:mi:ss TZR" the groups are Day, MonthName, Year4, Hour,
        // Minute and Second; the zone's hour, whose text is the same as HOUR_REG, becomes
        // ZoneHour, and the minute after it becomes ZoneMinute.
        if (part == TDatePart::Hour && hourSeen) part = TDatePart::ZoneHour;
        if (part == TDatePart::Minute && zoneSeen) part = TDatePart::ZoneMinute;
        hourSeen = hourSeen || part == TDatePart::Hour;
        zoneSeen = zoneSeen || part == TDatePart::ZoneHour;
        parts.push_back(part);
    }
    // A capture group that the sub-pattern search missed makes this throw while FormatMap is first
    // built.
    if (parts.size() != pattern.CaptureCount())
        throw std::logic_error("Date pattern groups not all named: " + pattern.Text());
    return parts;
}

// Each layout points into the static table. The transparent comparator lets a string_view format
// be looked up without building a string.
const std::map<std::string, TDateFormatLayout, std::less<>>& FormatMap() {
    static const std::map<std::string, TDateFormatLayout, std::less<>> map = [] {
        std::map<std::string, TDateFormatLayout, std::less<>> layouts;
        for (const TDateFormatRow& row : DateFormatTable())
            layouts.emplace(row.name, TDateFormatLayout{&row, GroupParts(row.pattern)});
        return layouts;
    }();
    return map;
}

const std::vector<std::string>& FormatNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list{std::string(kAutoDetect)};
        for (const TDateFormatRow& row : DateFormatTable()) list.push_back(row.name);
        return list;
    }();
    return names;
}

// Detection order of a format name: the table's rows, then the Excel names.
std::size_t DetectionRank(std::string_view format) {
    // Returns the index in FormatNames; the leading kAutoDetect shifts every row by one but keeps
    // their order. Excel names rank after all rows, in the order DetectFormat tries them, so
    // "Excel Date" ranks at names.size() + 2 and an unknown name at names.size() + 3.
    const auto& names = FormatNames();
    auto found = std::find(names.begin(), names.end(), format);
    if (found != names.end()) return static_cast<std::size_t>(found - names.begin());
    constexpr std::string_view kExcelOrder[] = {kExcelTime, kExcelDateTime, kExcelDate};
    auto excel = std::find(std::begin(kExcelOrder), std::end(kExcelOrder), format);
    return names.size() + static_cast<std::size_t>(excel - std::begin(kExcelOrder));
}

// The whole text must be a decimal int: "07" gives 7, while "", "7a" and "+7" give the fallback.
int NumberOr(std::string_view text, int fallback) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

bool IsExcelFormat(std::string_view format) {
    return format == kExcelDateTime || format == kExcelDate || format == kExcelTime;
}

// A spreadsheet serial number counts days from the same day as our date-times
// (true from 1 March 1900 on).
std::optional<TDateTime> ExcelSerial(std::string_view text) {
    // The whole text must parse as a double, and the number itself becomes the value.
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The value ParseDateTime gives when parsing fails.
TDateTime NotADate() { return EncodeDate(1900, 1, 1); }

}  // namespace

TDateFormatParser::TDateFormatParser(TDateLocaleTranslator translator)
    : translator_(std::move(translator)) {}

std::string TDateFormatParser::DetectFormat(std::string_view text) const {
    return detector_.DetectFormat(text);
}

// Skips rows without the column and blank values, and one undetectable value ends the search at
// once. Worked: "01/02/2020" is detected as mm/dd/yyyy and "13/02/2020" as dd/mm/yyyy; mm/dd/yyyy
// fails on 13, so the column is dd/mm/yyyy. With no values at all, the result is "Cannot Detect".
std::string TDateFormatParser::DetectColumnFormat(const TSampleRows& rows,
                                                  std::size_t column) const {
    std::vector<std::string_view> values;
    std::vector<std::string> candidates;
    for (const TSampleRow& row : rows) {
        if (column >= row.size() || TrimDateText(row[column]).empty()) continue;
        values.push_back(row[column]);
        std::string format = DetectFormat(row[column]);
        if (format == kCannotDetect) return format;
        if (std::find(candidates.begin(), candidates.end(), format) == candidates.end())
            candidates.push_back(std::move(format));
    }
    std::sort(candidates.begin(), candidates.end(), [](const std::string& a, const std::string& b) {
        return DetectionRank(a) < DetectionRank(b);
    });
    for (const std::string& format : candidates)
        if (std::all_of(values.begin(), values.end(),
                        [&](std::string_view v) { return detector_.HasFormat(v, format); }))
            return format;
    return std::string(kCannotDetect);
}

std::string TDateFormatParser::DetectDbFormat(const std::string& text) const {
    std::string format = ToDbFormat(DetectFormat(text));
    // An undetectable text, recognised case-insensitively after conversion, falls back to the
    // converted default format.
    if (ToUpperAscii(format) == "CANNOT DETECT") return ToDbFormat(std::string(kDefaultDateFormat));
    return format;
}

// Use TryParseDateTime where a failed parse must be told apart from a real 1 January 1900.
TDateTime TDateFormatParser::ParseDateTime(std::string_view text, std::string_view format) const {
    return TryParseDateTime(text, format).value_or(NotADate());
}

std::optional<TDateTime> TDateFormatParser::TryParseDateTime(std::string_view text,
                                                             std::string_view format) const {
    // The raw text must match the form's pattern, so "45000.5" parses as Excel DateTime but not as
    // Excel Date.
    if (IsExcelFormat(format))
        return detector_.HasFormat(text, format) ? ExcelSerial(text) : std::nullopt;
    auto layout = FormatMap().find(format);
    if (layout == FormatMap().end()) return std::nullopt;
    // Parsing sees the text as detection does (trimmed, unquoted, any letter
    // case), so that a detected text is never read as "no match".
    std::string_view subject = NormaliseDateText(text);
    TDateMatch match;
    if (!layout->second.row->pattern.Match(subject, match)) return std::nullopt;
    // The ISODate row checks only a prefix and has no groups, so ParseISODateText reads the whole
    // text.
    if (format == kIsoDateFormat) return ParseISODateText(std::string(subject));
    return EncodeGroups(layout->second, match);
}

TDateTime TDateFormatParser::EncodeGroups(const TDateFormatLayout& layout,
                                          const TDateMatch& match) const {
    // Parts a format lacks keep these defaults, so "10:20:30" becomes that time on 1 January 1900.
    DateTimeParts parts{1900, 1, 1, 0, 0, 0, 0};
    // Two-digit years use this century: "24.03.05" as yy.mm.dd gives 2024. In "19991231" as
    // yyyymmdd, the century group comes first and gives 1999.
    int century = 20;
    std::string_view designator;
    std::optional<int> zoneSign;
    int zoneHour = 0;
    int zoneMinute = 0;
    for (std::size_t i = 0; i < layout.parts.size(); ++i) {
        // Group 0 is the whole match, so part i is group i + 1. An optional group that took part
        // in no match, such as the zone minute of "+05", is skipped.
        auto group = match.Group(i + 1);
        if (!group) continue;
        std::string_view text = TrimDateText(*group);
        switch (layout.parts[i]) {
            case TDatePart::Century:
                century = NumberOr(text, century);
                break;
            case TDatePart::Year4:
                parts.year = NumberOr(text, 1900);
                break;
            case TDatePart::Year2:
                parts.year = century * 100 + NumberOr(text, 0);
                break;
            case TDatePart::Month:
                parts.month = NumberOr(text, 1);
                break;
            case TDatePart::MonthName:
                parts.month = translator_.MonthNameToNumber(text);
                break;
            case TDatePart::Day:
                parts.day = NumberOr(text, 1);
                break;
            case TDatePart::Hour:
                parts.hour = NumberOr(text, 0);
                break;
            case TDatePart::Minute:
                parts.minute = NumberOr(text, 0);
                break;
            case TDatePart::Second:
                parts.second = NumberOr(text, 0);
                break;
            case TDatePart::Fraction:
                parts.millisecond = FractionDigitsToMilliseconds(text);
                break;
            case TDatePart::AmPm:
                designator = text;
                break;
            case TDatePart::ZoneHour: {
                std::size_t start = match.GroupStart(i + 1);
                // Worked: "-05:30" gives sign -1, and then an offset of -(5 * 60 + 30) = -330
                // minutes.
                zoneSign = start > 0 && match.Subject()[start - 1] == '-' ? -1 : 1;
                zoneHour = NumberOr(text, 0);
                break;
            }
            case TDatePart::ZoneMinute:
                zoneMinute = NumberOr(text, 0);
                break;
            case TDatePart::None:
                break;
        }
    }
    if (!designator.empty()) {
        // 12 AM is midnight and 12 PM noon; other hours gain 12 after noon.
        std::string upper = ToUpperAscii(translator_.TranslateAmPm(designator));
        if (upper.find("PM") != std::string::npos) {
            if (parts.hour < 12) parts.hour += 12;
        } else if (upper.find("AM") != std::string::npos && parts.hour == 12) {
            parts.hour = 0;
        }
    }
    TDateTime value = EncodeDateTime(parts);
    // A format with no TZR group, such as one ending in Z or UTC, returns the value as read.
    return zoneSign ? WallClockToUtc(value, *zoneSign * (zoneHour * 60 + zoneMinute)) : value;
}

const std::vector<std::string>& TDateFormatParser::GetFormatNames() const { return FormatNames(); }

const std::map<std::string, std::string>& TDateFormatParser::GetTokenMap() const {
    return TokenMap();
}

const std::map<std::string, TDateFormatLayout, std::less<>>& TDateFormatParser::GetFormatMap()
    const {
    return FormatMap();
}

std::string TDateFormatMatcher::DetectFromSample(std::size_t column,
                                                 const TSampleRows& rows) const {
    const TDateFormatParser* parser = GetParser();
    return parser != nullptr ? parser->DetectColumnFormat(rows, column) : std::string();
}

std::string TDateFormatMatcher::DetectForField(const std::string& fieldName, std::size_t column,
                                               const TSampleRows& rows) const {
    // Returns empty unless the matcher is enabled, applies to this field name and has a parser.
    if (!IsEnabled() || !AppliesTo(fieldName) || GetParser() == nullptr) return {};
    return DetectFromSample(column, rows);
}

std::vector<std::string> TDateFormatMatcher::GetFormatNames() const {
    // Returns a copy of the parser's names, with kAutoDetect first, or an empty list without a
    // parser.
    const TDateFormatParser* parser = GetParser();
    return parser != nullptr ? parser->GetFormatNames() : std::vector<std::string>();
}

}  // namespace quarlen
