// The user's crontab as the task store: lines the program did not write are
// kept byte for byte and never listed; the program's lines round-trip with
// odd paths; schedules are checked for shape; the next run follows cron's
// rules; crontab is reached through a stand-in on PATH.
#include "platform/crontab.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/child_process.h"
#include "support/crontab_stand_in.h"

namespace quarlen {
namespace {

// Hand-written lines: a comment, a variable, an empty line, a job with its own trailing comment,
// and a command containing text like the task marker; none of them is a task.
const std::string kForeign =
    "# m h dom mon dow command\n"
    "MAILTO=ann@example.org\n"
    "\n"
    "*/5 * * * * /usr/bin/backup --quiet   # my own job\n"
    "0 3 * * * echo 'Quarlen task: not ours'\n";

TEST(Crontab, ForeignLinesSurviveAddReplaceAndRemoveByteForByte) {
    TCrontab table = TCrontab::Parse(kForeign);
    EXPECT_TRUE(table.Tasks().empty());
    // Parsing and writing back a table of foreign lines only gives the same bytes.
    EXPECT_EQ(kForeign, table.Text());

    table.Add({"emp", "30 2 * * *", "/home/ann/Documents/Quarlen/emp.sh"});
    table.Add({"dept", "0 * * * *", "/tmp/dept.sh"});
    // Index 0 counts tasks, not lines, so it is the "emp" task.
    table.Replace(0, {"emp nightly", "45 23 * * 1-5", "/home/ann/emp.sh"});
    table.Remove(1);
    TCrontab again = TCrontab::Parse(table.Text());
    ASSERT_EQ(1u, again.Tasks().size());
    EXPECT_EQ((TCronTask{"emp nightly", "45 23 * * 1-5", "/home/ann/emp.sh"}), again.Tasks()[0]);
    // The foreign text is still the start of the table.
    EXPECT_EQ(0u, again.Text().find(kForeign)) << again.Text();
    again.Remove(0);
    // Removing the last task brings back the original exactly, with no line ending left over.
    EXPECT_EQ(kForeign, again.Text());
}

TEST(Crontab, ALastForeignLineWithoutLineEndGetsOneOnlyWhenATaskFollows) {
    EXPECT_EQ("MAILTO=x", TCrontab::Parse("MAILTO=x").Text());
    TCrontab table = TCrontab::Parse("MAILTO=x");
    table.Add({"t", "0 0 * * *", "/t.sh"});
    // The line end is added only because a task line follows; the program is written in single
    // quotes and the name after the marker.
    EXPECT_EQ("MAILTO=x\n0 0 * * * '/t.sh' # Quarlen task: t\n", table.Text());
}

// What cron hands to sh for the command of a line (the text before the
// task marker, after the five schedule fields): every % that no backslash
// escapes ends the command, and an escaped one loses its backslash; any
// other backslash stays, with the character after it.
std::string CronCommand(const std::string& line) {
    // rfind cuts at the last marker, so marker-like text earlier on the line stays in the command.
    std::string rest = line.substr(0, line.rfind(kCronTaskMarker));
    // Drops five fields each ended by one blank, which holds for the lines the program writes: "0
    // 1 * * * '/x' " leaves "'/x' ".
    for (int field = 0; field < 5; ++field) rest = rest.substr(rest.find(' ') + 1);
    std::string command;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') break;
        // Backslash percent gives a bare percent; a backslash before any other character is kept
        // with it, so a\%b becomes a%b and a\x stays a\x.
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            if (rest[i + 1] != '%') command += rest[i];
            command += rest[++i];
        } else {
            command += rest[i];
        }
    }
    return command;
}

TEST(Crontab, ProgramPathsWithQuotesBlanksAndPercentRoundTrip) {
    // Each path carries something cron or sh treats specially: blanks, a tab, a single quote,
    // percent signs, backslashes, and blanks at its start and end.
    const std::string paths[] = {"/home/ann/My Sessions/emp.sh",
                                 "/tmp/it's.sh",
                                 "/tmp/100%done.sh",
                                 "/tmp/a\\b.sh",
                                 "/tmp/50\\%/x.sh",
                                 "/tmp/a\\\\%%\\'%.sh",
                                 "/tmp/two  blanks/and\ttab   three.sh",
                                 "/tmp/ lead and trail /x.sh "};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        TCrontab table;
        table.Add({"n", "0 1 * * *", path});
        std::string text = table.Text();
        ASSERT_EQ(1u, TCrontab::Parse(text).Tasks().size());
        // The parsed program is exactly the path that was added.
        EXPECT_EQ(path, TCrontab::Parse(text).Tasks()[0].Program);
        // The word cron hands to sh is the path, as sh itself reads it.
        TProgramResult shell = RunProgram(
            {"/bin/sh", "-c", "printf '%s' " + CronCommand(text.substr(0, text.size() - 1))});
        EXPECT_EQ(0, shell.ExitCode) << shell.ErrorOutput;
        EXPECT_EQ(path, shell.Output) << text;
    }
}

// A line read back keeps the program's blanks even when the table was
// written by hand or by another tool with runs of blanks around the words.
TEST(Crontab, BlanksAroundAndInsideTheProgramAreReadAsWritten) {
    // Runs of blanks and a tab between fields, a quoted program with a double blank in it, and a
    // program with backslash-escaped blanks.
    TCrontab table = TCrontab::Parse(
        "0  1 *\t* *   '/tmp/a  b/c.sh'   # Quarlen task: spaced\n"
        "0 2 * * * /tmp/plain\\ \\ two.sh # Quarlen task: escaped\n");
    ASSERT_EQ(2u, table.Tasks().size());
    // The schedule comes back with single blanks, the program with its blanks kept.
    EXPECT_EQ((TCronTask{"spaced", "0 1 * * *", "/tmp/a  b/c.sh"}), table.Tasks()[0]);
    EXPECT_EQ("/tmp/plain  two.sh", table.Tasks()[1].Program);
}

TEST(Crontab, MarkedLinesThatDoNotParseStayForeign) {
    // Each line carries the marker but fails one check: four fields, no program, two words, hour
    // 99, an unclosed quote.
    const std::string lines[] = {
        "0 1 * * # Quarlen task: four fields\n",
        "0 1 * * * # Quarlen task: no program\n",
        "0 1 * * * '/a.sh' 'extra' # Quarlen task: two words\n",
        "0 99 * * * '/a.sh' # Quarlen task: bad hour\n",
        "0 1 * * * 'unclosed # Quarlen task: quote\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        TCrontab table = TCrontab::Parse(line);
        EXPECT_TRUE(table.Tasks().empty());
        // Such lines are kept verbatim like any foreign line.
        EXPECT_EQ(line, table.Text());
    }
}

TEST(Crontab, SchedulesAreCheckedForShape) {
    struct Case {
        std::string schedule;
        std::string error;
    };
    // The first four are valid, extra blanks included; each error names the first bad field and
    // its text.
    const Case cases[] = {
        {"30 2 * * *", ""},
        {"*/15 8-18 * * 1-5", ""},
        {"0 0 1,15 1-12/3 0,7", ""},
        {"  5   4  *  *  * ", ""},
        {"30 2 * *",
         "The schedule needs five fields: minute, hour, day of month, month, day of week."},
        {"30 2 * * * *",
         "The schedule needs five fields: minute, hour, day of month, month, day of week."},
        {"60 2 * * *", "Invalid minute field \"60\" in the schedule."},
        {"0 24 * * *", "Invalid hour field \"24\" in the schedule."},
        {"0 0 0 * *", "Invalid day of month field \"0\" in the schedule."},
        {"0 0 * 13 *", "Invalid month field \"13\" in the schedule."},
        {"0 0 * * 8", "Invalid day of week field \"8\" in the schedule."},
        {"*/0 * * * *", "Invalid minute field \"*/0\" in the schedule."},
        {"5-1 * * * *", "Invalid minute field \"5-1\" in the schedule."},
        {"1,,2 * * * *", "Invalid minute field \"1,,2\" in the schedule."},
        {"@daily",
         "The schedule needs five fields: minute, hour, day of month, month, day of week."},
        {"x * * * *", "Invalid minute field \"x\" in the schedule."},
    };
    // An empty string means the schedule is valid.
    for (const Case& c : cases) EXPECT_EQ(c.error, ScheduleError(c.schedule)) << c.schedule;
}

TEST(Crontab, TasksThatCannotBeWrittenAsOneLineAreRefused) {
    struct Case {
        TCronTask task;
        bool accepted;
    };
    // Refused: an empty name, a percent or a newline in the name, an empty program, a newline in
    // the program, a four-field schedule.
    const Case cases[] = {
        {{"emp", "0 1 * * *", "/a.sh"}, true},      {{"", "0 1 * * *", "/a.sh"}, false},
        {{"50% off", "0 1 * * *", "/a.sh"}, false}, {{"two\nlines", "0 1 * * *", "/a.sh"}, false},
        {{"emp", "0 1 * * *", ""}, false},          {{"emp", "0 1 * * *", "/a\n.sh"}, false},
        {{"emp", "0 1 * *", "/a.sh"}, false},
    };
    for (const Case& c : cases) {
        TCrontab table;
        if (c.accepted)
            EXPECT_NO_THROW(table.Add(c.task)) << c.task.Name;
        else
            EXPECT_THROW(table.Add(c.task), std::invalid_argument) << c.task.Name;
    }
}

// Months are given from 1; tm_isdst -1 lets mktime work out daylight saving, so the cases hold in
// any time zone.
std::time_t Local(int year, int month, int day, int hour, int minute) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_isdst = -1;
    return std::mktime(&time);
}

TEST(Crontab, NextRunFollowsCronsRules) {
    struct Case {
        std::string schedule;
        std::time_t after, expected;
    };
    const std::time_t wednesday = Local(2025, 1, 1, 12, 0);  // 2025-01-01 was a Wednesday
    // From 12:00: 12:00 daily waits a day, 12:01 runs a minute later, hourly at 15 gives 12:15,
    // Monday 08:00 is the 6th, and Friday the 3rd comes before the 13th.
    const Case cases[] = {
        {DailySchedule(2, 30), wednesday, Local(2025, 1, 2, 2, 30)},
        {DailySchedule(12, 0), wednesday, Local(2025, 1, 2, 12, 0)},  // strictly after
        {DailySchedule(12, 1), wednesday, Local(2025, 1, 1, 12, 1)},
        {HourlySchedule(15), wednesday, Local(2025, 1, 1, 12, 15)},
        {WeeklySchedule(1, 8, 0), wednesday, Local(2025, 1, 6, 8, 0)},
        {"0 0 * * 7", wednesday, Local(2025, 1, 5, 0, 0)},  // 7 is Sunday too
        // Both day fields restricted: either one is enough.
        {"0 0 13 * 5", wednesday, Local(2025, 1, 3, 0, 0)},
        {"0 0 29 2 *", wednesday, Local(2028, 2, 29, 0, 0)},
        {"*/20 * * * *", Local(2025, 12, 31, 23, 50), Local(2026, 1, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schedule);
        auto next = NextRunTime(c.schedule, c.after);
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(c.expected, *next);
    }
    // 31 February never comes, and a four-field schedule has no next run.
    EXPECT_FALSE(NextRunTime("0 0 31 2 *", wednesday).has_value());
    EXPECT_FALSE(NextRunTime("0 0 * *", wednesday).has_value());
}

TEST(UserCrontab, NoTableReadsEmptyAndWritingKeepsTheForeignLines) {
    test::CrontabStandIn crontab;
    EXPECT_TRUE(ReadUserCrontab().Tasks().empty());
    // Without any table the text is empty and there are no tasks.
    EXPECT_EQ("", ReadUserCrontab().Text());

    crontab.SetTable(kForeign);
    TCrontab table = ReadUserCrontab();
    table.Add({"emp", "30 2 * * *", "/home/ann/emp.sh"});
    WriteUserCrontab(table);
    // The task line is appended after the foreign lines, which are unchanged.
    EXPECT_EQ(kForeign + "30 2 * * * '/home/ann/emp.sh' # Quarlen task: emp\n", crontab.Table());
    ASSERT_EQ(1u, ReadUserCrontab().Tasks().size());
}

TEST(UserCrontab, ARefusalOfCrontabIsRaisedWithItsErrorOutput) {
    test::CrontabStandIn crontab;
    crontab.SetTable(kForeign);
    crontab.Refuse("crontab: installing new crontab\n\"-\":5: bad minute\n");
    try {
        WriteUserCrontab(TCrontab::Parse(kForeign));
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        // The message is "crontab - failed: " and the error output without its last line end.
        EXPECT_EQ("crontab - failed: crontab: installing new crontab\n\"-\":5: bad minute",
                  std::string(e.what()));
    }
    // A refused write leaves the table as it was.
    EXPECT_EQ(kForeign, crontab.Table());
}

}  // namespace
}  // namespace quarlen
