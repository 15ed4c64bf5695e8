#include "app/cmd_line_params.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/cmd_outputer.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;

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
        // A string that cannot be read: where its password stands is unknown.
        {"mongo_uri=not a string:x@y", "mongo_uri=||||||||||||||||"},
        {"mongo_uri=mongodb://ann:s3cret", "mongo_uri=" + std::string(20, '|')},
        {"mongo_uri=mongodb://h:27017/db", "mongo_uri=mongodb://h:27017/db"},
        // Misspelt and refused, but a password all the same.
        {"oracle_pasword=s3cret", "oracle_pasword=||||||"},
        {"mongo_passwrd=s3cret", "mongo_passwrd=||||||"},
        {"Target_Password=s3cret", "Target_Password=||||||"},
        {"dbpassword=s3cret", "dbpassword=||||||"},
        {"password_file=x", "password_file=x"},
        // A raw "?" in the password: the string cannot be read, so all of it goes.
        {"mongo_uri=mongodb://alice:Secret?Pw7@db.example.com/sales",
         "mongo_uri=" + std::string(47, '|')},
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
    EXPECT_EQ(UnknownParameterMessage({"mongo_tls=true", "mongo_tls_ca_file=/etc/ca.pem"}), "");
    EXPECT_NE(UsageText().find("mongo_tls=BOOL"), std::string::npos);
}

// A password file is read only when it is the user's own regular file that
// nobody else may touch; each refusal names the rule it broke.
TEST(CmdLineParamsTest, PasswordFilesMustBePrivateRegularFilesOfTheUser) {
    test::ScratchDir dir;
    auto file = [&](const std::string& name, mode_t mode) {
        fs::path path = dir / name;
        test::WriteFileBytes(path, "tiger\r\nsecond line\n");
        ::chmod(path.c_str(), mode);
        return path.string();
    };
    const std::string good = file("good.pw", 0600);
    const std::string link = (dir / "link.pw").string();
    fs::create_symlink(good, link);
    const std::string folder = (dir / "folder.pw").string();
    fs::create_directory(folder);
    const std::string foreign = file("foreign.pw", 0600);
    const bool canChown = ::chown(foreign.c_str(), 65534, 65534) == 0;  // nobody, as root
    struct Case {
        std::string file;
        std::string refusal;  // "" when the password is read
    };
    std::vector<Case> cases = {
        {good, ""},
        {file("readonly.pw", 0400), ""},
        {link, " is a symbolic link; name the file itself"},
        {folder, " is not a regular file"},
        {file("group.pw", 0640),
         " can be read or written by others (mode 0640); allow its owner only: chmod 600 " +
             (dir / "group.pw").string()},
        {file("written.pw", 0602),
         " can be read or written by others (mode 0602); allow its owner only: chmod 600 " +
             (dir / "written.pw").string()},
        {(dir / "none.pw").string(), ": No such file or directory"},
    };
    if (canChown)
        cases.push_back({foreign, " belongs to user id 65534, not to the user running the "
                                  "program (" +
                                      std::to_string(::geteuid()) + ")"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TParamList params = {"oracle_password_file=" + c.file};
        if (c.refusal.empty()) {
            AddOutsidePasswords(params);
            EXPECT_EQ(ParamValue(params, "oracle_password"), "tiger");
            continue;
        }
        try {
            AddOutsidePasswords(params);
            FAIL() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), "password file: " + c.file + c.refusal);
        }
    }
    EXPECT_TRUE(canChown || ::geteuid() != 0);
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
