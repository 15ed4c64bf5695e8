// The built program as a user at a Linux shell meets it: what --help,
// --version and a misspelt parameter print, what a run shows on standard
// error with and without a run log, where passwords come from and that ps
// cannot see them, the progress line on a terminal, and the install tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

#include "support/fake_oracle.h"
#include "support/log_catcher.h"
#include "support/mongo_collection_peer.h"
#include "support/mongo_peers.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::MongoPeer;
using test::ShellQuoted;
using Lines = std::vector<std::string>;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string log;  // the run log's bytes; empty when none was written
};

// Counts non-overlapping occurrences by resuming the search just past each match; for example
// "aaaa" holds "aa" twice, not three times. The tests use it to require that a message was printed
// exactly once.
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Each test gets a fake Oracle holding SCOTT.DEPT with one row, the account SCOTT/tiger, its own
// scratch folder with a session file, and a loopback port chosen before SetUp runs.
class CommandLineToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DEPT gets exactly one row, so a run that reaches the copy has data to move.
        oracle_.RunSql("SCOTT",
                       "CREATE TABLE DEPT (DEPTNO NUMBER(2), DNAME VARCHAR2(14));"
                       "INSERT INTO DEPT VALUES (10, 'ACCOUNTING');");
        oracle_.SetAccounts({{"SCOTT", "tiger"}});
        session_ = (dir_ / "dept.uld").string();
        // A TableToMongoCollection session that replaces the collection dept from SCOTT.DEPT;
        // tests that need more rows swap session_ for another file.
        test::WriteFileBytes(session_,
                             "[Convert]\nConvertType=TableToMongoCollection\n"
                             "SourceType=Table\nDestType=MongoCollection\n"
                             "SourceSchema=SCOTT\nSourceTable=DEPT\nCollection=dept\n"
                             "LoadType=Replace\nDestFields=DEPTNO|DNAME\n");
    }

    // Runs the program with the arguments (each shell-quoted) after the
    // environment assignments `env`; standard output and error apart.
    Outcome Run(const Lines& arguments, const std::string& env = "") const {
        // The env text comes before the program so that shell assignments or an `env -u ...`
        // prefix apply to this one process; with no env the command just begins with a space.
        std::string command = env + " " + ShellQuoted(QUARLEN_PROGRAM);
        for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
        // Removing the log first means that a log found afterwards was written by this run and not
        // left over from an earlier one.
        fs::remove(LogFile());
        Outcome outcome;
        // RunCommand adds its own 2>&1, outside the group.
        outcome.exitCode =
            test::RunCommand("{ " + command + " >" + ShellQuoted((dir_ / "out").string()) + " 2>" +
                             ShellQuoted((dir_ / "err").string()) + "; }");
        // The program's two streams go to separate files inside the braced group, so tests can
        // tell standard output from standard error; each run truncates both files.
        outcome.out = test::ReadFileBytes(dir_ / "out");
        outcome.err = test::ReadFileBytes(dir_ / "err");
        // The log stays empty when the program never created the file, which is how tests show
        // that nothing was logged.
        if (fs::exists(LogFile())) outcome.log = test::ReadFileBytes(LogFile());
        return outcome;
    }
    std::string LogFile() const { return (dir_ / "run.log").string(); }
    // The Oracle logon on the command line, and a MongoDB port nothing listens on.
    Lines Logon(const std::string& oraclePassword = "oracle_password=tiger") const {
        // The Oracle side is complete and correct, so a failure comes from MongoDB, whose port has
        // no listener.
        Lines params = {"oracle_username=SCOTT", "oracle_database=FAKEDB", "mongo_host=127.0.0.1",
                        "mongo_port=" + std::to_string(refusedPort_), "mongo_database=sales"};
        // An empty argument leaves the password off the command line, letting tests supply it
        // through the environment or a file.
        if (!oraclePassword.empty()) params.push_back(oraclePassword);
        return params;
    }
    // What a refused MongoDB port makes the logon say: the Oracle logon worked.
    std::string RefusedMongo() const {
        return "Can not via cmd login database sales. MongoWire: failed to connect to "
               "\"127.0.0.1:" +
               std::to_string(refusedPort_) + "\": Connection refused";
    }

    test::FakeOracle oracle_;
    test::ScratchDir dir_;
    std::string session_;
    // Set when the fixture is constructed, so Logon and RefusedMongo agree on one port for the
    // whole test.
    int refusedPort_ = test::FreeLoopbackPort();
};

TEST_F(CommandLineToolTest, HelpAndVersionPrintToStandardOutputAndSucceed) {
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // rfind with position 0 only looks for a match at the start, so this checks that the output
    // begins with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: quarlen session=FILE", 0), 0u) << help.out;
    for (const char* part : {"session=FILE",
                             "logfile=FILE",
                             "oracle_username=",
                             "oracle_password_file=",
                             "oracle_password=",
                             "oracle_database=",
                             "oracle_mode=",
                             "oracle_unicode=",
                             "mongo_host=",
                             "mongo_port=",
                             "mongo_database=",
                             "mongo_username=",
                             "mongo_password_file=",
                             "mongo_password=",
                             "QUARLEN_ORACLE_PASSWORD",
                             "QUARLEN_MONGO_PASSWORD",
                             ".uld  TableToMongoCollection",
                             ".uls  TableSetToMongoCollection",
                             "Exit codes:",
                             "Example:",
                             "Files:",
                             "_bad.csv"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    // The safe ways come first in the example: no password on its command line.
    std::string example = help.out.substr(help.out.find("Example:"));
    // The example section is the text from "Example:" up to "Files:"; no "password=" may appear
    // there.
    EXPECT_EQ(example.substr(0, example.find("Files:")).find("password="), std::string::npos);
    // The short option must print exactly the same bytes as --help.
    EXPECT_EQ(Run({"-h"}).out, help.out);

    Outcome version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // regex_match must cover the whole output, trailing newline included: "quarlen 2.0.3\n"
    // matches, while "quarlen 2\n" and a version without the newline do not.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("quarlen [0-9]+\\.[0-9]+(\\.[0-9]+)*\n")))
        << version.out;
    EXPECT_EQ(version.err, "");
}

TEST_F(CommandLineToolTest, UnknownParameterIsRefusedWithTheNearestName) {
    struct Case {
        Lines arguments;
        std::string message;
    };
    // The first three names are close enough to a known one to get a suggestion; "colour" is not
    // close to any, so it gets none. The second case shows a valid session does not stop the
    // check.
    const std::vector<Case> cases = {
        {{"sesion=emp.uld"},
         "unknown parameter 'sesion' (did you mean 'session'?); see quarlen --help"},
        {{"session=" + session_, "mongo_prot=27017"},
         "unknown parameter 'mongo_prot' (did you mean 'mongo_port'?); see quarlen --help"},
        {{"--verison"},
         "unknown option '--verison' (did you mean '--version'?); see quarlen --help"},
        {{"colour=blue"}, "unknown parameter 'colour'; see quarlen --help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        Outcome run = Run(c.arguments);
        // Exit code 2 with nothing on standard output, for both parameters and options.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(CountOf(run.err, c.message), 1u) << run.err;
    }
    // Beside a run log: the log has it, standard error has it once, briefly.
    Outcome logged = Run({"logfile=" + LogFile(), "sesion=emp.uld"});
    // With a run log, standard error carries only the short "quarlen: " line, while the log entry
    // is tagged [error].
    EXPECT_EQ(logged.err, "quarlen: " + cases[0].message + "\n");
    EXPECT_EQ(test::RunLogEntries(LogFile()), (Lines{"[error]\t" + cases[0].message}));
}

// The session file is looked at before any logon: the MongoDB port that
// would refuse is never tried.
TEST_F(CommandLineToolTest, SessionFileProblemsAreShownOnceWithAndWithoutARunLog) {
    std::string missing = (dir_ / "gone.uld").string();
    std::string garbage = (dir_ / "garbage.uld").string();
    // Control bytes followed by text that has no section or keys.
    test::WriteFileBytes(garbage, "\x01\x02 this is no session\n");
    std::string empty = (dir_ / "empty.ula").string();
    // An empty file with another extension must be refused the same way.
    test::WriteFileBytes(empty, "");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {missing, "session file: " + missing + " not exists."},
        {garbage, "invalid session file: " + garbage},
        {empty, "invalid session file: " + empty},
    };
    for (const auto& [session, message] : cases) {
        SCOPED_TRACE(session);
        Lines arguments = Logon();
        arguments.push_back("session=" + session);
        Outcome quiet = Run(arguments);
        EXPECT_EQ(quiet.exitCode, 2);
        EXPECT_EQ(quiet.out, "");
        // Without a run log, standard error is the run log.
        EXPECT_EQ(CountOf(quiet.err, "] [error]\t" + message + "\n"), 1u) << quiet.err;
        // No MongoWire text means no logon was tried: the session check stopped the run first.
        EXPECT_EQ(quiet.err.find("MongoWire"), std::string::npos) << quiet.err;

        // The same arguments plus a run log, to compare both ways of reporting.
        arguments.push_back("logfile=" + LogFile());
        Outcome logged = Run(arguments);
        EXPECT_EQ(logged.exitCode, 2);
        EXPECT_EQ(logged.err, "quarlen: " + message + "\n");
        EXPECT_EQ(CountOf(logged.log, "[error]\t" + message + "\n"), 1u) << logged.log;
        // The log has no carriage returns.
        EXPECT_EQ(logged.log.find('\r'), std::string::npos);
    }
}

TEST_F(CommandLineToolTest, LogonFailuresNameTheServerAndTheDatabase) {
    struct Case {
        const char* name;
        Lines arguments;
        std::string message;
    };
    // The last two cases share their arguments: one run must report both the Oracle-side and the
    // MongoDB-side missing parameters, and each case checks one of the two.
    const std::vector<Case> cases = {
        {"refused MongoDB port", Logon(), RefusedMongo()},
        {"wrong Oracle password", Logon("oracle_password=wrong"),
         "Can not via cmd login database FAKEDB. ORA-01017: invalid username/password; logon "
         "denied"},
        {"incomplete logons",
         {"mongo_database=sales", "oracle_username=SCOTT"},
         "Can not logon Source DB: the parameter mongo_database takes both logons from the command "
         "line (the session file's logon sections are not read), and the command line lacks "
         "oracle_password, oracle_database."},
        {"incomplete logons, MongoDB side",
         {"mongo_database=sales", "oracle_username=SCOTT"},
         "Can not logon Target DB: the parameter mongo_database takes both logons from the command "
         "line (the session file's logon sections are not read), and the command line lacks "
         "mongo_host, mongo_port."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines arguments = c.arguments;
        arguments.push_back("session=" + session_);
        arguments.push_back("logfile=" + LogFile());
        Outcome run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2);
        // Each message appears once on standard error, behind the "quarlen: " prefix, and once in
        // the log as an [error] entry.
        EXPECT_EQ(CountOf(run.err, "quarlen: " + c.message), 1u) << run.err;
        EXPECT_EQ(CountOf(run.log, "[error]\t" + c.message), 1u) << run.log;
    }
}

TEST_F(CommandLineToolTest, PasswordsFromTheEnvironmentOrAPrivateFile) {
    fs::path file = dir_ / "oracle.pw";
    // Owner-only permissions, which the program accepts for a password file.
    test::WriteFileBytes(file, "tiger\n");
    ::chmod(file.c_str(), 0600);
    fs::path open = dir_ / "open.pw";
    test::WriteFileBytes(open, "tiger\n");
    ::chmod(open.c_str(), 0644);
    const std::string denied = "ORA-01017";
    struct Case {
        const char* name;
        std::string password;  // the argument, or "" for none
        std::string env;
        std::string message;  // what standard error must hold
    };
    // The MongoDB refusal proves the Oracle password was right, and ORA-01017 proves it was wrong.
    // The "file" and "command line" cases put a wrong value in the environment to show that the
    // other source takes priority over it.
    const std::vector<Case> cases = {
        // The Oracle logon worked when it is MongoDB that fails.
        {"environment", "", "QUARLEN_ORACLE_PASSWORD=tiger", RefusedMongo()},
        {"wrong in the environment", "", "QUARLEN_ORACLE_PASSWORD=lion", denied},
        {"file", "oracle_password_file=" + file.string(), "QUARLEN_ORACLE_PASSWORD=lion",
         RefusedMongo()},
        {"the command line first", "oracle_password=tiger", "QUARLEN_ORACLE_PASSWORD=lion",
         RefusedMongo()},
        {"file readable by others", "oracle_password_file=" + open.string(), "",
         "password file: " + open.string() +
             " can be read or written by others (mode 0644); allow its owner only: chmod 600 " +
             open.string()},
        {"missing file", "oracle_password_file=" + (dir_ / "none.pw").string(), "",
         "password file: " + (dir_ / "none.pw").string() + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines arguments = Logon(c.password);
        arguments.push_back("session=" + session_);
        arguments.push_back("logfile=" + LogFile());
        // `env -u` first clears any value inherited from the test runner, then c.env sets the
        // case's own value, if it has one.
        Outcome run = Run(arguments, "env -u QUARLEN_ORACLE_PASSWORD " + c.env);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(CountOf(run.err, c.message), 1u) << run.err;
    }
}

// Without HOME the program does not start: nothing goes to a shared folder.
TEST_F(CommandLineToolTest, WithoutHomeTheProgramRefusesToStart) {
    // Both an unset HOME (with XDG_CONFIG_HOME unset too) and an empty HOME must stop the program.
    for (const char* env : {"env -u HOME -u XDG_CONFIG_HOME", "HOME="}) {
        SCOPED_TRACE(env);
        Outcome run = Run({"session=" + session_, "logfile=" + LogFile()}, env);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err,
                  "quarlen: HOME is not set: the program keeps its settings and files in the "
                  "user's home folder and does not start without one (set HOME, in a crontab "
                  "for example)\n");
        // An empty log here means the log file was never created, even though logfile was given.
        EXPECT_EQ(run.log, "");
    }
}

// A run log that cannot be written: said once, on standard error, before anything runs.
TEST_F(CommandLineToolTest, AnUnwritableRunLogIsReportedOnce) {
    // The log's parent folders do not exist, so opening it fails.
    Outcome run = Run({"session=" + session_, "logfile=" + (dir_ / "no/such/folder.log").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "quarlen: Cannot write file \"" + (dir_ / "no/such/folder.log").string() +
                           "\": No such file or directory\n");
}

// --- Runs that need a MongoDB peer -------------------------------------------------------------

class ToolRunTest : public CommandLineToolTest {
protected:
    // The recursive query numbers rows from 1 to count; count 3 gives (1,'row1'), (2,'row2') and
    // (3,'row3'). It also points session_ at big.uld, so it must be called before Command.
    void AddRows(int count) {
        oracle_.RunSql("SCOTT",
                       "CREATE TABLE BIG (ID NUMBER, NAME VARCHAR2(20));"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                       " WHERE i < " +
                           std::to_string(count) +
                           ") INSERT INTO BIG SELECT i, 'row' || i FROM n;");
        session_ = (dir_ / "big.uld").string();
        test::WriteFileBytes(session_,
                             "[Convert]\nConvertType=TableToMongoCollection\n"
                             "SourceType=Table\nDestType=MongoCollection\n"
                             "SourceSchema=SCOTT\nSourceTable=BIG\nCollection=big\n"
                             "LoadType=Replace\nDestFields=ID|NAME\n");
    }
    // The Oracle password sits on this command line in plain text, which is what the
    // argument-wiping test checks for.
    std::string Command(int port) const {
        return ShellQuoted(QUARLEN_PROGRAM) + " " + ShellQuoted("session=" + session_) + " " +
               ShellQuoted("logfile=" + LogFile()) +
               " oracle_username=SCOTT oracle_password=tiger oracle_database=FAKEDB"
               " mongo_host=127.0.0.1 mongo_database=sales mongo_port=" +
               std::to_string(port);
    }
};

TEST_F(ToolRunTest, ProgressLineOnATerminalOnlyAndNeverInTheLog) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
    AddRows(20000);
    fs::path capture = dir_ / "terminal";
    // `exec` makes the program replace sh, so it is the process the helper script runs; the bytes
    // it captures are read back from `capture`.
    std::string command = std::string(QUARLEN_SYSTEM_PYTHON) + " " + QUARLEN_SOURCE_DIR +
                          "/tests/e2e/run_on_terminal.py " + ShellQuoted(capture.string()) +
                          " sh -c " + ShellQuoted("exec " + Command(peer->Port()));
    ASSERT_EQ(test::RunCommand(command), 0);
    std::string terminal = test::ReadFileBytes(capture);
    std::smatch line;
    // A progress update is a carriage return plus erase-to-end-of-line, then for example "12000
    // rows  4000 rows/s  60%  00:00:02 left".
    EXPECT_TRUE(std::regex_search(terminal, line,
                                  std::regex("\r\x1b\\[K[0-9]+ rows  [0-9]+ rows/s  [0-9]+%  "
                                             "[0-9]{2}:[0-9]{2}:[0-9]{2} left")))
        << terminal;
    // Cleared at the end of the item: the terminal ends with the erase sequence.
    ASSERT_GE(terminal.size(), 4u);
    // The last four bytes are a carriage return, ESC, '[' and 'K'.
    EXPECT_EQ(terminal.substr(terminal.size() - 4), "\r\x1b[K");
    std::string log = test::ReadFileBytes(LogFile());
    EXPECT_EQ(log.find("rows/s"), std::string::npos);
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(log.find('\r'), std::string::npos);

    // Standard error into a file: no progress line.
    fs::path err = dir_ / "err";
    // With standard error going to a file and a run log given, nothing at all reaches standard
    // error.
    ASSERT_EQ(
        test::RunCommand("{ " + Command(peer->Port()) + " 2>" + ShellQuoted(err.string()) + "; }"),
        0);
    EXPECT_EQ(test::ReadFileBytes(err), "");
}

// ps reads /proc/PID/cmdline: while the run is held at a row, the password
// is no longer there, the other arguments are.
TEST_F(ToolRunTest, PasswordIsWipedFromTheArgumentMemory) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
    // 200000 rows keep the run busy long enough to observe it mid-copy.
    AddRows(200000);
    fs::path pidFile = dir_ / "pid";
    // The program runs in the background so that $! is its PID, which is saved for the test;
    // `wait` makes the command's status the program's own exit status.
    std::string command = Command(peer->Port()) + " >/dev/null 2>&1 & echo $! > " +
                          ShellQuoted(pidFile.string()) + "; wait $!";
    int exitCode = -1;
    // exitCode is shared with the thread and is read only after join.
    std::thread run([&] { exitCode = test::RunCommand(command); });
    std::string log;
    // Polls for up to 400 × 50 ms = 20 s, until the log shows that the copy has started.
    for (int i = 0; i < 400 && log.find("Start Convert") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (fs::exists(LogFile())) log = test::ReadFileBytes(LogFile());
    }
    // stoi ignores the newline that echo wrote after the PID.
    const int pid = std::stoi(test::ReadFileBytes(pidFile));
    ::kill(pid, SIGSTOP);
    std::string cmdline = test::ReadFileBytes("/proc/" + std::to_string(pid) + "/cmdline");
    ::kill(pid, SIGCONT);
    ::kill(pid, SIGTERM);
    run.join();
    EXPECT_NE(log.find("Start Convert"), std::string::npos) << log;
    EXPECT_NE(cmdline.find("oracle_username=SCOTT"), std::string::npos) << cmdline;
    // The length 17 keeps the NUL inside the pattern: the parameter's name must still end its
    // argument, with the value removed.
    EXPECT_NE(cmdline.find(std::string("oracle_password=\0", 17)), std::string::npos);
    EXPECT_EQ(cmdline.find("tiger"), std::string::npos);
    // Terminated mid-run, the program must exit with 1, not 2.
    EXPECT_EQ(exitCode, 1);
}

TEST(InstallTest, InstallsTheProgramItsManPageAndTheDocs) {
    test::ScratchDir prefix;
    std::string output;
    // The build tree is installed into a scratch prefix, and cmake's output is captured to explain
    // any failure.
    ASSERT_EQ(test::RunCommand("cmake --install " + ShellQuoted(QUARLEN_BINARY_DIR) + " --prefix " +
                                   ShellQuoted(prefix.Path().string()) + " 2>&1",
                               &output),
              0)
        << output;
    fs::path program = prefix / "bin/quarlen";
    ASSERT_TRUE(fs::exists(program)) << output;
    // The owner execute bit must be set.
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    std::string version;
    EXPECT_EQ(test::RunCommand(ShellQuoted(program.string()) + " --version", &version), 0);
    EXPECT_EQ(version.rfind("quarlen ", 0), 0u);

    std::string page = test::ReadFileBytes(prefix / "share/man/man1/quarlen.1");
    // The man page must start with a .TH header for section 1.
    EXPECT_EQ(page.rfind(".TH QUARLEN 1 ", 0), 0u) << page.substr(0, 80);
    for (const char* part :
         {".SH SYNOPSIS", ".SH \"PARAMETERS\"", ".SH \"EXIT CODES\"", ".SH \"FILES\""})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    // Written from --help: every entry of its parameter list is in the page.
    std::string help;
    ASSERT_EQ(test::RunCommand(ShellQuoted(program.string()) + " --help", &help), 0);
    for (const std::string name :
         {"oracle_password_file=FILE", "mongo_port=PORT", "logfile=FILE"}) {
        std::smatch entry;
        // The match takes the whole help line: two spaces, the entry, its padding and its
        // description. That exact line must appear in the page.
        ASSERT_TRUE(std::regex_search(help, entry, std::regex("  " + name + " +[^\n]+")));
        EXPECT_NE(page.find(entry.str()), std::string::npos) << entry.str();
    }
    // The docs go under share/doc/quarlen.
    EXPECT_TRUE(fs::exists(prefix / "share/doc/quarlen/README.md"));
    EXPECT_TRUE(fs::exists(prefix / "share/doc/quarlen/command_line.md"));
}

}  // namespace
}  // namespace quarlen
