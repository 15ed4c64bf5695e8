/*
 * Covers the text file helpers and text_codec. The file checks cover AppendLogLine's stamped lines
 * and its private, link-refusing creation, and CRLF output from AppendLine and WriteTextFile. They
 * also cover failure messages that name the file, and CheckFileWritable and CheckFileAppendable
 * returning a message instead of throwing. The codec checks cover UTF-16LE conversion, UTF-8
 * validity and counting, decoding by byte order mark with Windows-1252 as fallback, and ASCII-only
 * folding and trimming.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "platform/date_time.h"
#include "platform/text_codec.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;

TEST(TextFileTest, AppendLogLineStampsEachLineAndCreatesTheFile) {
    test::ScratchDir scratch;
    fs::path file = scratch / "run.log";
    // The stamp has fixed-width, zero-padded fields from year to milliseconds, so comparing the
    // strings compares the times.
    std::string before = FormatLogTime(Now());
    AppendLogLine(file, "[error]\tfirst");
    AppendLogLine(file, "second\r\nof two lines");
    std::string after = FormatLogTime(Now());

    std::string content = ReadFileBytes(file);
    std::smatch m;
    // Log lines end in LF alone, and a CRLF inside a message comes out as a single LF.
    const std::regex line(
        R"(\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3})\] \[error\]\tfirst\n)"
        R"(\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3})\] second\nof two lines\n)");
    ASSERT_TRUE(std::regex_match(content, m, line)) << content;
    // Local wall-clock time: the stamps lie between the clock read before and after.
    EXPECT_LE(before, m[1].str());
    EXPECT_LE(m[1].str(), m[2].str());
    EXPECT_LE(m[2].str(), after);
}

TEST(TextFileTest, AnEmptyFileNameWritesNothing) {
    test::ScratchDir scratch;
    fs::path before = fs::current_path();
    // Working inside the scratch folder means any file made from an empty name would land there
    // and fail the emptiness check.
    fs::current_path(scratch.Path());
    EXPECT_NO_THROW(AppendLogLine("", "x"));
    EXPECT_NO_THROW(AppendLine("", "x"));
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

TEST(TextFileTest, AppendWriteAndReadWholeFiles) {
    test::ScratchDir scratch;
    fs::path file = scratch / "a.txt";
    AppendLine(file, "one");
    AppendLine(file, "two");
    // WriteTextFile replaces the whole content, and both writers end the line with CRLF.
    EXPECT_EQ("one\r\ntwo\r\n", ReadTextFile(file));
    WriteTextFile(file, "new");
    EXPECT_EQ("new\r\n", ReadTextFile(file));
}

TEST(TextFileTest, FailuresNameTheFile) {
    test::ScratchDir scratch;
    fs::path missing = scratch / "no-folder" / "x.log";
    try {
        ReadTextFile(missing);
        FAIL();
    } catch (const std::runtime_error& e) {
        // A find result of 0 requires the message to start with this text and allows more after
        // it.
        EXPECT_EQ(0u, std::string(e.what()).find("Cannot read file \"" + missing.string() + "\""));
    }
    EXPECT_THROW(AppendLogLine(missing, "x"), std::runtime_error);
    EXPECT_THROW(AppendLine(scratch.Path(), "x"), std::runtime_error);  // a folder
}

TEST(TextFileTest, CheckFileWritableAnswersTheFailureInsteadOfRaising) {
    test::ScratchDir scratch;
    EXPECT_EQ("", CheckFileWritable(scratch / "ok.txt"));
    // The check leaves one empty CRLF line in the file it tested.
    EXPECT_EQ("\r\n", ReadFileBytes(scratch / "ok.txt"));
    fs::path missing = scratch / "no-folder" / "x.txt";
    EXPECT_EQ(0u,
              CheckFileWritable(missing).find("Cannot write file \"" + missing.string() + "\""));
}

// A run log holds row data: created for its owner only whatever the umask,
// and a symbolic link planted in its place (to make the program write
// through it into another file) is refused by both the check at the start
// of a run and every line after it.
TEST(TextFileTest, LogsAreCreatedPrivateAndNeverFollowAPlantedLink) {
    test::ScratchDir scratch;
    // A zero umask masks nothing, so the modes checked below come only from how the files are
    // created; the old mask is restored right after.
    const mode_t umask = ::umask(0);
    AppendLogLine(scratch / "run.log", "x");
    EXPECT_EQ("", CheckFileAppendable(scratch / "checked.log"));
    ::umask(umask);
    for (const char* name : {"run.log", "checked.log"})
        EXPECT_EQ(fs::status(scratch / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;

    fs::path victim = scratch / "victim";
    test::WriteFileBytes(victim, "kept\n");
    fs::path planted = scratch / "planted.log";
    fs::create_symlink(victim, planted);
    const std::string refusal =
        "Cannot write file \"" + planted.string() + "\": it is a symbolic link";
    // The check and the write give the same refusal, and the file behind the link keeps its
    // content.
    EXPECT_EQ(refusal, CheckFileAppendable(planted));
    try {
        AppendLogLine(planted, "row data");
        FAIL() << "the link was followed";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(refusal, e.what());
    }
    EXPECT_EQ("kept\n", ReadFileBytes(victim));
    // A FIFO nobody reads fails at once instead of holding the run.
    fs::path fifo = scratch / "fifo.log";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // With no reader the check must return a failure; a blocking open would hang the test instead.
    EXPECT_NE("", CheckFileAppendable(fifo));
}

TEST(TextCodecTest, Utf16LeRoundTripsAllPlanes) {
    std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A, e-acute, euro, U+1F600
    std::string utf16 = Utf8ToUtf16Le(text);
    // U+1F600 is outside the basic plane, so it becomes the surrogate pair D83D DE00, each unit
    // stored low byte first.
    EXPECT_EQ(std::string("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10), utf16);
    EXPECT_EQ(text, Utf16LeToUtf8(utf16));
    // A lone surrogate cannot be UTF-8: it becomes the replacement character.
    EXPECT_EQ(
        "\xEF\xBF\xBD"
        "B",
        Utf16LeToUtf8(std::string("\x00\xD8\x42\x00", 4)));
}

TEST(TextCodecTest, Utf8ValidityAndCharacterCounts) {
    EXPECT_TRUE(IsValidUtf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xFF", "caf\xE9"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
    // Characters are counted, not bytes: ten bytes in sequences of one, two, three and four give
    // 4.
    EXPECT_EQ(4u, Utf8Length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    // Utf8Left cuts at whole characters, so 2 keeps "a" and the two-byte e-acute; asking for more
    // than exist returns the text unchanged.
    EXPECT_EQ("a\xC3\xA9", Utf8Left("a\xC3\xA9\xE2\x82\xAC", 2));
    EXPECT_EQ("ab", Utf8Left("ab", 5));
}

TEST(TextCodecTest, FileTextIsDecodedByItsByteOrderMarkElseAsWindows1252) {
    EXPECT_EQ("[x]", FileTextToUtf8("\xFF\xFE" + Utf8ToUtf16Le("[x]")));
    EXPECT_EQ("[x]", FileTextToUtf8("\xEF\xBB\xBF[x]"));
    EXPECT_EQ("\xC3\xA9", FileTextToUtf8("\xC3\xA9"));
    // Valid UTF-8 without a mark is kept; otherwise each byte is read as Windows-1252, here giving
    // the e-acute and euro named in the round-trip test.
    EXPECT_EQ("\xC3\xA9\xE2\x82\xAC", FileTextToUtf8("\xE9\x80"));
}

TEST(TextCodecTest, CaseFoldingAndTrimAreAscii) {
    EXPECT_TRUE(SameTextAscii("Convert", "cONVERT"));
    // Only ASCII letters are folded, so the upper and lower e-acute stay different.
    EXPECT_FALSE(SameTextAscii("\xC3\x89", "\xC3\xA9"));  // E-acute and e-acute
    EXPECT_FALSE(SameTextAscii("abc", "abcd"));
    // Blanks, tab, line breaks and the 0x01 control byte are trimmed from both ends, while the
    // inner blank stays.
    EXPECT_EQ("a b", Trim(" \t\r\na b\x01 "));
}

}  // namespace
}  // namespace quarlen
