/*
 * Reads, edits and writes the user's crontab, recognising as tasks only lines that carry
 * kCronTaskMarker. Parse keeps each line as text and attaches a TCronTask to those whose schedule
 * is valid and whose command is one shell word; Add and Replace build new lines with TaskLine,
 * which quotes the program so that cron and sh hand the same path back. ParseSchedule turns the
 * five fields into bit sets used both to validate and by NextRunTime. ReadUserCrontab and
 * WriteUserCrontab move the whole text through the crontab program.
 */
#include "platform/crontab.h"

#include <bitset>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "platform/child_process.h"

namespace quarlen {

namespace {

struct TFieldRange {
    const char* Name;
    int Low, High;
};

// Allowed values per field, in schedule order; day of week accepts 7 as well as 0, and DayMatches
// treats both as Sunday.
constexpr TFieldRange kFields[5] = {{"minute", 0, 59},
                                    {"hour", 0, 23},
                                    {"day of month", 1, 31},
                                    {"month", 1, 12},
                                    {"day of week", 0, 7}};

using TFieldSet = std::bitset<64>;

// std::getline drops an empty last piece, so it is added back: "1," gives "1" and "", and the
// empty item then fails to parse; empty text gives no pieces.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back({});
    return parts;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Digits only and at most four of them, so stoi cannot overflow; the caller checks the field's
// range.
std::optional<int> Number(const std::string& text) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

// One list item: "*", "n" or "n-m", optionally followed by "/step".
bool AddItem(const std::string& item, const TFieldRange& range, TFieldSet& set) {
    std::string base = item;
    int step = 1;
    if (size_t slash = item.find('/'); slash != std::string::npos) {
        auto parsed = Number(item.substr(slash + 1));
        if (!parsed || *parsed == 0) return false;
        step = *parsed;
        base = item.substr(0, slash);
    }
    int low = range.Low, high = range.High;
    if (base != "*") {
        size_t dash = base.find('-');
        auto first = Number(base.substr(0, dash));
        auto last = dash == std::string::npos ? first : Number(base.substr(dash + 1));
        // Bounds are checked before any bit is set, so each bit index stays inside the field's
        // range and below the 64 bits of the set.
        if (!first || !last || *first > *last || *first < range.Low || *last > range.High)
            return false;
        low = *first;
        high = *last;
    }
    for (int value = low; value <= high; value += step) set.set(static_cast<size_t>(value));
    return true;
}

std::optional<TFieldSet> ParseField(const std::string& field, const TFieldRange& range) {
    TFieldSet set;
    for (const std::string& item : Split(field, ','))
        if (!AddItem(item, range, set)) return std::nullopt;
    return set;
}

struct TSchedule {
    TFieldSet Sets[5];
    bool AnyDayOfMonth = false, AnyDayOfWeek = false;

    bool DayMatches(const std::tm& time) const {
        bool dom = Sets[2].test(static_cast<size_t>(time.tm_mday));
        bool dow = Sets[4].test(static_cast<size_t>(time.tm_wday)) ||
                   (time.tm_wday == 0 && Sets[4].test(7));
        // cron's rule: with both day fields restricted, either one is enough.
        if (AnyDayOfMonth || AnyDayOfWeek) return dom && dow;
        return dom || dow;
    }
};

std::optional<TSchedule> ParseSchedule(const std::string& schedule, std::string* error) {
    std::vector<std::string> fields = Words(schedule);
    if (fields.size() != 5) {
        if (error)
            *error =
                "The schedule needs five fields: minute, hour, day of month, month, day of week.";
        return std::nullopt;
    }
    TSchedule parsed;
    for (size_t i = 0; i < 5; ++i) {
        auto set = ParseField(fields[i], kFields[i]);
        if (!set) {
            if (error)
                *error = "Invalid " + std::string(kFields[i].Name) + " field \"" + fields[i] +
                         "\" in the schedule.";
            return std::nullopt;
        }
        parsed.Sets[i] = *set;
    }
    parsed.AnyDayOfMonth = fields[2].front() == '*';
    parsed.AnyDayOfWeek = fields[4].front() == '*';
    return parsed;
}

// The path as one sh word. cron turns every % that no backslash escapes
// into a line break, and drops the backslash of an escaped one: a backslash
// of the path right before a % would be eaten. So each % is written outside
// the quotes as backslash-%, after a closing quote, never after one of the
// path's own backslashes.
std::string CronWord(const std::string& path) {
    // For /a%b the result is '/a'\%'b', and for it's it is 'it'\''s': each quote or percent sign
    // closes the quoted run, adds the escaped character and reopens it.
    std::string word = "'";
    for (char c : path) {
        if (c == '\'')
            word += "'\\''";
        else if (c == '%')
            word += "'\\%'";
        else
            word += c;
    }
    return word + "'";
}

// The command text as cron hands it to sh: backslash-% becomes %, any
// other backslash stays, together with the character after it.
std::string CronUnescaped(const std::string& command) {
    // Turns '/a'\%'b' into '/a'%'b'; a backslash before any other character is kept with it, and a
    // lone trailing backslash is copied as is.
    std::string text;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '\\' && i + 1 < command.size()) {
            if (command[i + 1] != '%') text += '\\';
            text += command[++i];
        } else {
            text += command[i];
        }
    }
    return text;
}

// The one sh word of a command as cron hands it to sh, back to the path;
// nothing for anything else (several words, an open quote).
std::optional<std::string> PathOfShellWord(const std::string& word) {
    std::string path;
    bool quoted = false;
    // Single quotes switch quoting on and off and are not kept; outside them a backslash keeps
    // only the character after it and a blank ends the word, which is refused. Tracing '/a'%'b'
    // gives /a%b and 'it'\''s' gives it's, undoing CronWord.
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && c == '\\' && i + 1 < word.size()) {
            path += word[++i];
        } else if (!quoted && (c == ' ' || c == '\t')) {
            return std::nullopt;
        } else {
            path += c;
        }
    }
    if (quoted || path.empty()) return std::nullopt;
    return path;
}

// Where the n-th blank-separated word of the line starts (npos when it has fewer).
size_t WordStart(const std::string& line, size_t n) {
    size_t at = line.find_first_not_of(" \t");
    for (size_t i = 0; i < n && at != std::string::npos; ++i)
        at = line.find_first_not_of(" \t", line.find_first_of(" \t", at));
    return at;
}

std::optional<TCronTask> ParseTaskLine(const std::string& line) {
    // The last occurrence of the marker splits the line: what follows is the name, what precedes
    // it the schedule and the command.
    size_t marker = line.rfind(kCronTaskMarker);
    if (marker == std::string::npos) return std::nullopt;
    const std::string head = line.substr(0, marker);
    std::vector<std::string> words = Words(head);
    // Five schedule fields plus at least one word of command.
    if (words.size() < 6) return std::nullopt;
    TCronTask task;
    for (size_t i = 0; i < 5; ++i) task.Schedule += (i ? " " : "") + words[i];
    // The command as it stands, so that blanks inside its quotes are kept.
    std::string command = head.substr(WordStart(head, 5));
    command.erase(command.find_last_not_of(" \t") + 1);
    auto program = PathOfShellWord(CronUnescaped(command));
    // A marked line whose command is not a single word, or whose schedule is invalid, is kept as a
    // foreign line.
    if (!program || !ScheduleError(task.Schedule).empty()) return std::nullopt;
    task.Program = *program;
    task.Name = line.substr(marker + std::string(kCronTaskMarker).size());
    return task;
}

std::string TaskLine(const TCronTask& task) {
    // The marker begins with a blank, so it follows the quoted program directly.
    return task.Schedule + " " + CronWord(task.Program) + kCronTaskMarker + task.Name;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string ScheduleError(const std::string& schedule) {
    std::string error;
    ParseSchedule(schedule, &error);
    return error;
}

std::string CronTaskError(const TCronTask& task) {
    if (Trimmed(task.Name).empty()) return "Please enter the task name.";
    // The name is the end of the task's line, so a line break would split the task, and cron would
    // treat a % there like any other in the command.
    if (task.Name.find_first_of("%\r\n") != std::string::npos || task.Name != Trimmed(task.Name))
        return "The task name may not hold %, line breaks or leading and trailing blanks.";
    if (task.Program.empty()) return "Please enter the program to run.";
    // The program's % signs need no check: CronWord escapes them.
    if (task.Program.find_first_of("\r\n") != std::string::npos)
        return "The program path may not hold line breaks.";
    return ScheduleError(task.Schedule);
}

// Minute comes first: DailySchedule(2, 30) gives "30 2 * * *".
std::string DailySchedule(int hour, int minute) {
    return std::to_string(minute) + " " + std::to_string(hour) + " * * *";
}

std::string WeeklySchedule(int weekday, int hour, int minute) {
    return std::to_string(minute) + " " + std::to_string(hour) + " * * " + std::to_string(weekday);
}

std::string HourlySchedule(int minute) { return std::to_string(minute) + " * * * *"; }

std::optional<std::time_t> NextRunTime(const std::string& schedule, std::time_t after) {
    auto parsed = ParseSchedule(schedule, nullptr);
    if (!parsed) return std::nullopt;
    std::tm time{};
    ::localtime_r(&after, &time);
    // The search stops after eight more years, so a schedule such as "0 0 31 2 *" ends with
    // nothing.
    const int lastYear = time.tm_year + 8;
    time.tm_sec = 0;
    // Starting one minute on with seconds cleared makes the result strictly later than `after`.
    time.tm_min += 1;
    // mktime carries overflowing fields into larger ones (minute 60 becomes the next hour, day 32
    // the next month) and, with tm_isdst at -1, works out daylight saving for the new date itself.
    auto normalise = [&time] {
        time.tm_isdst = -1;
        return std::mktime(&time);
    };
    std::time_t candidate = normalise();
    // Each round advances the largest field that does not match and resets the smaller ones: "30 2
    // * * *" after 02:45 moves the minute on to 03:00, the hour on to the next day's 00:00 and
    // then 02:00, and the minute to 02:30, which is returned.
    while (time.tm_year <= lastYear) {
        if (!parsed->Sets[3].test(static_cast<size_t>(time.tm_mon + 1))) {
            time.tm_mon += 1;
            time.tm_mday = 1;
            time.tm_hour = time.tm_min = 0;
        } else if (!parsed->DayMatches(time)) {
            time.tm_mday += 1;
            time.tm_hour = time.tm_min = 0;
        } else if (!parsed->Sets[1].test(static_cast<size_t>(time.tm_hour))) {
            time.tm_hour += 1;
            time.tm_min = 0;
        } else if (!parsed->Sets[0].test(static_cast<size_t>(time.tm_min))) {
            time.tm_min += 1;
        } else {
            return candidate;
        }
        candidate = normalise();
    }
    return std::nullopt;
}

TCrontab TCrontab::Parse(const std::string& text) {
    TCrontab table;
    std::vector<std::string> lines = Split(text, '\n');
    // A text ending in a line break gives an empty last piece that is no line; endsWithNewline_
    // remembers that break so that Text gives the same bytes back. Empty text counts as ending
    // with one.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    table.endsWithNewline_ = text.empty() || text.back() == '\n';
    for (std::string& line : lines) {
        auto task = ParseTaskLine(line);
        // Each line is kept, task or not, so foreign lines keep their place and text.
        table.lines_.push_back({std::move(line), std::move(task)});
    }
    return table;
}

std::string TCrontab::Text() const {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i].Text;
        // cron ignores a last line without its line end, so every written line gets one.
        if (i + 1 < lines_.size() || endsWithNewline_) text += '\n';
    }
    return text;
}

std::vector<TCronTask> TCrontab::Tasks() const {
    std::vector<TCronTask> tasks;
    for (const TLine& line : lines_)
        if (line.Task) tasks.push_back(*line.Task);
    return tasks;
}

void TCrontab::Add(const TCronTask& task) {
    if (std::string error = CronTaskError(task); !error.empty()) throw std::invalid_argument(error);
    // The new line must not be glued onto a previous last line that had no line end.
    endsWithNewline_ = true;
    lines_.push_back({TaskLine(task), task});
}

void TCrontab::Replace(size_t index, const TCronTask& task) {
    if (std::string error = CronTaskError(task); !error.empty()) throw std::invalid_argument(error);
    // Only the line's text and task change; its place among the foreign lines stays.
    TLine& line = lines_[LineOfTask(index)];
    line = {TaskLine(task), task};
}

void TCrontab::Remove(size_t index) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(LineOfTask(index)));
}

size_t TCrontab::LineOfTask(size_t index) const {
    size_t seen = 0;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].Task && seen++ == index) return i;
    throw std::out_of_range("No task " + std::to_string(index));
}

const char* const kCrontabMissingText =
    "Scheduled tasks need the crontab program, which is not installed. Install the cron "
    "package (on Debian or Ubuntu: sudo apt-get install cron) and try again.";

bool CrontabInstalled() { return ProgramInstalled("crontab"); }

namespace {

void RequireCrontab() {
    if (!CrontabInstalled()) throw std::runtime_error(kCrontabMissingText);
}

}  // namespace

TCrontab ReadUserCrontab() {
    RequireCrontab();
    TProgramResult result = RunProgram({"crontab", "-l"});
    if (result.ExitCode == 0) return TCrontab::Parse(result.Output);
    // crontab -l fails for a user without a table; that case is recognised by its message and read
    // as an empty table.
    if (result.ErrorOutput.find("no crontab for") != std::string::npos) return {};
    throw std::runtime_error("crontab -l failed: " + Trimmed(result.ErrorOutput));
}

void WriteUserCrontab(const TCrontab& table) {
    RequireCrontab();
    // crontab - replaces the whole table with the text fed on standard input.
    TProgramResult result = RunProgram({"crontab", "-"}, table.Text());
    if (result.ExitCode != 0)
        throw std::runtime_error("crontab - failed: " + Trimmed(result.ErrorOutput));
}

}  // namespace quarlen
