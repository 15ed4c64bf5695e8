/*
 * Builds a table of regex patterns, once per process, by turning each token and separator of a
 * format name into a sub-pattern. It then names a text's format by the first row that matches it,
 * with spreadsheet serial numbers as a fallback. kRows holds the names in detection order.
 * RowPattern builds most rows by the token rule and the rest by one of three exceptions, and
 * MakeTable compiles them into TDatePattern rows. DetectFormat and HasFormat see a text through
 * NormaliseDateText, except for the Excel forms, which match the text as given.
 */
#include "data/date_format_detector.h"

#include <stdexcept>

#include "base/date_text.h"

namespace quarlen {

namespace {

// A token as written in a format name, paired with the regex sub-pattern that replaces it in the
// row's pattern.
struct TTokenPattern {
    std::string_view token;
    std::string_view pattern;
};

// Longest tokens first, so that "yyyy" is not read as two "yy" and "fff" not
// as three "f". The two-digit fraction is written \d\d rather than \d{2}: it
// matches the same texts, and its text then differs from the two-digit year's,
// which is how the parser tells their groups apart.
constexpr TTokenPattern kTokens[] = {
    {"fffffffff", R"((\d{9}))"},
    {"fffffff", R"((\d{7}))"},
    {"ffffff", R"((\d{6}))"},
    {"yyyy", R"((\d{4}))"},
    {"hh24", R"((2[0-4]|1[0-9]|0?[0-9]))"},
    {"fff", R"((\d{3}))"},
    {"mon", R"(([^\d\s\-\\]*))"},
    {"TZR", R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?)"},
    {"UTC", "(UTC)"},
    {"GMT", "(GMT)"},
    {"yy", R"((\d{2}))"},
    {"mm", R"((1[0-2]|0?[0-9]))"},
    {"dd", R"(([1|2][0-9]|3[0-1]|0?[0-9]))"},
    {"dy", R"(\w{3})"},
    {"hh", R"((2[0-4]|1[0-9]|0?[0-9]))"},
    {"mi", R"(([0-5]?[0-9]))"},
    {"ss", R"((0?[0-9]|[1-5][0-9]))"},
    {"ff", R"((\d\d))"},
    {"AM", R"(([^\d\s]*))"},
    {"f", R"((\d))"},
    {"T", "T"},
    {"Z", "Z"},
};

// Month and day sub-patterns of the rows that require two digits for them.
constexpr std::string_view kTwoDigitMonth = "(1[0-2]|0[0-9])";
constexpr std::string_view kTwoDigitDay = "([1|2][0-9]|3[0-1]|0[0-9])";

// Gives the regex text for a separator character, or empty for any other character, which
// BuildPattern then reads as the start of a token. A blank matches one or more white-space
// characters, so "Jan  5" with two blanks still matches "mon dd".
std::string_view SeparatorPattern(char c) {
    switch (c) {
        case ' ':
            return R"(\s+)";
        case '.':
            return R"(\.)";
        case '/':
            return "/";
        case '-':
            return "-";
        case ':':
            return ":";
        case ',':
            return ",";
        case '_':
            return "_";
        default:
            return {};
    }
}

// Reads the name from left to right. A separator is copied as its regex; otherwise the first
// kTokens entry that the rest of the name starts with is replaced by its sub-pattern. Worked:
// "dd-mm-yyyy" gives "^", the day group, "-", the month group, "-", (\d{4}), "$". The anchors make
// the whole text match, not just a part of it.
std::string BuildPattern(std::string_view name, bool twoDigitMonthDay) {
    std::string pattern = "^";
    while (!name.empty()) {
        auto separator = SeparatorPattern(name.front());
        if (!separator.empty()) {
            pattern += separator;
            name.remove_prefix(1);
            continue;
        }
        const TTokenPattern* found = nullptr;
        // The first match wins, so the order of kTokens decides between "hh24" and "hh", "TZR" and
        // "T", and "ff" and "f".
        for (const TTokenPattern& t : kTokens)
            if (name.starts_with(t.token)) {
                found = &t;
                break;
            }
        // Since MakeTable builds every row, a name with such a character makes this exception
        // leave the first call of DateFormatTable.
        if (found == nullptr)
            throw std::logic_error("Date format has no token at: " + std::string(name));
        // Fixed widths keep adjacent digit fields apart. Under the rule, "yyyymm" would also
        // accept "20231" as month 1; with two digits it accepts only texts such as "202312".
        if (twoDigitMonthDay && found->token == "mm")
            pattern += kTwoDigitMonth;
        else if (twoDigitMonthDay && found->token == "dd")
            pattern += kTwoDigitDay;
        else
            pattern += found->pattern;
        name.remove_prefix(found->token.size());
    }
    return pattern + "$";
}

// How a row's pattern is made: by the rule, or by one of its exceptions.
enum class TRowStyle { Rule, TwoDigitMonthDay, AnyCharDateDots, Literal };

// A row of kRows: the format name, how its pattern is made, and, for Literal rows, the pattern
// text used instead of one built from the name.
struct TRowSpec {
    std::string_view name;
    TRowStyle style = TRowStyle::Rule;
    std::string_view literal = {};
};

// The format names in detection order.
constexpr TRowSpec kRows[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR"},
    {"mon dd yyyy hh:miAM"},
    {"mm/dd/yyyy"},
    {"yyyy.mm.dd"},
    {"dd/mm/yyyy"},
    {"dd.mm.yyyy"},
    {"dd-mm-yyyy"},
    {"dd mon yyyy"},
    {"mon dd, yyyy"},
    {"hh24:mi:ss"},
    {"mon dd yyyy hh:mi:ss:fffAM"},
    {"mm-dd-yyyy"},
    {"yyyy/mm/dd"},
    // The century is its own group, so that the parser can read the full year.
    {"yyyymmdd", TRowStyle::Literal,
     R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
    {"yyyymmddhh24miss", TRowStyle::TwoDigitMonthDay},
    {"dd mon yyyy hh24:mi:ss:fff"},
    {"hh24:mi:ss:fff"},
    {"hh24:mi:ss AM"},
    {"yyyy-mm-dd hh24:mi:ss"},
    {"yyyy-mm-dd hh24:mi"},
    {"yyyymmdd hh24:mi:ss", TRowStyle::TwoDigitMonthDay},
    {"yyyy-mm-dd hh24:mi:ss.f"},
    {"yyyy-mm-dd hh24:mi:ss.ff"},
    {"yyyy-mm-dd hh24:mi:ss.fff"},
    {"yyyy-mm-ddThh24:mi:ss.fff"},
    {"yyyy.mm.dd hh24:mi:ss.fff", TRowStyle::AnyCharDateDots},
    {"yyyy mm dd hh24:mi:ss"},
    {"mm/dd/yy"},
    {"yy.mm.dd"},
    {"dd/mm/yy"},
    {"dd.mm.yy"},
    {"dd-mm-yy"},
    {"dd mon yy"},
    {"mon dd, yy"},
    {"mm-dd-yy"},
    {"yy/mm/dd"},
    {"yymmdd", TRowStyle::TwoDigitMonthDay},
    {"yyyymm", TRowStyle::TwoDigitMonthDay},
    {"yyyy-mm", TRowStyle::TwoDigitMonthDay},
    {"mm/dd/yy hh:mi:ss AM"},
    {"yyyy-mm-dd"},
    {"dd/mm/yyyy hh24:mi:ss"},
    {"mm.dd.yyyy hh24.mi.ss"},
    {"yyyy/mm/dd hh24:mi"},
    {"dd/mm/yyyy hh24:mi"},
    {"dd-mon-yy"},
    {"yyyy/mm/dd AM hh:mi:ss"},
    {"yyyy-mm-dd AM hh:mi:ss"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff"},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    {"dy, dd mon yyyy"},
    {"dy, dd mon yyyy hh24:mi:ss TZR"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR"},
    {"dy mon dd hh24:mi:ss TZR yyyy"},
    // A prefix: the text is read by the ISODate reader.
    {kIsoDateFormat, TRowStyle::Literal, "^ISODATE"},
    {"yyyy-mm-dd hh24:mi:ssTZR"},
    {"yyyy-mm-dd hh24:mi:ssZ"},
    {"yyyy-mm-ddThh24:mi:ssZ"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff"},
    {"yyyy-mm-ddThh24:mi:ss"},
    {"yyyy-mm-ddThh24:mi:ssTZR"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR"},
    {"dd.mm.yyyy."},
    {"dd.mm.yyyy. hh24:mi:ss"},
    {"dd.mm.yyyy hh24:mi:ss"},
    {"yyyy/mm/dd hh24:mi:ss"},
    {"mm/dd/yy hh24:mi:ss"},
    {"dd-mm-yy hh24:mi"},
    {"mm/dd/yyyy hh:mi:ss AM"},
    {"dd/mm/yyyy hh:mi:ss AM"},
    {"mm/dd/yy hh:mi AM"},
    {"dd/mm/yyyy hh24.mi"},
    {"yyyy_mm_dd_hh24:mi:ss"},
    {"yyyy_mm_dd hh24:mi:ss"},
    {"yyyy_mm_dd hh24_mi_ss"},
    {"yyyy:mm:dd"},
    {"yyyy:mm:dd hh24:mi:ss"},
    {"yyyy:mm:dd hh24:mi:ssTZR"},
    {"yyyy-mm-dd hh24:mi:ss UTC"},
};

// The date part's full stops match any character.
std::string WithAnyCharDateDots(std::string pattern) {
    // Removes the backslash from only the first two escaped full stops, so they match any
    // character. A later one, such as the fraction's stop in "yyyy.mm.dd hh24:mi:ss.fff", stays a
    // literal full stop.
    for (int i = 0; i < 2; ++i) {
        auto dot = pattern.find(R"(\.)");
        if (dot != std::string::npos) pattern.erase(dot, 1);
    }
    return pattern;
}

// For a Literal row, returns its text as written. Otherwise it runs BuildPattern on the name, with
// two-digit month and day or any-character date dots where the row's style asks for them.
std::string RowPattern(const TRowSpec& row) {
    switch (row.style) {
        case TRowStyle::Literal:
            return std::string(row.literal);
        case TRowStyle::TwoDigitMonthDay:
            return BuildPattern(row.name, true);
        case TRowStyle::AnyCharDateDots:
            return WithAnyCharDateDots(BuildPattern(row.name, false));
        case TRowStyle::Rule:
            break;
    }
    return BuildPattern(row.name, false);
}

// Compiles each row once and keeps the kRows order, which is the order DetectFormat tries them in.
std::vector<TDateFormatRow> MakeTable() {
    std::vector<TDateFormatRow> rows;
    rows.reserve(std::size(kRows));
    for (const TRowSpec& row : kRows)
        rows.push_back({std::string(row.name), TDatePattern(RowPattern(row))});
    return rows;
}

// Serial numbers of a spreadsheet, tested in this order on the text as given.
struct TExcelForm {
    std::string_view name;
    TDatePattern pattern;
};

// Compiled on the first call. Excel Time is tested before Excel DateTime because "0.5" matches
// both patterns.
const std::vector<TExcelForm>& ExcelForms() {
    static const std::vector<TExcelForm> forms = [] {
        std::vector<TExcelForm> list;
        list.push_back({kExcelTime, TDatePattern(R"(^0\.(\d*)$)")});
        list.push_back({kExcelDateTime, TDatePattern(R"(^(\d{1,5})\.(\d*)$)")});
        list.push_back({kExcelDate, TDatePattern(R"(^(\d{1,5})$)")});
        return list;
    }();
    return forms;
}

// The size check leaves a lone quote character, which is both first and last, as it is.
std::string_view WithoutEnclosing(std::string_view text, char quote) {
    if (text.size() >= 2 && text.front() == quote && text.back() == quote)
        return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

// A function-local static, so it is built on the first call, once even across threads. Later calls
// return the same vector, which keeps pointers into it valid.
const std::vector<TDateFormatRow>& DateFormatTable() {
    static const std::vector<TDateFormatRow> table = MakeTable();
    return table;
}

// Applies the rule alone, with no exception style, so for a Literal or two-digit row it can differ
// from the table's pattern.
std::string BuildDatePattern(std::string_view formatName) {
    return BuildPattern(formatName, false);
}

std::string_view NormaliseDateText(std::string_view text) {
    // Double quotes are removed before single ones, so a double-quoted '2020-01-02' loses both
    // pairs, while a double-quoted text inside single quotes loses only the single pair.
    return WithoutEnclosing(WithoutEnclosing(TrimDateText(text), '"'), '\'');
}

// Because the Excel forms see the raw text, a padded or quoted serial number such as " 45000" is
// not detected as one.
std::string TDateFormatDetector::DetectFormat(std::string_view text) const {
    std::string_view normalised = NormaliseDateText(text);
    for (const TDateFormatRow& row : DateFormatTable())
        if (row.pattern.Matches(normalised)) return row.name;
    for (const TExcelForm& form : ExcelForms())
        if (form.pattern.Matches(text)) return std::string(form.name);
    return std::string(kCannotDetect);
}

// A table name is checked against its own row only, whatever earlier rows DetectFormat would have
// tried first.
bool TDateFormatDetector::HasFormat(std::string_view text, std::string_view format) const {
    if (const TDateFormatRow* row = FindRow(format))
        return row->pattern.Matches(NormaliseDateText(text));
    for (const TExcelForm& form : ExcelForms())
        if (form.name == format) return form.pattern.Matches(text);
    return false;
}

// A linear search by exact name; the first row with that name is returned.
const TDateFormatRow* TDateFormatDetector::FindRow(std::string_view format) const {
    for (const TDateFormatRow& row : DateFormatTable())
        if (row.name == format) return &row;
    return nullptr;
}

}  // namespace quarlen
