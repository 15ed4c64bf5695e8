#include "app/cmd_line_params.h"

#include <gtest/gtest.h>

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
