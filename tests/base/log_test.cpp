/*
 * Tests the logging layer. A TLogger sends each line, prefixed "[level]\t", to its attached
 * appenders, and each appender filters by its own threshold. Named loggers come from
 * TLog::GetLogger. The file and memory appenders add a timestamp matching kStamp, and
 * TMemoryLogAppender trims its text to MaxSize characters, checking only on the 1001st append
 * since its last check. TDebugHelper keeps global-logger lines while installed. TExceptionStat,
 * between Start and Stop, notes error or fatal lines and reports them once through the reporter
 * that was set.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/text_codec.h"
#include "support/session_fakes.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::RecordingAppender;
using test::ScopedRecorder;

// The stamp the appenders write: the date, then the time with milliseconds after a further colon.
const char* const kStamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3})";

// A logger with no appenders discards lines at once, so an appender attached later sees only the
// lines logged after it was attached.
TEST(LogTest, ALoggerWithoutAppendersDropsLines) {
    TLogger logger;
    logger.Error("nobody listens");
    logger.Log(7, "nobody listens");
    // Nothing was kept for a later appender.
    RecordingAppender late;
    logger.AddAppender(&late);
    logger.Info("heard");
    logger.RemoveAppender(&late);
    EXPECT_EQ((std::vector<std::string>{"[info]\theard"}), late.Lines);
}

TEST(LogTest, EachAppenderGetsTheLevelsAtOrAboveItsThreshold) {
    TLogger logger;
    RecordingAppender debug, info, error;
    info.SetInfoLevel();
    error.SetErrorLevel();
    for (auto* a : {&debug, &info, &error}) logger.AddAppender(a);

    logger.Debug("d");
    logger.Info("i");
    logger.Log(TLogLevel::Warn, "w");
    logger.Error("e");
    logger.Log(TLogLevel::Fatal, "f");
    logger.Log(7, "x");  // an unknown level: the debug prefix, compared by its value

    EXPECT_EQ((std::vector<std::string>{"[debug]\td", "[info]\ti", "[warn]\tw", "[error]\te",
                                        "[fatal]\tf", "[debug]\tx"}),
              debug.Lines);
    EXPECT_EQ((std::vector<std::string>{"[info]\ti", "[warn]\tw", "[error]\te", "[fatal]\tf",
                                        "[debug]\tx"}),
              info.Lines);
    // The error appender still receives "x": thresholds compare numbers, and 7 is above every
    // named level, while the prefix falls back to debug.
    EXPECT_EQ((std::vector<std::string>{"[error]\te", "[fatal]\tf", "[debug]\tx"}), error.Lines);

    // The threshold is read for each line, so lowering it takes effect from the very next line.
    error.SetDebugLevel();
    logger.Debug("again");
    EXPECT_EQ("[debug]\tagain", error.Lines.back());
}

// Appenders run in the order they were added; removing one stops it at once and leaves the others
// as they were.
TEST(LogTest, AppendersAreCalledInAttachmentOrderUntilDetached) {
    TLogger logger;
    std::vector<std::string> order;
    // Records only its own name on each Append, so the shared vector shows the order of the calls.
    struct Named : TLogAppender {
        Named(std::string n, std::vector<std::string>& o) : name(std::move(n)), order(o) {}
        void Append(const std::string&) override { order.push_back(name); }
        std::string name;
        std::vector<std::string>& order;
    } first("first", order), second("second", order);
    logger.AddAppender(&first);
    logger.AddAppender(&second);
    logger.Info("1");
    logger.RemoveAppender(&first);
    logger.Info("2");
    EXPECT_EQ((std::vector<std::string>{"first", "second", "second"}), order);
}

// Logger names match without regard to case, and the default GetLogger() is the logger named
// "global".
TEST(LogTest, LoggersAreFoundByNameWithoutRegardToCase) {
    EXPECT_EQ(&TLog::GetLogger("cmdline"), &TLog::GetLogger("CMDLINE"));
    EXPECT_EQ(&TLog::GetLogger(), &TLog::GetLogger("gLoBaL"));
    EXPECT_NE(&TLog::GetLogger(), &TLog::GetLogger("cmdline"));
    ScopedRecorder recorder("CmdLine");
    TLog::GetLogger("CMDLINE").Info("reaches the same logger");
    EXPECT_EQ((std::vector<std::string>{"[info]\treaches the same logger"}), recorder.Lines());
}

// Only the error line reaches the file, because of the file appender's error threshold. The
// appender with an empty name accepts lines and writes nothing.
TEST(LogTest, FileAppenderWritesStampedLinesAndNothingWithoutAName) {
    test::ScratchDir scratch;
    fs::path file = scratch / "exception.log";
    TLogger logger;
    TFileLogAppender toFile(file.string()), unnamed("");
    toFile.SetErrorLevel();
    logger.AddAppender(&toFile);
    logger.AddAppender(&unnamed);
    logger.Info("not an error");
    logger.Error("went wrong");
    std::string content = test::ReadFileBytes(file);
    // Exactly one line is expected: the bracketed stamp, a blank, then the prefixed message and a
    // newline.
    std::regex expected(std::string(R"(\[)") + kStamp + R"(\] \[error\]\twent wrong\n)");
    EXPECT_TRUE(std::regex_match(content, expected)) << content;

    // A file that cannot be written raises to the caller of Log.
    TFileLogAppender broken((scratch / "missing" / "x.log").string());
    TLogger other;
    other.AddAppender(&broken);
    EXPECT_THROW(other.Error("x"), std::runtime_error);
}

// Each entry gets the stamp and a tab. GetText joins the entries with CRLF and adds no trailing
// separator. Clear leaves empty text.
TEST(MemoryLogTest, EntriesCarryTheTimeAndATab) {
    TMemoryLogAppender log;
    log.Append("[info]\tone");
    log.Append("[info]\ttwo");
    ASSERT_EQ(2u, log.Lines().size());
    EXPECT_TRUE(
        std::regex_match(log.Lines()[0], std::regex(std::string(kStamp) + "\t\\[info\\]\tone")));
    EXPECT_EQ(log.Lines()[0] + "\r\n" + log.Lines()[1], log.GetText());
    log.Clear();
    EXPECT_EQ("", log.GetText());
}

// Appends n lines "<tag><i>" to the log.
void AppendLines(TMemoryLogAppender& log, int n, const std::string& tag) {
    for (int i = 0; i < n; ++i) log.Append(tag + std::to_string(i));
}

// After a trim: exactly MaxSize characters, "......" and then the tail of
// what the text was before plus the newest entry.
void ExpectTrimmedFrom(const std::string& before, const TMemoryLogAppender& log,
                       const std::string& newest) {
    std::string text = log.GetText();
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_EQ(log.MaxSize(), Utf8Length(text));
    ASSERT_EQ("......", text.substr(0, 6));
    // The newest entry follows the last CRLF. Everything between the six dots and that CRLF must
    // be a suffix of the text as it stood before the append.
    size_t lastEntry = text.rfind("\r\n");
    ASSERT_NE(std::string::npos, lastEntry);
    std::string kept = text.substr(6, lastEntry - 6);
    ASSERT_LE(kept.size(), before.size());
    EXPECT_EQ(before.substr(before.size() - kept.size()), kept);
    EXPECT_TRUE(std::regex_match(text.substr(lastEntry + 2),
                                 std::regex(std::string(kStamp) + "\t" + newest)));
}

TEST(MemoryLogTest, TrimsOnlyOnThe1001stAppendAfterTheLastCheck) {
    TMemoryLogAppender log(1024);
    AppendLines(log, 1000, "line ");
    // 1000 appends exceed 1024 characters many times over, but no check runs until the next
    // append. The 1001st append triggers the check and leaves one stored line holding the trimmed
    // text.
    EXPECT_EQ(1000u, log.Lines().size());  // far past 1024 characters, not yet checked
    std::string before = log.GetText();
    log.Append("the 1001st");
    ExpectTrimmedFrom(before, log, "the 1001st");

    // After a trim the counter starts again: 1000 more appends give 1001 lines with no trim, and
    // the 2002nd append overall triggers the next check.
    AppendLines(log, 1000, "more ");
    EXPECT_EQ(1001u, log.Lines().size());
    before = log.GetText();
    log.Append("the 2002nd");
    ExpectTrimmedFrom(before, log, "the 2002nd");
}

// A check on text shorter than MaxSize removes nothing, so all 1001 lines stay.
TEST(MemoryLogTest, ACheckLeavesAShortTextAlone) {
    TMemoryLogAppender log(1024 * 1024);
    AppendLines(log, 1001, "x");
    EXPECT_EQ(1001u, log.Lines().size());
}

TEST(MemoryLogTest, TrimmingCountsCharactersNotBytes) {
    TMemoryLogAppender log(500);
    // Each entry holds multibyte UTF-8 text, so a cut made by bytes could split a character. The
    // trimmed text must still be MaxSize characters long and valid UTF-8.
    AppendLines(log, 1000, "\xC3\xA9\xC3\xA9");
    std::string before = log.GetText();
    log.Append("\xE2\x82\xAC");
    ExpectTrimmedFrom(before, log, "\xE2\x82\xAC");
    EXPECT_TRUE(IsValidUtf8(log.GetText()));
}

// A MaxSize of 0 turns trimming off: 2500 appends pass two checks and keep every line.
TEST(MemoryLogTest, NoLimitMeansNoTrimming) {
    TMemoryLogAppender log(0);
    AppendLines(log, 2500, "x");
    EXPECT_EQ(2500u, log.Lines().size());
}

// Only the global logger's line is kept, with its stamp and tab; the cmdline line is not. The
// helper is cleared first to drop lines from earlier tests, and after Uninstall nothing more is
// collected.
TEST(DebugHelperTest, KeepsEveryGlobalLine) {
    TDebugHelper::Install();
    TDebugHelper::Clear();
    TLog::GetLogger().Debug("TGridDataConverter.Init DataReader.Open");
    TLog::GetLogger("cmdline").Info("only cmdline");
    std::string text = TDebugHelper::GetLog();
    EXPECT_TRUE(std::regex_match(
        text,
        std::regex(std::string(kStamp) + "\t\\[debug\\]\tTGridDataConverter.Init DataReader.Open")))
        << text;
    TDebugHelper::Clear();
    EXPECT_EQ("", TDebugHelper::GetLog());
    TDebugHelper::Uninstall();
    TLog::GetLogger().Debug("after uninstall");
    EXPECT_EQ("", TDebugHelper::GetLog());
}

// TExceptionStat is global. Before Start, errors are ignored and Report does nothing. After Start,
// an error or fatal line sets HasException, and Report hands the message and the collected log to
// the reporter and then clears the flag, so a second Report is silent. Clear resets the flag
// without a report; Stop drops a pending flag and ignores later errors.
TEST(ExceptionStatTest, ReportsOnceAfterAnErrorWhileStarted) {
    std::vector<std::pair<std::string, std::string>> reports;
    TExceptionStat::SetReporter([&](const std::string& message, const std::string& log) {
        reports.emplace_back(message, log);
    });

    TLog::GetLogger().Error("before start");
    EXPECT_FALSE(TExceptionStat::HasException());
    TExceptionStat::Report("Convert Has Exception.");
    EXPECT_TRUE(reports.empty());

    TExceptionStat::Start();
    TLog::GetLogger().Info("info only");
    EXPECT_FALSE(TExceptionStat::HasException());
    TLog::GetLogger().Error("row failed");
    EXPECT_TRUE(TExceptionStat::HasException());
    TExceptionStat::Report("Convert Has Exception.");
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("Convert Has Exception.", reports[0].first);
    EXPECT_NE(std::string::npos, reports[0].second.find("[error]\trow failed"));
    EXPECT_FALSE(TExceptionStat::HasException());
    TExceptionStat::Report("Convert Has Exception.");
    EXPECT_EQ(1u, reports.size());

    TLog::GetLogger().Log(TLogLevel::Fatal, "fatal counts too");
    EXPECT_TRUE(TExceptionStat::HasException());
    TExceptionStat::Clear();
    EXPECT_FALSE(TExceptionStat::HasException());

    TLog::GetLogger().Error("before stop");
    TExceptionStat::Stop();
    EXPECT_FALSE(TExceptionStat::HasException());
    TLog::GetLogger().Error("after stop");
    TExceptionStat::Report("Convert Has Exception.");
    EXPECT_EQ(1u, reports.size());
    // The reporter is reset so that later tests never call this lambda, whose captured vector no
    // longer exists after the test returns.
    TExceptionStat::SetReporter(nullptr);
}

}  // namespace
}  // namespace quarlen
