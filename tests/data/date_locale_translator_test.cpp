/*
 * Tests how the date locale translator maps regional month names and AM/PM designators to English,
 * and how the date format parser uses those mappings. Some tests build texts by hand and others
 * read them from the process locale. Tests that read the locale change the environment through
 * ScopedEnvironment, which restores it on exit. Where a real locale is needed, it is compiled into
 * a scratch folder with localedef, and LOCPATH points lookups at that folder. When this machine
 * cannot build the locale, the test is skipped.
 */
#include "data/date_locale_translator.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <optional>

#include "data/date_format_parser.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

// The texts are the AM/PM pair and then the twelve month abbreviations, January first. Both German
// designators are empty, so German has no AM/PM words of its own.
TDateLocaleTexts GermanTexts() {
    return {{"", ""},
            {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"}};
}

// Regional designators that share nothing with the English ones.
TDateLocaleTexts KoreanLikeTexts() {
    // Starts from the full English texts and replaces only the designators, so the months stay
    // English.
    TDateLocaleTexts texts = EnglishDateLocaleTexts();
    texts.amPm = {"오전", "오후"};
    return texts;
}

TEST(DateLocaleTranslatorTest, MonthNamesOfTheRegionAndOfEnglish) {
    TDateLocaleTranslator german(GermanTexts());
    struct Case {
        const char* name;
        int month;
    } cases[] = {{"Mär", 3}, {"März", 3},   {"Mai", 5}, {"Okt", 10},  {"Dez", 12},
                 {"Jan", 1}, {"mar", 3},    {"MAR", 3}, {"March", 3}, {"Sept", 9},
                 {"may", 5}, {" Dec ", 12}, {"Foo", 0}, {"", 0},      {"M", 0}};
    // The table shows the lookup rules. Local abbreviations match as written, and "März" matches
    // too. English names match in any case, in full or as "Sept", with surrounding spaces trimmed.
    // Unknown, empty or one-letter names give 0.
    for (const Case& c : cases) EXPECT_EQ(c.month, german.MonthNameToNumber(c.name)) << c.name;
    EXPECT_TRUE(german.HasLocalMonth("23 Mär 2021"));
    // Local names are matched case-sensitively, so the lower-case "mär" is not taken for a local
    // month.
    EXPECT_FALSE(german.HasLocalMonth("23 mär 2021"));
    // Each local month becomes the lower-case English abbreviation, and the rest of the text is
    // left as it is.
    EXPECT_EQ("23 mar 2021 oct", german.TranslateMonths("23 Mär 2021 Okt"));
}

TEST(DateLocaleTranslatorTest, AmPmDesignators) {
    TDateLocaleTranslator korean(KoreanLikeTexts());
    EXPECT_TRUE(korean.HasLocalAmPm("10:20 오후"));
    EXPECT_FALSE(korean.HasLocalAmPm("10:20 PM"));
    EXPECT_EQ("AM PM", korean.TranslateAmPm("오전 오후"));
    TDateLocaleTranslator german(GermanTexts());
    // Empty designators match nothing: the English "PM" is not reported as local, and the text
    // passes through unchanged.
    EXPECT_FALSE(german.HasLocalAmPm("10:20 PM"));
    EXPECT_EQ("10:20 PM", german.TranslateAmPm("10:20 PM"));
}

TEST(DateLocaleTranslatorTest, ParserReadsRegionalTexts) {
    TDateFormatParser german{TDateLocaleTranslator(GermanTexts())};
    EXPECT_EQ(EncodeDate(2021, 3, 23), german.ParseDateTime("23 Mär 2021", "dd mon yyyy"));
    EXPECT_EQ(EncodeDate(2021, 10, 1), german.ParseDateTime("01-Okt-21", "dd-mon-yy"));
    TDateFormatParser korean{TDateLocaleTranslator(KoreanLikeTexts())};
    // A local designator is detected as the AM token of the format.
    EXPECT_EQ("yyyy/mm/dd AM hh:mi:ss", korean.DetectFormat("2021/04/23 오후 10:20:30"));
    // Afternoon 10:20:30 becomes hour 22. Times are compared through FormatLogTime so that a
    // mismatch prints a readable time.
    EXPECT_EQ(
        FormatLogTime(EncodeDateTime({2021, 4, 23, 22, 20, 30, 0})),
        FormatLogTime(korean.ParseDateTime("2021/04/23 오후 10:20:30", "yyyy/mm/dd AM hh:mi:ss")));
    // Morning 12:20:30 becomes hour 0: 12 in the morning is midnight, not noon.
    EXPECT_EQ(
        FormatLogTime(EncodeDateTime({2021, 4, 23, 0, 20, 30, 0})),
        FormatLogTime(korean.ParseDateTime("2021/04/23 오전 12:20:30", "yyyy/mm/dd AM hh:mi:ss")));
}

// Sets environment variables for the life of the object, then restores them.
class ScopedEnvironment {
public:
    // For each name, any previous value is saved before it is changed, so that the destructor can
    // put it back. A null value unsets the variable instead of setting it to empty.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    // Variables that did not exist before are unset again rather than left set to an empty string.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

void ExpectEnglish(const TDateLocaleTexts& texts) {
    const TDateLocaleTexts english = EnglishDateLocaleTexts();
    EXPECT_EQ(english.amPm, texts.amPm);
    EXPECT_EQ(english.months, texts.months);
}

// LC_ALL takes precedence over LC_TIME, which takes precedence over LANG. LC_ALL is unset here, so
// LC_TIME decides.
TEST(DateLocaleEnvironmentTest, LocaleNamePrecedence) {
    ScopedEnvironment env{{"LC_ALL", nullptr}, {"LC_TIME", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}};
    EXPECT_EQ("fr_FR.UTF-8", EnvironmentDateLocaleName());
    // This object sets only LC_ALL. LC_TIME and LANG still hold the values from env, so this shows
    // that LC_ALL wins. The objects are destroyed in reverse order, which restores each layer in
    // turn.
    ScopedEnvironment all{{"LC_ALL", "C"}};
    EXPECT_EQ("C", EnvironmentDateLocaleName());
    // An empty LC_TIME counts as unset, and with nothing left the name falls back to "C".
    ScopedEnvironment none{{"LC_ALL", nullptr}, {"LC_TIME", ""}, {"LANG", nullptr}};
    EXPECT_EQ("C", EnvironmentDateLocaleName());
}

TEST(DateLocaleEnvironmentTest, CLocaleAndMissingLocalesGiveEnglish) {
    {
        ScopedEnvironment env{{"LC_ALL", "C"}};
        // The default constructor reads the texts of the environment's locale. The C locale gives
        // the English texts.
        ExpectEnglish(TDateLocaleTranslator().Texts());
    }
    {
        // A locale name that cannot be loaded also gives the English texts rather than an error.
        ScopedEnvironment env{{"LC_ALL", "xx_NOWHERE.UTF-8"}};
        ExpectEnglish(TDateLocaleTranslator().Texts());
        // Parsing English texts still works.
        TDateFormatParser parser;
        EXPECT_EQ(EncodeDate(2021, 4, 23), parser.ParseDateTime("23 Apr 2021", "dd mon yyyy"));
    }
}

// Compiles a locale from the system's locale sources into folder; false when
// this machine has no locale sources (the "locales" package).
bool CompileLocale(const test::ScratchDir& folder, const std::string& source,
                   const std::string& charmap, const std::string& name) {
    std::string output;
    // The target path is quoted for the shell so that the folder path is passed as one argument.
    int rc = test::RunCommand(
        "localedef -i " + source + " -f " + charmap + " '" + (folder / name).string() + "'",
        &output);
    // A nonzero exit status still counts as success when the compiled LC_TIME file was written.
    // Otherwise the caller skips the test.
    return rc == 0 || std::filesystem::exists(folder / name / "LC_TIME");
}

TEST(DateLocaleEnvironmentTest, GermanLocaleHasMonthsButNoAmPm) {
    test::ScratchDir folder;
    if (!CompileLocale(folder, "de_DE", "UTF-8", "de_DE.UTF-8"))
        GTEST_SKIP() << "localedef cannot build de_DE: install the Debian package locales";
    // LOCPATH makes locale lookup search the scratch folder, where the compiled de_DE.UTF-8 was
    // written.
    ScopedEnvironment env{{"LOCPATH", folder.Path().c_str()}, {"LC_ALL", "de_DE.UTF-8"}};
    TDateLocaleTexts texts = TDateLocaleTranslator().Texts();
    // The months are indexed from zero, so index 2 is March and index 11 is December.
    EXPECT_EQ("Mär", texts.months[2]);
    EXPECT_EQ("Dez", texts.months[11]);
    // German has no AM/PM designators: the English ones serve.
    EXPECT_EQ(EnglishDateLocaleTexts().amPm, texts.amPm);
    TDateFormatParser parser;
    EXPECT_EQ(EncodeDate(2021, 3, 23), parser.ParseDateTime("23 Mär 2021", "dd mon yyyy"));
    // The English "PM" is still read because German falls back to the English designators, so
    // 10:20PM is hour 22.
    EXPECT_EQ(FormatLogTime(EncodeDateTime({2021, 4, 23, 22, 20, 0, 0})),
              FormatLogTime(parser.ParseDateTime("Apr 23 2021 10:20PM", "mon dd yyyy hh:miAM")));
}

// A locale whose dates have no names at all: every text falls back to English.
constexpr const char* kNamelessLocale = R"(LC_CTYPE
copy "POSIX"
END LC_CTYPE
LC_COLLATE
copy "POSIX"
END LC_COLLATE
LC_MONETARY
copy "POSIX"
END LC_MONETARY
LC_NUMERIC
copy "POSIX"
END LC_NUMERIC
LC_TIME
abday "";"";"";"";"";"";""
day "";"";"";"";"";"";""
abmon "";"";"";"";"";"";"";"";"";"";"";""
mon "";"";"";"";"";"";"";"";"";"";"";""
am_pm "";""
d_t_fmt "%a %b %e %H:%M:%S %Y"
d_fmt "%m/%d/%y"
t_fmt "%H:%M:%S"
t_fmt_ampm ""
END LC_TIME
LC_MESSAGES
copy "POSIX"
END LC_MESSAGES
)";

TEST(DateLocaleEnvironmentTest, LocaleWithoutNamesFallsBackToEnglish) {
    test::ScratchDir folder;
    test::WriteFileBytes(folder / "nameless", kNamelessLocale);
    if (!CompileLocale(folder, (folder / "nameless").string(), "UTF-8", "nameless.UTF-8"))
        GTEST_SKIP() << "localedef cannot build a locale: install the Debian package locales";
    ScopedEnvironment env{
        {"LOCPATH", folder.Path().c_str()}, {"LC_ALL", nullptr}, {"LC_TIME", "nameless.UTF-8"}};
    // The locale itself loads, so the English texts come from the fallback.
    locale_t nameless = newlocale(LC_ALL_MASK, "nameless.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(static_cast<locale_t>(nullptr), nameless);
    freelocale(nameless);
    ExpectEnglish(TDateLocaleTranslator().Texts());
    TDateFormatParser parser;
    EXPECT_EQ(EncodeDate(2021, 12, 23), parser.ParseDateTime("23 Dec 2021", "dd mon yyyy"));
}

TEST(DateLocaleEnvironmentTest, LatinOneLocaleTextsAreConvertedToUtf8) {
    test::ScratchDir folder;
    if (!CompileLocale(folder, "de_DE", "ISO-8859-1", "de_DE.ISO-8859-1"))
        GTEST_SKIP() << "localedef cannot build de_DE: install the Debian package locales";
    ScopedEnvironment env{{"LOCPATH", folder.Path().c_str()}};
    // Reads the texts of a locale given by name. The Latin-1 locale's month names come back as
    // UTF-8, so they compare equal to the UTF-8 literals.
    TDateLocaleTexts texts = ReadDateLocaleTexts("de_DE.ISO-8859-1");
    EXPECT_EQ("Mär", texts.months[2]);
    EXPECT_EQ("Okt", texts.months[9]);
}

}  // namespace
}  // namespace quarlen
