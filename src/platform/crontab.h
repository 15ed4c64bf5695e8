// The user's crontab as the program's task scheduler. A task is one crontab
// line that starts a program (the shell script of a saved session) on a
// five-field schedule; the program marks the lines it writes with a trailing
// comment carrying the task's name:
//
//   30 2 * * * '/home/ann/Documents/Quarlen/emp.sh' # Quarlen task: emp
//
// Every other line (variables, comments, the user's own jobs) is foreign: it
// is kept byte for byte where it stood and never listed as a task.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace quarlen {

// The comment that marks a line as one of the program's tasks.
inline constexpr const char* kCronTaskMarker = " # Quarlen task: ";

struct TCronTask {
    std::string Name;
    std::string Schedule;  // "minute hour day-of-month month day-of-week"
    std::string Program;   // the path of the program the task starts
    bool operator==(const TCronTask&) const = default;
};

// Empty when the schedule is five fields of numbers in their ranges, "*",
// ranges "a-b", steps "/n" and lists "a,b"; otherwise what is wrong.
std::string ScheduleError(const std::string& schedule);
// Empty when the task can be written as one crontab line; otherwise why not.
std::string CronTaskError(const TCronTask& task);

// Schedules the new-task wizard offers besides a typed one.
std::string DailySchedule(int hour, int minute);
std::string WeeklySchedule(int weekday, int hour, int minute);  // weekday 0 = Sunday
std::string HourlySchedule(int minute);

// The first minute strictly after `after` (local time) that the schedule
// matches, within the next eight years; nothing for a schedule that never
// matches (31 February) or that is not valid.
std::optional<std::time_t> NextRunTime(const std::string& schedule, std::time_t after);

class TCrontab {
public:
    TCrontab() = default;
    static TCrontab Parse(const std::string& text);
    // The table as crontab takes it back: foreign lines as they were read.
    std::string Text() const;

    // The program's tasks, in the order of their lines.
    std::vector<TCronTask> Tasks() const;
    // Fail with the task's error (CronTaskError) when it cannot be written.
    void Add(const TCronTask& task);
    void Replace(size_t index, const TCronTask& task);
    void Remove(size_t index);

private:
    struct TLine {
        std::string Text;
        std::optional<TCronTask> Task;
    };
    size_t LineOfTask(size_t index) const;

    std::vector<TLine> lines_;
    bool endsWithNewline_ = true;
};

// What the user reads when the crontab program is missing: what to install.
extern const char* const kCrontabMissingText;
// True when the crontab program is on PATH.
bool CrontabInstalled();

// The current user's table through the crontab program found on PATH. A user
// without a table reads as an empty one; without the program both fail with
// kCrontabMissingText; any other failure of crontab is raised with its error output.
TCrontab ReadUserCrontab();
void WriteUserCrontab(const TCrontab& table);

}  // namespace quarlen
