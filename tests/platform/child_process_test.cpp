// Running other programs: input in, both outputs back and the exit code,
// with more data than a pipe holds in either direction, a program that
// leaves its input unread, and a program that does not exist.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quarlen {
namespace {

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

TEST(RunProgram, InputOutputErrorOutputAndExitCode) {
    const std::string big(1 << 20, 'x');  // far beyond a pipe's buffer
    struct Case {
        std::vector<std::string> argv;
        std::string input;
        int exitCode;
        std::string output, errorOutput;
    };
    const Case cases[] = {
        {{"cat"}, big, 0, big, ""},
        {{"sh", "-c", "cat; cat >&2"}, "ab", 0, "ab", ""},
        {{"sh", "-c", "head -c 3; echo oops >&2; exit 3"}, "abcdef", 3, "abc", "oops\n"},
        {{"sh", "-c", "yes | head -c 300000 >&2; echo done"},
         "",
         0,
         "done\n",
         Repeat("y\n", 150000)},
        {{"true"}, big, 0, "", ""},  // the input is never read
        {{"sh", "-c", "kill -9 $$"}, "", -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        TProgramResult result = RunProgram(c.argv, c.input);
        EXPECT_EQ(c.exitCode, result.ExitCode);
        EXPECT_EQ(c.output, result.Output);
        EXPECT_EQ(c.errorOutput, result.ErrorOutput);
    }
}

TEST(RunProgram, AProgramThatDoesNotExistFailsWithTheReason) {
    try {
        RunProgram({"quarlen-no-such-program"});
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("Cannot start quarlen-no-such-program: No such file or directory",
                  std::string(e.what()));
    }
    EXPECT_THROW(StartDetached({"quarlen-no-such-program"}), std::runtime_error);
}

// Whether a program is there is answered before starting it, so that the
// user can be told what to install instead of a start failure.
TEST(ProgramInstalled, LooksForAnExecutableOnPath) {
    struct Case {
        std::string name;
        bool installed;
    };
    const Case cases[] = {{"sh", true},
                          {"/bin/sh", true},
                          {"quarlen-no-such-program", false},
                          {"/etc/passwd", false},  // there, but not executable
                          {"", false}};
    for (const Case& c : cases) EXPECT_EQ(c.installed, ProgramInstalled(c.name)) << c.name;
}

}  // namespace
}  // namespace quarlen
