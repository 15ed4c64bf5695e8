/*
 * Holds a locale's month abbreviations and AM/PM designators and rewrites them into English, so
 * that date texts in the user's language can be matched against English patterns.
 * ReadDateLocaleTexts starts from the English texts and overwrites each entry the locale supplies,
 * converted to UTF-8 by iconv. The Has and Translate methods search and replace with those texts,
 * and MonthNameToNumber chains trimming, translation and lower-casing before matching English
 * prefixes.
 */
#include "data/date_locale_translator.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "base/date_text.h"

namespace quarlen {

namespace {

// Lower case: TranslateMonths writes these, and MonthNameToNumber matches them after lower-casing
// the text.
constexpr std::array<std::string_view, 12> kEnglishMonths = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

constexpr std::array<nl_item, 12> kAbbreviatedMonthItems = {ABMON_1, ABMON_2,  ABMON_3,  ABMON_4,
                                                            ABMON_5, ABMON_6,  ABMON_7,  ABMON_8,
                                                            ABMON_9, ABMON_10, ABMON_11, ABMON_12};

// Frees the locale object when TLocale goes out of scope, on every return of ReadDateLocaleTexts
// after newlocale succeeded.
struct TLocaleDeleter {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using TLocale = std::unique_ptr<std::remove_pointer_t<locale_t>, TLocaleDeleter>;

// A text of the locale's character set in UTF-8; nullopt when it cannot be converted.
std::optional<std::string> ToUtf8(const std::string& text, const std::string& codeset) {
    if (codeset == "UTF-8") return text;
    iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    // iconv_open signals failure, such as an unknown codeset name, with (iconv_t)-1.
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four output bytes per input byte; a text needing more makes iconv fail, and the entry then
    // keeps its English value.
    std::string result(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = result.data();
    std::size_t outLeft = result.size();
    std::size_t rc = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (rc == static_cast<std::size_t>(-1)) return std::nullopt;
    result.resize(result.size() - outLeft);
    return result;
}

void TakeLocaleText(std::string& entry, locale_t locale, nl_item item, const std::string& codeset) {
    // Copied at once, because the returned text belongs to the locale object, which is freed when
    // ReadDateLocaleTexts returns.
    std::string text = nl_langinfo_l(item, locale);
    // An empty item or a failed conversion leaves the English entry in place.
    if (text.empty()) return;
    if (auto converted = ToUtf8(text, codeset)) entry = *converted;
}

void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

TDateLocaleTexts EnglishDateLocaleTexts() {
    TDateLocaleTexts texts{{"AM", "PM"}, {}};
    for (std::size_t m = 0; m < 12; ++m) {
        texts.months[m] = kEnglishMonths[m];
        // Capitalises the first letter: 'j' - 'a' + 'A' gives 'J', so "jan" becomes "Jan".
        texts.months[m][0] = static_cast<char>(texts.months[m][0] - 'a' + 'A');
    }
    return texts;
}

TDateLocaleTexts ReadDateLocaleTexts(const std::string& localeName) {
    TDateLocaleTexts texts = EnglishDateLocaleTexts();
    // newlocale gives null for a locale that is not installed; the English texts are then returned
    // unchanged.
    TLocale locale(newlocale(LC_ALL_MASK, localeName.c_str(), static_cast<locale_t>(nullptr)));
    if (!locale) return texts;
    std::string codeset = nl_langinfo_l(CODESET, locale.get());
    TakeLocaleText(texts.amPm[0], locale.get(), AM_STR, codeset);
    TakeLocaleText(texts.amPm[1], locale.get(), PM_STR, codeset);
    for (std::size_t m = 0; m < 12; ++m)
        TakeLocaleText(texts.months[m], locale.get(), kAbbreviatedMonthItems[m], codeset);
    return texts;
}

std::string EnvironmentDateLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with a non-empty value wins, even when the locale it names cannot be
        // opened.
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

TDateLocaleTranslator::TDateLocaleTranslator()
    : texts_(ReadDateLocaleTexts(EnvironmentDateLocaleName())) {}

TDateLocaleTranslator::TDateLocaleTranslator(TDateLocaleTexts texts) : texts_(std::move(texts)) {}

bool TDateLocaleTranslator::HasLocalAmPm(std::string_view text) const {
    for (const std::string& designator : texts_.amPm)
        if (!designator.empty() && text.find(designator) != std::string_view::npos) return true;
    return false;
}

std::string TDateLocaleTranslator::TranslateAmPm(std::string_view text) const {
    std::string result(text);
    ReplaceFirst(result, texts_.amPm[0], "AM");
    ReplaceFirst(result, texts_.amPm[1], "PM");
    return result;
}

bool TDateLocaleTranslator::HasLocalMonth(std::string_view text) const {
    for (const std::string& month : texts_.months)
        if (!month.empty() && text.find(month) != std::string_view::npos) return true;
    return false;
}

std::string TDateLocaleTranslator::TranslateMonths(std::string_view text) const {
    std::string result(text);
    for (std::size_t m = 0; m < 12; ++m) ReplaceFirst(result, texts_.months[m], kEnglishMonths[m]);
    return result;
}

int TDateLocaleTranslator::MonthNameToNumber(std::string_view text) const {
    // With a regional "Mär" for March, " März " is trimmed, translated to "marz" and begins with
    // "mar", giving 3.
    std::string name = ToLowerAscii(TrimDateText(TranslateMonths(TrimDateText(text))));
    for (std::size_t m = 0; m < 12; ++m)
        if (name.starts_with(kEnglishMonths[m])) return static_cast<int>(m) + 1;
    return 0;
}

}  // namespace quarlen
