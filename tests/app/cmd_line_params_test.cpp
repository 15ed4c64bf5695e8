#include "app/cmd_line_params.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/cmd_outputer.h"

namespace quarlen {
namespace {

TEST(CmdLineParamsTest, NearestNameIsALikelyMisspellingOrNothing) {
    const std::vector<std::string> names = {"session", "logfile", "mongo_port", "mongo_host",
                                            "--version"};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"sesion", "session"},
        {"SESSION", "session"},
        {"logfil", "logfile"},
        {"mongo_prot", "mongo_port"},
        {"--verison", "--version"},
        {"mongo_hots", "mongo_host"},
        {"colour", ""},
        {"x", ""},
        {"", ""},
    };
    for (const auto& [name, nearest] : cases) EXPECT_EQ(NearestName(name, names), nearest) << name;
}

TEST(CmdLineParamsTest, EveryUnknownNameIsRefusedKnownOnesAndOlderNamesPass) {
    EXPECT_EQ(UnknownParameterMessage({"SESSION=a.uld", "logfile=", "oracle_password_file=f",
                                       "Database=x", "mongo_password_file=g"}),
              "");
    EXPECT_EQ(UnknownParameterMessage({"session=a.uld", "stray"}),
              "unknown parameter 'stray'; see quarlen --help");
    EXPECT_EQ(UnknownParameterMessage({"-v"}), "unknown option '-v'; see quarlen --help");
}

// What ps shows after the start: the passwords gone, a connection string's
// password replaced by stars and the rest of it readable.
TEST(CmdLineParamsTest, PasswordsAreWipedFromTheArguments) {
    struct Case {
        std::string argument;
        std::string after;  // as ps would show it (zero bytes as "|")
    };
    const Case cases[] = {
        {"mongo_password=s3cret", "mongo_password=||||||"},
        {"MONGO_URI=mongodb://ann:p%40ss@h1,h2/db?tls=true",
         "MONGO_URI=mongodb://ann:******@h1,h2/db?tls=true"},
        {"mongo_uri=mongodb+srv://ann@c.example.com", "mongo_uri=mongodb+srv://ann@c.example.com"},
        {"mongo_uri=not a string:x@y", "mongo_uri=not a string:x@y"},
        {"session=a:b@c.uld", "session=a:b@c.uld"},
    };
    for (const auto& c : cases) {
        std::string program = "quarlen";
        std::string argument = c.argument;
        char* argv[] = {program.data(), argument.data(), nullptr};
        WipePasswordArguments(2, argv);
        std::replace(argument.begin(), argument.end(), '\0', '|');
        EXPECT_EQ(argument, c.after) << c.argument;
    }
    EXPECT_EQ(UnknownParameterMessage({"mongo_uri=mongodb://h"}), "");
    EXPECT_NE(UsageText().find("mongo_uri=URI"), std::string::npos);
}

TEST(CmdLineParamsTest, ManPageCarriesTheHelpTextEscapedForRoff) {
    std::string page = ManPageText();
    EXPECT_EQ(page.rfind(".TH QUARLEN 1 ", 0), 0u);
    // The example's line continuations are backslashes: "\e" in roff.
    EXPECT_NE(page.find("emp.log \\e\n"), std::string::npos);
    EXPECT_EQ(page.find("emp.log \\\n"), std::string::npos);
    EXPECT_NE(page.find(".SH \"SESSION KINDS\"\n"), std::string::npos);
}

TEST(CmdLineParamsTest, ProgressLineShowsPercentageAndTimeLeftOnlyWithAKnownTotal) {
    EXPECT_EQ(ProgressLineText(5000, 20000, 2000), "5000 rows  2500 rows/s  25%  00:00:06 left");
    EXPECT_EQ(ProgressLineText(5000, -1, 2000), "5000 rows  2500 rows/s");
    EXPECT_EQ(ProgressLineText(0, 100, 0), "0 rows  0 rows/s  0%");
    // A reader that counted too few rows: no percentage past the total.
    EXPECT_EQ(ProgressLineText(300, 200, 1000), "300 rows  300 rows/s");
}

}  // namespace
}  // namespace quarlen
