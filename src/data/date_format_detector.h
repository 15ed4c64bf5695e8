// Names the format of a date or time text by an ordered table of patterns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/date_pattern.h"

namespace quarlen {

inline constexpr std::string_view kCannotDetect = "Cannot Detect";
inline constexpr std::string_view kExcelDateTime = "Excel DateTime";
inline constexpr std::string_view kExcelDate = "Excel Date";
inline constexpr std::string_view kExcelTime = "Excel Time";
inline constexpr std::string_view kIsoDateFormat = "ISODate";

// One row of the detection table: a format name such as "yyyy-mm-dd" and the
// pattern, built from the name, that the texts of that format match.
struct TDateFormatRow {
    std::string name;
    TDatePattern pattern;
};

// The 85 rows in detection order (month-first before day-first, and so on).
// Built and compiled once per process and shared by every detector.
const std::vector<TDateFormatRow>& DateFormatTable();

// The pattern text that the table's rule gives for a format name: "^", each
// token's sub-pattern (separators kept, a blank as \s+, a full stop as \.),
// "$". Throws std::logic_error for a character that is neither.
std::string BuildDatePattern(std::string_view formatName);

// The text as detection sees it: trimmed, then without one pair of enclosing
// double quotes and then one pair of enclosing single quotes.
std::string_view NormaliseDateText(std::string_view text);

class TDateFormatDetector {
public:
    // The format name of the text: the first table row whose pattern matches
    // the normalised text (letter case ignored), else an Excel name for a
    // serial number as given ("0.5", "45000.5", "45000"), else "Cannot Detect".
    // Never fails.
    std::string DetectFormat(std::string_view text) const;

    // Whether the text has the named format: its row matches the normalised
    // text, or, for an Excel name, its serial-number pattern the text as given.
    // False for an unknown name.
    bool HasFormat(std::string_view text, std::string_view format) const;

    const std::vector<TDateFormatRow>& Rows() const { return DateFormatTable(); }
    // The row of a format name; nullptr when the table has none.
    const TDateFormatRow* FindRow(std::string_view format) const;
};

}  // namespace quarlen
