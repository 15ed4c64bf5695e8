// Detection of date formats (of one text or of a sample column) and parsing
// of date texts by a named format, plus the date-format hook of destinations.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_reader.h"
#include "data/date_format_detector.h"
#include "data/date_locale_translator.h"
#include "platform/date_time.h"

namespace quarlen {

inline constexpr std::string_view kAutoDetect = "Auto Detect";
// The format that DetectDbFormat falls back to.
inline constexpr std::string_view kDefaultDateFormat = "yyyy-mm-dd hh24:mi:ss";

// What one capture group of a format's pattern holds.
enum class TDatePart {
    None,
    Century,
    Year4,
    Year2,
    Month,
    MonthName,
    Day,
    Hour,
    Minute,
    Second,
    Fraction,
    AmPm,
    ZoneHour,
    ZoneMinute
};

// A format's row and the part that each of its capture groups holds, in group order.
struct TDateFormatLayout {
    const TDateFormatRow* row;
    std::vector<TDatePart> parts;
};

class TDateFormatParser {
public:
    explicit TDateFormatParser(TDateLocaleTranslator translator = TDateLocaleTranslator());
    virtual ~TDateFormatParser() = default;

    // The format name of one text (see TDateFormatDetector::DetectFormat).
    std::string DetectFormat(std::string_view text) const;

    // The one format of a sample column: every non-blank value of the column
    // (rows too short for it are skipped) has it. Among the formats detected
    // for the values, the first in table order that fits them all wins, so
    // "03/04/2021" with "23/04/2021" gives "dd/mm/yyyy". "Cannot Detect" when
    // no value is a date, when some value is none, or when no one format
    // fits all of them.
    std::string DetectColumnFormat(const TSampleRows& rows, std::size_t column) const;

    // A format in this parser's database dialect; the generic parser keeps the name.
    virtual std::string ToDbFormat(const std::string& format) const { return format; }
    // DetectFormat, then ToDbFormat; ToDbFormat of "yyyy-mm-dd hh24:mi:ss"
    // when the text has no format.
    virtual std::string DetectDbFormat(const std::string& text) const;
    // A date text as a database writer's SQL value; the generic parser keeps the text.
    virtual std::string ToSqlValue(const std::string& text) const { return text; }

    // The date-time of a text of the named format; 1900-01-01 00:00 when the
    // text does not have that format (or the name is unknown). Throws the
    // date/time encoding error for parts out of range (31 April, hour 24).
    TDateTime ParseDateTime(std::string_view text, std::string_view format) const;
    // The same, but nullopt where ParseDateTime gives 1900-01-01 for a text
    // that does not match: for callers that must tell the two apart.
    std::optional<TDateTime> TryParseDateTime(std::string_view text, std::string_view format) const;

    // "Auto Detect" followed by the table's format names in order.
    const std::vector<std::string>& GetFormatNames() const;
    // Pattern text of a capture group to its token name ("(\d{4})" is "YEAR_4_REG").
    const std::map<std::string, std::string>& GetTokenMap() const;
    // Format name to its row and group layout, for every table row.
    const std::map<std::string, TDateFormatLayout, std::less<>>& GetFormatMap() const;

    const TDateFormatDetector& Detector() const { return detector_; }
    const TDateLocaleTranslator& Translator() const { return translator_; }

private:
    TDateTime EncodeGroups(const TDateFormatLayout& layout, const TDateMatch& match) const;

    TDateFormatDetector detector_;
    TDateLocaleTranslator translator_;
};

// The date-format hook of destination options. The base has no parser, is
// switched off and accepts no field, so it proposes nothing.
class TDateFormatMatcher {
public:
    virtual ~TDateFormatMatcher() = default;

    virtual const TDateFormatParser* GetParser() const { return nullptr; }
    // The parser's format of the sample column; empty without a parser.
    virtual std::string DetectFromSample(std::size_t column, const TSampleRows& rows) const;
    virtual bool IsEnabled() const { return false; }
    virtual bool AppliesTo(const std::string& /*fieldName*/) const { return false; }

    // Empty unless the matcher is enabled, applies to the field and has a
    // parser; then DetectFromSample.
    std::string DetectForField(const std::string& fieldName, std::size_t column,
                               const TSampleRows& rows) const;
    // The parser's format names; an empty list without a parser.
    std::vector<std::string> GetFormatNames() const;
};

}  // namespace quarlen
