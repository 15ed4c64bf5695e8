// The regional month abbreviations and AM/PM designators, and their English
// equivalents, for reading date texts written in the user's language.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quarlen {

struct TDateLocaleTexts {
    // The designators of 11:00 and of 13:00.
    std::array<std::string, 2> amPm;
    // The abbreviated month names, January first.
    std::array<std::string, 12> months;
};

// "AM", "PM" and "Jan" to "Dec".
TDateLocaleTexts EnglishDateLocaleTexts();

// The texts of the named locale ("de_DE.UTF-8"), converted to UTF-8. An
// entry the locale leaves empty (many have no AM/PM) is the English one; a
// locale that is not installed gives the English texts throughout.
TDateLocaleTexts ReadDateLocaleTexts(const std::string& localeName);

// The locale the environment names for dates, by the usual precedence:
// LC_ALL, then LC_TIME, then LANG, else "C".
std::string EnvironmentDateLocaleName();

class TDateLocaleTranslator {
public:
    // The texts of the environment's locale, read once here. The process's
    // global locale is neither read nor changed: it stays "C" so that numbers
    // keep "." as their decimal separator.
    TDateLocaleTranslator();
    explicit TDateLocaleTranslator(TDateLocaleTexts texts);

    // Whether the text contains the first or the second designator (case-sensitive).
    bool HasLocalAmPm(std::string_view text) const;
    // The first occurrence of the first designator replaced by "AM", then that
    // of the second by "PM".
    std::string TranslateAmPm(std::string_view text) const;
    // Whether the text contains any regional month abbreviation (case-sensitive).
    bool HasLocalMonth(std::string_view text) const;
    // For each month in order, the first occurrence of its regional
    // abbreviation replaced by the English one ("jan" to "dec").
    std::string TranslateMonths(std::string_view text) const;
    // The month (1 to 12) of a month name: after TranslateMonths, the text,
    // without regard to case, is an English abbreviation or begins with one
    // ("Mar", "March", "Sept", "März"); 0 when it names no month.
    int MonthNameToNumber(std::string_view text) const;

    const TDateLocaleTexts& Texts() const { return texts_; }

private:
    TDateLocaleTexts texts_;
};

}  // namespace quarlen
