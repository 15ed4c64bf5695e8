/*
 * Exercises TIniFile and its free helpers on real files. The checks cover case-insensitive lookups
 * and writes that rewrite only the affected line while keeping comments, order, encoding and line
 * ends. They also cover the parsing rules for strings, integers and booleans, comma and bar lists,
 * the value length cap, and tolerance of missing or damaged files. Several tests read through the
 * same object right after writing, so reads must reflect the file as last written. The fixture
 * gives each test its own scratch folder and numbered files.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "platform/text_codec.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

class IniFileTest : public ::testing::Test {
protected:
    fs::path FileWith(const std::string& bytes) {
        // count_ numbers the files so every FileWith call in one test gets a fresh name.
        fs::path file = scratch_ / ("f" + std::to_string(count_++) + ".ini");
        WriteFileBytes(file, bytes);
        return file;
    }
    // The value of key "V" in section "S" of a file holding that raw value.
    TIniFile WithValue(const std::string& raw) {
        // Only the raw value differs between parameter cases; section, key and CRLF ends stay
        // fixed.
        return TIniFile(FileWith("[S]\r\nV=" + raw + "\r\n"));
    }

    ScratchDir scratch_;
    int count_ = 0;
};

TEST_F(IniFileTest, KeyByKeyWritesChangeOnlyTheirLines) {
    const std::string before =
        "; written by hand\r\n"
        "[SourceDB]\r\n"
        "Server = db1 \r\n"
        "Password=\"x y\"\r\n"
        "\r\n"
        "[Convert]\r\n"
        "ConvertType=Old\r\n"
        "; keep this comment\r\n"
        "Unknown=1\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=y\r\n";
    fs::path file = FileWith(before);
    TIniFile ini(file);
    ini.WriteString("CONVERT", "convertTYPE",
                    "New");  // existing key, any case: keeps its line and spelling
    ini.WriteString("Convert", "LogFile",
                    "run.log");             // new key: end of its section, before the blank line
    ini.WriteInteger("Added", "Count", 3);  // new section: end of the file
    // The hand-written comment, the blanks around "Server = db1 ", the quoted password and the
    // blank lines all survive byte for byte.
    EXPECT_EQ(
        "; written by hand\r\n"
        "[SourceDB]\r\n"
        "Server = db1 \r\n"
        "Password=\"x y\"\r\n"
        "\r\n"
        "[Convert]\r\n"
        "ConvertType=New\r\n"
        "; keep this comment\r\n"
        "Unknown=1\r\n"
        "LogFile=run.log\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=y\r\n"
        "[Added]\r\n"
        "Count=3\r\n",
        ReadFileBytes(file));
}

TEST_F(IniFileTest, SectionsAndKeysAreFoundWithoutRegardToCase) {
    TIniFile ini(FileWith("[Convert]\r\nErrorsToAllow=7\r\n[convert2]\r\nA=1\r\n"));
    EXPECT_EQ(7, ini.ReadInteger("cOnVeRt", "ERRORSTOALLOW", 0));
    EXPECT_TRUE(ini.SectionExists("CONVERT2"));
    EXPECT_TRUE(ini.ValueExists("convert2", "a"));
    EXPECT_FALSE(ini.ValueExists("Convert", "A"));  // keys belong to their own section only
}

TEST_F(IniFileTest, ALineBreakInAValueIsRefusedAndTheFileKept) {
    const std::string before = "[S]\r\nV=1\r\n";
    fs::path file = FileWith(before);
    TIniFile ini(file);
    // CRLF, LF and a lone CR are each refused, and the message must quote the key and contain the
    // file path.
    for (const char* value : {"a\r\nb", "a\nb", "a\rb"}) {
        try {
            ini.WriteString("S", "V", value);
            ADD_FAILURE() << "accepted a line break";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("\"V\""));
            EXPECT_NE(std::string::npos, std::string(e.what()).find(file.string()));
        }
    }
    // The refusal comes before anything is written, so the file is unchanged.
    EXPECT_EQ(before, ReadFileBytes(file));
}

struct StringCase {
    const char* raw;
    const char* expected;
};

class IniReadStringTest : public IniFileTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(IniReadStringTest, StripsBlanksAndOnePairOfQuotes) {
    EXPECT_EQ(GetParam().expected, WithValue(GetParam().raw).ReadString("S", "V", "default"));
}

// Blanks are trimmed first, then one pair of quotes goes only when the value both starts and ends
// with one: "\"open" and "a\"b\"" stay as they are, and blanks inside the quotes remain. "x=y"
// shows the line is split at its first equals sign.
INSTANTIATE_TEST_SUITE_P(Values, IniReadStringTest,
                         ::testing::Values(StringCase{"plain", "plain"},
                                           StringCase{"  padded \t", "padded"},
                                           StringCase{"\"quoted\"", "quoted"},
                                           StringCase{"  \" inner blanks \"  ", " inner blanks "},
                                           StringCase{"\"\"", ""}, StringCase{"\"open", "\"open"},
                                           StringCase{"a\"b\"", "a\"b\""}, StringCase{"", ""},
                                           StringCase{"x=y", "x=y"}));

TEST_F(IniFileTest, AMissingKeyOrSectionGivesTheDefault) {
    TIniFile ini(FileWith("[S]\r\nV=1\r\n"));
    EXPECT_EQ("d", ini.ReadString("S", "Missing", "d"));
    EXPECT_EQ("d", ini.ReadString("Missing", "V", "d"));
    EXPECT_EQ(5, ini.ReadInteger("S", "Missing", 5));
    EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
}

struct IntegerCase {
    const char* raw;
    int expected;  // the default is -99
};

class IniReadIntegerTest : public IniFileTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IniReadIntegerTest, DecimalOrHexElseTheDefault) {
    EXPECT_EQ(GetParam().expected, WithValue(GetParam().raw).ReadInteger("S", "V", -99))
        << GetParam().raw;
}

// ReadInteger yields an int, so 2147483647 is accepted and 2147483648 falls back to -99. Trailing
// text, decimals, a bare "0x" and a bad hex digit also give the default. 18446744073709551620 is
// 2^64 + 4 and 0x10000000000000005 is 2^64 + 5, so wrapping would wrongly give 4 and 5.
INSTANTIATE_TEST_SUITE_P(
    Values, IniReadIntegerTest,
    ::testing::Values(IntegerCase{"42", 42}, IntegerCase{"-7", -7}, IntegerCase{" 12 ", 12},
                      IntegerCase{"\"5\"", 5}, IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31},
                      IntegerCase{"0", 0}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"12abc", -99}, IntegerCase{"abc", -99}, IntegerCase{"", -99},
                      IntegerCase{"0x", -99}, IntegerCase{"0xG1", -99}, IntegerCase{"1.5", -99},
                      IntegerCase{"2147483648", -99},
                      // Past 64 bits: must not wrap around into a small number.
                      IntegerCase{"18446744073709551620", -99},
                      IntegerCase{"0x10000000000000005", -99}));

// ParseIniInteger covers the full int64 range, with a minus allowed before a hex value; one past
// either end, and a lone minus, give nullopt.
TEST(IniIntegerTest, TheWholeSixtyFourBitRangeIsRead) {
    EXPECT_EQ(INT64_MAX, ParseIniInteger("9223372036854775807"));
    EXPECT_EQ(INT64_MIN, ParseIniInteger("-9223372036854775808"));
    EXPECT_EQ(INT64_MAX, ParseIniInteger("0x7FFFFFFFFFFFFFFF"));
    EXPECT_EQ(-255, ParseIniInteger("-0xff"));
    EXPECT_EQ(std::nullopt, ParseIniInteger("9223372036854775808"));
    EXPECT_EQ(std::nullopt, ParseIniInteger("-9223372036854775809"));
    // Hex is read as a magnitude, not a bit pattern: 0x8000000000000000 is 2^63, out of range
    // rather than INT64_MIN.
    EXPECT_EQ(std::nullopt, ParseIniInteger("0x8000000000000000"));
    EXPECT_EQ(std::nullopt, ParseIniInteger("-"));
}

struct BoolCase {
    const char* raw;
    bool defaultValue;
    bool expected;
};

class IniReadBoolTest : public IniFileTest, public ::testing::WithParamInterface<BoolCase> {};

TEST_P(IniReadBoolTest, NonZeroIsTrueAndNonNumericTheDefault) {
    const BoolCase& c = GetParam();
    EXPECT_EQ(c.expected, WithValue(c.raw).ReadBool("S", "V", c.defaultValue)) << c.raw;
}

// Any nonzero number is true, -1 and 2 included, and "0x0" is numeric zero. "true" is not numeric
// and gives the default either way, as does an empty value.
INSTANTIATE_TEST_SUITE_P(Values, IniReadBoolTest,
                         ::testing::Values(BoolCase{"1", false, true}, BoolCase{"0", true, false},
                                           BoolCase{"-1", false, true}, BoolCase{"2", false, true},
                                           BoolCase{"0x0", true, false},
                                           BoolCase{"true", false, false},
                                           BoolCase{"true", true, true}, BoolCase{"", true, true}));

TEST_F(IniFileTest, BooleansAreWrittenOneZeroAndNumericBooleansMinusOneZero) {
    fs::path file = scratch_ / "bools.ini";
    TIniFile ini(file);
    ini.WriteBool("S", "T", true);
    ini.WriteBool("S", "F", false);
    ini.WriteNumericBool("S", "NT", true);
    ini.WriteNumericBool("S", "NF", false);
    // The file did not exist: it is created with CRLF ends, the section header written once, and
    // the keys in call order.
    EXPECT_EQ("[S]\r\nT=1\r\nF=0\r\nNT=-1\r\nNF=0\r\n", ReadFileBytes(file));
    EXPECT_TRUE(ini.ReadBool("S", "NT", false));
    EXPECT_FALSE(ini.ReadBool("S", "NF", true));
}

TEST_F(IniFileTest, ValuesAreCutAt307200Characters) {
    // Two-byte characters: the cap counts characters, not bytes.
    std::string e = "\xC3\xA9";
    std::string full, longer;
    // full holds kMaxIniValueLength two-byte characters, 614400 bytes at the 307200 cap; longer
    // adds three one-byte characters that the cap cuts off.
    for (size_t i = 0; i < kMaxIniValueLength; ++i) full += e;
    longer = full + "xyz";
    TIniFile ini(scratch_ / "long.ini");
    ini.WriteString("S", "Full", full);
    ini.WriteString("S", "Longer", longer);
    EXPECT_TRUE(full == ini.ReadString("S", "Full", ""));
    std::string read = ini.ReadString("S", "Longer", "");
    EXPECT_EQ(kMaxIniValueLength, Utf8Length(read));
    EXPECT_TRUE(full == read);
}

TEST(IniListTest, CommaListsQuoteItemsWithBlanksCommasAndQuotes) {
    std::vector<std::string> items{"EMP", "MY TABLE", "A,B", "say \"hi\"", "DEPT"};
    std::string text = JoinCommaText(items);
    // Items with a blank, comma or quote are wrapped in quotes with inner quotes doubled, plain
    // items stay bare, and splitting the result gives the items back.
    EXPECT_EQ("EMP,\"MY TABLE\",\"A,B\",\"say \"\"hi\"\"\",DEPT", text);
    EXPECT_EQ(items, SplitCommaText(text));
}

TEST(IniListTest, CommaListsSplitAtBlanksAndCommasOutsideQuotes) {
    // Outside quotes a blank separates items like a comma; blanks around items are dropped,
    // adjacent commas give an empty item, and an empty or all-blank text gives no items.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), SplitCommaText("a b,c"));
    EXPECT_EQ((std::vector<std::string>{"a", "b c", "d"}), SplitCommaText("  a , \"b c\" ,d  "));
    EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), SplitCommaText("a,,b"));
    EXPECT_TRUE(SplitCommaText("").empty());
    EXPECT_TRUE(SplitCommaText("   ").empty());
}

TEST_F(IniFileTest, CommaListsRoundTripThroughTheFileEvenWhenFullyQuoted) {
    // A lone table name with a blank is the whole value in quotes; so is a
    // list whose first and last items are quoted.
    const std::vector<std::vector<std::string>> lists{
        {"MY TABLE"}, {"A B", "C D"}, {"EMP", "MY TABLE"}, {"x\"y"}, {}};
    TIniFile ini(scratch_ / "lists.ini");
    for (const auto& items : lists) {
        ini.WriteCommaList("S", "SelectedItems", items);
        EXPECT_EQ(items, ini.ReadCommaList("S", "SelectedItems")) << JoinCommaText(items);
    }
    EXPECT_TRUE(ini.ReadCommaList("S", "Missing").empty());
}

TEST(IniListTest, BarListsTrimTheWholeValueAndKeepEmptyItems) {
    // Only the whole value is trimmed: the blank starting " b" stays, two bars give an empty item,
    // and an empty or blank value gives no items.
    EXPECT_EQ((std::vector<std::string>{"a", " b", "", "c"}), SplitBarList("  a| b||c \t"));
    EXPECT_EQ((std::vector<std::string>{"1", "3"}), SplitBarList("1|3"));
    EXPECT_TRUE(SplitBarList("").empty());
    EXPECT_TRUE(SplitBarList("   ").empty());
    EXPECT_EQ("1|3", JoinBarList({"1", "3"}));
    EXPECT_EQ("", JoinBarList({}));
}

TEST_F(IniFileTest, ANewFileIsUtf8WithoutByteOrderMark) {
    fs::path file = scratch_ / "new.ini";
    TIniFile(file).WriteString("S", "Name", "Zo\xC3\xAB");
    EXPECT_EQ("[S]\r\nName=Zo\xC3\xAB\r\n", ReadFileBytes(file));
}

TEST_F(IniFileTest, AUtf16LeFileIsReadAndWrittenBackInUtf16Le) {
    const std::string bom = "\xFF\xFE";
    fs::path file = FileWith(
        bom + Utf8ToUtf16Le("[Convert]\r\nName=Zo\xC3\xAB\r\n[SourceDB]\r\nUser=\xE2\x82\xAC\r\n"));
    TIniFile ini(file);
    EXPECT_EQ("Zo\xC3\xAB", ini.ReadString("Convert", "Name", ""));
    ini.WriteString("Convert", "Added", "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(bom + Utf8ToUtf16Le("[Convert]\r\nName=Zo\xC3\xAB\r\nAdded=\xC3\xA9t\xC3\xA9\r\n"
                                  "[SourceDB]\r\nUser=\xE2\x82\xAC\r\n"),
              ReadFileBytes(file));
}

TEST_F(IniFileTest, AUtf8FileWithByteOrderMarkKeepsIt) {
    fs::path file = FileWith("\xEF\xBB\xBF[S]\r\nV=1\r\n");
    TIniFile ini(file);
    EXPECT_EQ(1, ini.ReadInteger("S", "V", 0));
    ini.WriteInteger("S", "V", 2);
    EXPECT_EQ("\xEF\xBB\xBF[S]\r\nV=2\r\n", ReadFileBytes(file));
}

TEST_F(IniFileTest, AWindows1252FileIsRead) {
    // Bytes that are not valid UTF-8 and carry no mark are read as Windows-1252 and returned in
    // UTF-8.
    TIniFile ini(FileWith("[Convert]\r\nName=Caf\xE9 \x80 \x93x\x94\r\n"));
    EXPECT_EQ("Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D",
              ini.ReadString("Convert", "Name", ""));
}

TEST_F(IniFileTest, AWindows1252FileKeepsItsTextsAfterAWrite) {
    fs::path file = FileWith("[SourceDB]\r\nUser=Jos\xE9\r\n[Convert]\r\nA=1\r\n");
    TIniFile ini(file);
    ini.WriteString("Convert", "Name", "Zo\xC3\xAB");
    // The file is UTF-8 from now on, the old texts included: never a mix of both.
    EXPECT_EQ("[SourceDB]\r\nUser=Jos\xC3\xA9\r\n[Convert]\r\nA=1\r\nName=Zo\xC3\xAB\r\n",
              ReadFileBytes(file));
    // The same object reads the old value back in UTF-8, matching the rewritten file.
    EXPECT_EQ("Jos\xC3\xA9", ini.ReadString("SourceDB", "User", ""));
}

TEST_F(IniFileTest, LineFeedFilesKeepTheirLineEnds) {
    fs::path file = FileWith("[S]\nA=1\n");
    TIniFile(file).WriteString("S", "B", "2");
    // An LF-only file gets an LF after the added key; CRLF is not forced.
    EXPECT_EQ("[S]\nA=1\nB=2\n", ReadFileBytes(file));
}

TEST_F(IniFileTest, MissingTruncatedOrUnreadableFilesGiveDefaults) {
    // The entries are no file, an empty file, a cut inside a header or before a key's equals sign,
    // odd-length UTF-16, and control bytes. A folder in the file's place is added below, and every
    // case must read as defaults without throwing.
    std::vector<fs::path> files{
        scratch_ / "missing.ini",
        FileWith(""),
        FileWith("[Conv"),
        FileWith("[Convert]\r\nErrorsToAllow"),
        FileWith("\xFF\xFE["),  // UTF-16LE cut in the middle of a character
        FileWith(std::string("\x00\x01\x02\xFF", 4)),
    };
    fs::create_directory(scratch_ / "folder.ini");  // cannot be read as a file
    files.push_back(scratch_ / "folder.ini");
    for (const auto& file : files) {
        TIniFile ini(file);
        EXPECT_EQ(50, ini.ReadInteger("Convert", "ErrorsToAllow", 50)) << file;
        EXPECT_EQ("d", ini.ReadString("Convert", "ConvertType", "d")) << file;
    }
    // Reads fall back quietly but writes do not: writing over a folder or into a missing folder
    // throws, and the folder survives.
    EXPECT_THROW(TIniFile(scratch_ / "folder.ini").WriteString("S", "V", "1"), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(scratch_ / "folder.ini"));
    EXPECT_THROW(TIniFile(scratch_ / "no-such-folder" / "x.ini").WriteString("S", "V", "1"),
                 std::runtime_error);
}

TEST_F(IniFileTest, TruncatedLastLineIsReadAndCompletedOnWrite) {
    // The last line lacks a line end; the write completes it with the file's CRLF before the new
    // key.
    fs::path file = FileWith("[S]\r\nA=1\r\nB=2");
    TIniFile ini(file);
    EXPECT_EQ(2, ini.ReadInteger("S", "B", 0));
    ini.WriteString("S", "C", "3");
    EXPECT_EQ("[S]\r\nA=1\r\nB=2\r\nC=3\r\n", ReadFileBytes(file));
}

TEST_F(IniFileTest, SectionsKeysAndDeletion) {
    fs::path file = FileWith("[A]\r\nx=1\r\ny=2\r\n; note\r\n[B]\r\nz=3\r\n");
    TIniFile ini(file);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), ini.ReadSections());
    // Section lookup ignores case while the returned names keep the file's spelling; keys come in
    // file order.
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), ini.ReadSectionKeys("a"));
    ini.DeleteKey("a", "X");
    ini.DeleteKey("A", "missing");
    // Only x's line goes; deleting a missing key changed nothing.
    EXPECT_EQ("[A]\r\ny=2\r\n; note\r\n[B]\r\nz=3\r\n", ReadFileBytes(file));
    ini.EraseSection("A");
    // Erasing A also removes the comment line, since it sits under A's header.
    EXPECT_EQ("[B]\r\nz=3\r\n", ReadFileBytes(file));
}

TEST_F(IniFileTest, AnExistingFileKeepsItsModeAndConcurrentWritersDoNotFail) {
    fs::path file = FileWith("[S]\r\n");
    // Mode 0600 is set before the writes, so the check after them shows a rewrite keeps an
    // existing file's mode.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // Two writers at once (two processes updating the same store) must not
    // trip over each other's temporary file.
    std::atomic<int> failures{0};
    auto writer = [&](const std::string& key) {
        for (int i = 0; i < 100; ++i) {
            try {
                // A fresh TIniFile per write makes each one a full read and rewrite of the file,
                // racing the other thread's.
                TIniFile(file).WriteInteger("S", key, i);
            } catch (const std::exception&) {
                ++failures;
            }
        }
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(file).permissions());
    // After both writers finish, no file whose name contains ".tmp" may be left in the folder.
    for (const auto& entry : fs::directory_iterator(scratch_.Path()))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}

}  // namespace
}  // namespace quarlen
