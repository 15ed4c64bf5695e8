/*
 * Checks batch options that save a session file and an sh script which runs it later. SetUp points
 * options_ at a source and a target logon and at three file names in the scratch folder. Each test
 * changes that state, then calls Validate or Save and inspects the files written, or runs the
 * script under sh. Validate reports the first missing value in a fixed order. Save writes the
 * script with the client variables set in the writer's environment and makes it executable, and
 * stores both logons in the session file without the clear password. Password masking and the
 * creator's default names are checked too.
 */
#include "session/batch_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "dest/mongo_logon_option.h"
#include "oracle/db_logon_option.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "support/fake_oracle.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScratchDir;

class BatchFileTest : public ::testing::Test {
protected:
    // Tests call SetUp again to restore the fields a previous case cleared, because the case
    // lambdas change oracle_ and mongo_ directly.
    void SetUp() override {
        oracle_.Username = "SCOTT";
        oracle_.Password = "tiger";
        oracle_.Database = "db:1521:ORCL";
        mongo_.Host = "127.0.0.1";
        mongo_.Port = 27017;
        mongo_.Database = "dest";
        mongo_.Username = "loader";
        // The embedded double quote must survive storing and reloading.
        mongo_.Password = "pa\"ss";
        options_.SourceLogon = &oracle_;
        options_.TargetLogon = &mongo_;
        options_.SessionFile = (scratch_ / "emp.uld").string();
        options_.LogFile = (scratch_ / "emp.log").string();
        options_.BatchFile = (scratch_ / "emp.sh").string();
    }
    unsigned Mode(const std::string& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        // Masking with 07777 keeps the setuid, setgid and sticky bits, so comparing with 0755 also
        // rules them out.
        return st.st_mode & 07777;
    }

    ScratchDir scratch_;
    TOracleDBLogonOption oracle_;
    TMongoLogonOption mongo_;
    TLogonBatchOptions options_;
};

TEST_F(BatchFileTest, ValidateReportsTheFirstFailureInOrder) {
    struct Case {
        const char* name;
        std::function<void(TLogonBatchOptions&)> change;
        std::string message;
    };
    // Each case clears two fields and expects the earlier one to be named. That fixes the order as
    // source logon, target logon, session, log, batch.
    const std::vector<Case> cases = {
        {"source logon first",
         [&](auto& o) {
             oracle_.Username.clear();
             o.SessionFile.clear();
         },
         "Please enter Username."},
        {"then target logon",
         [&](auto& o) {
             mongo_.Host.clear();
             o.SessionFile.clear();
         },
         "Please enter Host (hostname or ip)."},
        {"session before log",
         [](auto& o) {
             o.SessionFile.clear();
             o.LogFile.clear();
         },
         "Please enter sessoin file name."},
        {"log before batch",
         [](auto& o) {
             o.LogFile.clear();
             o.BatchFile.clear();
         },
         "Please enter log file name."},
        {"batch", [](auto& o) { o.BatchFile.clear(); }, "Please enter batch file name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.change(options_);
        EXPECT_FALSE(options_.Validate());
        EXPECT_EQ(options_.ErrorMessage, c.message);
    }
    SetUp();
    EXPECT_TRUE(options_.Validate());
    // Without logon options only the file names count.
    TBatchOptions plain;
    plain.SessionFile = "s.uld";
    plain.LogFile = "s.log";
    EXPECT_FALSE(plain.Validate());
    EXPECT_EQ(plain.ErrorMessage, "Please enter batch file name.");
}

// The Oracle client variables of the writer's environment, one case each:
// set, set to a value sh would otherwise expand or split, or not set.
class ScriptVariables {
public:
    // QUARLEN_OCI_LIB and NLS_LANG take the given values, or no value when nullopt. The other
    // three variables are always given no value.
    ScriptVariables(std::optional<std::string> ociLib, std::optional<std::string> nlsLang)
        : ociLib_("QUARLEN_OCI_LIB", ociLib),
          home_("ORACLE_HOME", std::nullopt),
          tns_("TNS_ADMIN", std::nullopt),
          library_("LD_LIBRARY_PATH", std::nullopt),
          nls_("NLS_LANG", nlsLang) {}

private:
    test::ScopedEnvironment ociLib_, home_, tns_, library_, nls_;
};

TEST_F(BatchFileTest, ScriptNamesShSetsTheClientVariablesAndEndsInTheCommandLine) {
    // The library value holds a space, so the script must quote it, and NLS_LANG has no value, so
    // it gets no line.
    ScriptVariables variables("/opt/oracle/lib clntsh.so", std::nullopt);
    options_.ProgramFile = "/opt/my tools/quarlen";
    options_.Save();
    // Each set variable gets one assignment and one export line, and the command line follows
    // them. On that line the program and the two arguments are each double-quoted, with two spaces
    // after the program.
    std::string expected = "#!/bin/sh\nQUARLEN_OCI_LIB=\"/opt/oracle/lib clntsh.so\"\n"
                           "export QUARLEN_OCI_LIB\n"
                           "\"/opt/my tools/quarlen\"  session=\"" +
                           options_.SessionFile + "\" logfile=\"" + options_.LogFile + "\"\n";
    EXPECT_EQ(ReadFileBytes(options_.BatchFile), expected);
    EXPECT_EQ(Mode(options_.BatchFile), 0755u);
    // Saving again gives the same bytes; a file that was private becomes executable.
    fs::permissions(options_.BatchFile, fs::perms::owner_read | fs::perms::owner_write);
    options_.Save();
    EXPECT_EQ(ReadFileBytes(options_.BatchFile), expected);
    EXPECT_EQ(Mode(options_.BatchFile), 0755u);
}

// Started with an empty environment, as cron starts it, the script hands
// the program exactly the values that were set when it was written, and
// nothing for those that were not.
TEST_F(BatchFileTest, UnderAnEmptyEnvironmentTheProgramGetsTheWrittenValues) {
    // Holds $, backquotes, both quote kinds, a backslash and a line feed, each of which sh would
    // otherwise expand or use to end the quoting.
    const std::string tricky = "a $HOME `id` \"q\" 'it' back\\slash\nsecond line";
    ScriptVariables variables(tricky, "AMERICAN_AMERICA.AL32UTF8");
    // Called with NAME=VALUE arguments and no command, env adds them to its environment and prints
    // it. The session= and logfile= arguments therefore show up as variables too.
    options_.ProgramFile = "/usr/bin/env";  // prints what it was given
    options_.Save();
    std::string output;
    // env -i starts sh with an empty environment, so only the script's own assignments reach the
    // program.
    ASSERT_EQ(test::RunCommand("env -i /bin/sh " + ShellDoubleQuoted(options_.BatchFile),
                               &output),
              0);
    output = "\n" + output;  // every variable then starts after a line feed
    // The search spans two lines here because the value itself holds a line feed.
    EXPECT_NE(output.find("\nQUARLEN_OCI_LIB=" + tricky + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\nNLS_LANG=AMERICAN_AMERICA.AL32UTF8\n"), std::string::npos)
        << output;
    // Variables that had no value when the script was written must not appear at all.
    for (const char* unset : {"ORACLE_HOME=", "TNS_ADMIN=", "LD_LIBRARY_PATH="})
        EXPECT_EQ(output.find(unset), std::string::npos) << output;
}

TEST_F(BatchFileTest, WithoutAProgramFileTheScriptStartsTheRunningProgram) {
    TBatchOptions plain;
    EXPECT_EQ(plain.GetProgramPath(), ProgramPath().string());
}

// Paths holding characters that sh would expand or that would end the
// quoting reach the program unchanged when sh runs the script.
TEST_F(BatchFileTest, ShellRunsTheScriptWithTheExactPaths) {
    // The folder name holds $HOME, backquotes, double and single quotes, a backslash and spaces.
    fs::path odd = scratch_ / "we$HOME ird `id` \"q\" back\\slash 'it'";
    fs::create_directories(odd);
    fs::path program = odd / "print args";
    fs::path out = scratch_ / "args.txt";
    // The program writes each argument on its own line into out.
    test::WriteFileBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                                      ShellDoubleQuoted(out.string()) + "\n");
    // owner_all includes owner execute, which the script needs to start the program.
    fs::permissions(program, fs::perms::owner_all);
    options_.ProgramFile = program.string();
    options_.SessionFile = (odd / "s$1.uld").string();
    options_.LogFile = (odd / "l`x`.log").string();
    options_.BatchFile = (odd / "run.sh").string();
    options_.Save();
    // Each argument arrives as one unchanged word, which proves that $1 and `x` in the names were
    // not expanded.
    const std::string printed =
        "session=" + options_.SessionFile + "\nlogfile=" + options_.LogFile + "\n";
    ASSERT_EQ(test::RunCommand("sh " + ShellDoubleQuoted(options_.BatchFile)), 0);
    EXPECT_EQ(ReadFileBytes(out), printed);
    // Started directly: its own "#!/bin/sh" line names the interpreter.
    fs::remove(out);
    // Started by its path without sh, the script relies on its 0755 mode and its "#!/bin/sh" line.
    ASSERT_EQ(test::RunCommand(ShellDoubleQuoted(options_.BatchFile)), 0);
    EXPECT_EQ(ReadFileBytes(out), printed);
}

TEST_F(BatchFileTest, SaveStoresBothLogonsAndKeepsTheOtherSections) {
    // The Convert section written before Save must survive it.
    TIniFile(options_.SessionFile).WriteString("Convert", "ConvertType", "TableToMongoCollection");
    options_.ProgramFile = "/usr/bin/quarlen";
    options_.Save();
    TIniFile ini(options_.SessionFile);
    EXPECT_EQ(ini.ReadString("Convert", "ConvertType", ""), "TableToMongoCollection");
    // The existing section stays first, and the two logon sections follow it.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Convert", "SourceDB", "TargetDB"}));
    // The stored password is enciphered and the file private.
    EXPECT_EQ(ReadFileBytes(options_.SessionFile).find("tiger"), std::string::npos);
    // No group or other bits may be set on the session file.
    EXPECT_EQ(Mode(options_.SessionFile) & 077, 0u);

    TOracleDBLogonOption oracle;
    // Loading back gives the clear password again.
    oracle.LoadFromIni(options_.SessionFile, "SourceDB");
    EXPECT_EQ(oracle.Username, "SCOTT");
    EXPECT_EQ(oracle.Password, "tiger");
    TMongoLogonOption mongo;
    mongo.LoadFromIni(options_.SessionFile, "TargetDB");
    EXPECT_EQ(mongo.Host, "127.0.0.1");
    EXPECT_EQ(mongo.Database, "dest");
    EXPECT_EQ(mongo.Username, "loader");
    EXPECT_EQ(mongo.Password, "pa\"ss");
}

TEST_F(BatchFileTest, FailedWriteIsRaisedWithTheFileName) {
    // The folder does not exist, so writing the script fails and the exception must carry its
    // path.
    options_.BatchFile = (scratch_ / "no such folder" / "x.sh").string();
    try {
        options_.Save();
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(options_.BatchFile), std::string::npos) << e.what();
    }
}

TEST(MaskPasswordTest, OnlyTheFirstNonEmptyPasswordValueIsMasked) {
    struct Case {
        std::string text, masked;
    };
    // The value is replaced by six asterisks whatever its length. The cases cover an escaped quote
    // inside the value, only the first of two passwords being masked, an empty value kept as is,
    // and text with no password. In the last case an unclosed value is masked to the end and given
    // a closing quote.
    const std::vector<Case> cases = {
        {R"( mongo_username="u" mongo_password="secret" mongo_host="h")",
         R"( mongo_username="u" mongo_password="******" mongo_host="h")"},
        {R"( a_password="x\"y" b="1")", R"( a_password="******" b="1")"},
        {R"( a_password="one" b_password="two")", R"( a_password="******" b_password="two")"},
        {R"( a_password="" b="1")", R"( a_password="" b="1")"},
        {R"( user="u" host="h")", R"( user="u" host="h")"},
        {R"( a_password="unclosed)", R"( a_password="******")"},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskPassword(c.text), c.masked) << c.text;
}

TEST_F(BatchFileTest, ShownTextsAreMaskedAndTypeNamed) {
    EXPECT_EQ(options_.GetSourceTypeName(), "Oracle");
    EXPECT_EQ(options_.GetTargetTypeName(), "Mongo");
    EXPECT_NE(options_.GetSourceParamsText().find("oracle_password=\"******\""), std::string::npos);
    EXPECT_EQ(options_.GetSourceParamsText().find("tiger"), std::string::npos);
    EXPECT_NE(options_.GetTargetParamsText().find("mongo_host=\"127.0.0.1\""), std::string::npos);
    // Without logons, the type name and the params text are both empty.
    TLogonBatchOptions none;
    EXPECT_EQ(none.GetSourceTypeName(), "");
    EXPECT_EQ(none.GetTargetParamsText(), "");
}

TEST_F(BatchFileTest, CreatorHandsOutItsLogonsAndDefaultNames) {
    TLogonBatchFileCreator creator(&oracle_, &mongo_);
    auto options = creator.NewBatchOptionsForSession("/data/s/emp.uld");
    auto* logon = dynamic_cast<TLogonBatchOptions*>(options.get());
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(logon->SourceLogon, &oracle_);
    EXPECT_EQ(logon->TargetLogon, &mongo_);
    // The log and script names take the session file's stem in its folder.
    EXPECT_EQ(options->LogFile, "/data/s/emp.log");
    EXPECT_EQ(options->BatchFile, "/data/s/emp.sh");
    EXPECT_EQ(creator.NewBatchOptions()->SessionFile, "");
    // The dot in the folder name is not taken as an extension, so ".sh" is added to the whole
    // name.
    EXPECT_EQ(DefaultBatchFileName("/d/x.y/noext"), "/d/x.y/noext.sh");
}

}  // namespace
}  // namespace quarlen
