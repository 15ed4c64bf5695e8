#include "app/cmd_line_processor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/log.h"
#include "dest/mongo_object_factory.h"
#include "oracle/db_logon.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "platform/ini_file.h"
#include "platform/run_lock.h"
#include "session/convert_session.h"
#include "support/fake_oracle.h"
#include "support/log_catcher.h"
#include "support/memory_session.h"
#include "support/mongo_peers.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::MemoryDest;
using test::ScratchDir;
using test::TMemoryCatalogue;
using test::TMemoryDataReader;

// Sessions over the in-memory catalogue: the kind comes from the file's
// extension and the table from its "Test" section, so the runner's own
// steps (file checks, loading, executor, results) run unchanged.
class FileMemorySessionFactory : public test::TMemorySessionObjectFactory {
public:
    std::unique_ptr<TConvertSession> CreateSessionFromFile(const std::string& file) override {
        TIniFile ini(file);
        if (!ini.SectionExists("Test")) throw std::runtime_error("no test section in " + file);
        std::string kind = GetKindByExtension(std::filesystem::path(file).extension().string());
        std::string table = ini.ReadString("Test", "Table", "");
        auto session = test::NewMemorySession(*this, kind, kind.find("TableSet") == 0 ? "" : table);
        MemoryDest(*session).FieldNames = {"ID", "NAME"};
        return session;
    }
};

class CmdLineProcessorTest : public ::testing::Test {
protected:
    test::ScopedRunState runState_;

    TMemoryDataReader& AddTable(const std::string& name, int rows) {
        return TMemoryCatalogue::AddNumberedTable(name, rows, scratch_.Path());
    }
    std::string SessionFile(const std::string& name, const std::string& table = "T") {
        std::string file = (scratch_ / name).string();
        TIniFile ini(file);
        // The runner refuses a file whose [Convert] section names no source and destination type.
        ini.WriteString("Convert", "SourceType", "Table");
        ini.WriteString("Convert", "DestType", "MongoCollection");
        ini.WriteString("Test", "Table", table);
        return file;
    }
    // Runs the processor without database factories (the logon then has nothing to do).
    int Run(const TParamList& arguments) {
        TRARiRezezCmdLineProcessor processor(arguments, &factory_);
        processor.Execute();
        return processor.ExitCode();
    }
    std::vector<std::string> Log() { return test::RunLogEntries(logFile_); }

    ScratchDir scratch_;
    std::string logFile_ = (scratch_ / "run.log").string();
    FileMemorySessionFactory factory_;
};

TEST_F(CmdLineProcessorTest, CleanRunLogsThePathThenTheExecutorAndExitsZero) {
    AddTable("T", 3);
    std::string session = SessionFile("emp.uld");
    EXPECT_EQ(Run({"SESSION= " + session + " ", "LogFile=" + logFile_}), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "[info]\t" + session,
                         "Start Convert",
                         "From Memory: rows",
                         "To Memory: records",
                         "3 records    Elapsed: 00:00:00.000",
                         "Reckoning T: read 3, acknowledged 3, rejected 0, unknown 0",
                         "Total Convert Records: 3",
                         "End Convert",
                     }));
}

// Each item outcome, and each way the run cannot start, with its exit code
// and the lines the run log must hold.
TEST_F(CmdLineProcessorTest, ExitCodeFollowsWhatWasDone) {
    struct Case {
        const char* name;
        std::string session;  // empty: no session parameter
        int exitCode;
        std::vector<std::string> mustLog;
    };
    AddTable("T", 4);
    AddTable("BAD", 3).FailValue = [](std::int64_t record, int) { return record == 2; };
    AddTable("NOOPEN", 3).FailOpen = true;
    std::string missing = (scratch_ / "gone.uld").string();
    std::string text = (scratch_ / "notes.txt").string();
    test::WriteFileBytes(text, "[Test]\nTable=T\n");
    std::string noSession = (scratch_ / "other.ulq").string();
    test::WriteFileBytes(noSession, "[Other]\n");
    std::string broken = (scratch_ / "broken.ulq").string();
    test::WriteFileBytes(broken, "[Convert]\nSourceType=Query\nDestType=MongoCollection\n");
    const std::vector<Case> cases = {
        {"row error makes the item partly",
         SessionFile("a.uld", "BAD"),
         1,
         {"2 records    Elapsed: 00:00:00.000.  1 rows can not convert.",
          "Reckoning BAD: read 3, acknowledged 2, rejected 0, unknown 0: 1 row unaccounted for"}},
        {"item that cannot open fails",
         SessionFile("b.uld", "NOOPEN"),
         1,
         {"Convert Failed", "cannot open the rows"}},
        {"missing session file",
         missing,
         2,
         {"[error]\tsession file: " + missing + " not exists."}},
        {"not a session extension",
         text,
         2,
         {"[info]\t" + text, "[error]\tinvalid session file: " + text}},
        {"session extension, but no session inside",
         noSession,
         2,
         {"[info]\t" + noSession, "[error]\tinvalid session file: " + noSession}},
        {"session that cannot be loaded", broken, 2, {"[error]\tno test section in " + broken}},
        {"only a log file: logon and nothing else", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(logFile_);
        TParamList arguments = {"logfile=" + logFile_};
        if (!c.session.empty()) arguments.push_back("session=" + c.session);
        EXPECT_EQ(Run(arguments), c.exitCode);
        std::vector<std::string> log;
        if (std::filesystem::exists(logFile_)) log = Log();
        for (const std::string& line : c.mustLog)
            EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    }
}

// A run of a session that another process is running ends before it logs
// on, with the holder's id; once the holder is gone the session runs. A
// lock taken through another name of the same file counts the same.
TEST_F(CmdLineProcessorTest, ASessionThatIsRunningElsewhereIsNotRunAgain) {
    AddTable("T", 2);
    std::string session = SessionFile("emp.uld");
    std::filesystem::create_directory_symlink(scratch_.Path(), scratch_ / "other name");
    pid_t holder = 0;
    auto lock = TRunLock::TryTake({(scratch_ / "other name" / "emp.uld").string(), ""}, &holder);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->File(), scratch_ / ".emp.uld.lock");
    EXPECT_EQ(Run({"session=" + session, "logfile=" + logFile_}), 2);
    EXPECT_EQ(Log(), (std::vector<std::string>{"[info]\t" + session,
                                               "[error]\tsession " + session +
                                                   " is already running (pid " +
                                                   std::to_string(::getpid()) + ")"}));
    lock.reset();
    EXPECT_EQ(Run({"session=" + session, "logfile=" + logFile_}), 0);
    const std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Total Convert Records: 2"), log.end());
}

// The lock covers one partition: another part of the same session runs
// beside it, a second run of the same part does not.
TEST_F(CmdLineProcessorTest, EachPartitionOfASessionHasItsOwnLock) {
    AddTable("T", 2);
    std::string session = SessionFile("emp.uld");
    pid_t holder = 0;
    auto lock = TRunLock::TryTake({session, "partition-0-of-2"}, &holder);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->File(), scratch_ / ".emp.uld.partition-0-of-2.lock");
    EXPECT_EQ(Run({"session=" + session, "logfile=" + logFile_, "partition=0/2"}), 2);
    EXPECT_EQ(Log(), (std::vector<std::string>{"[info]\t" + session,
                                               "[error]\tsession " + session +
                                                   " partition 0/2 is already running (pid " +
                                                   std::to_string(::getpid()) + ")"}));
    // The other part gets past the lock (the test source cannot be sliced:
    // its item fails rather than be read whole by every part).
    std::filesystem::remove(logFile_);
    EXPECT_EQ(Run({"session=" + session, "logfile=" + logFile_, "partition=1/2"}), 1);
    std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Start Convert"), log.end());
    // A malformed part ends the run before the session is even looked at.
    std::filesystem::remove(logFile_);
    EXPECT_EQ(Run({"session=" + session, "logfile=" + logFile_, "partition=2/2"}), 2);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "[error]\tpartition= takes K/N with 0 <= K < N, or auto/N, not '2/2'"}));
}

TEST_F(CmdLineProcessorTest, ManyItemsWithOneFailedExitOne) {
    AddTable("A", 2);
    AddTable("B", 2).FailOpen = true;
    TMemoryCatalogue::SetTables() = {"A", "B"};
    EXPECT_EQ(Run({"session=" + SessionFile("set.uls"), "logfile=" + logFile_}), 1);
    std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Failed (partly) tables:");
    TMemoryCatalogue::Tables().at("B").FailOpen = false;
    EXPECT_EQ(Run({"session=" + SessionFile("set.uls"), "logfile=" + logFile_}), 0);
}

TEST_F(CmdLineProcessorTest, NoArgumentsIsNotACommandLineRun) {
    TRARiRezezCmdLineProcessor processor({}, &factory_);
    EXPECT_FALSE(processor.Execute());
    EXPECT_EQ(processor.ExitCode(), 2);
}

TEST_F(CmdLineProcessorTest, EmptyLogFileWritesNoFileAndStillRuns) {
    AddTable("T", 1);
    std::string session = SessionFile("emp.uld");
    EXPECT_EQ(Run({"session=" + session, "logfile="}), 0);
    EXPECT_FALSE(std::filesystem::exists(logFile_));
}

TEST_F(CmdLineProcessorTest, ValueIsEverythingAfterTheFirstEquals) {
    AddTable("T", 1);
    std::string session = SessionFile("a=b.uld");
    std::string log = (scratch_ / "x=y.log").string();
    EXPECT_EQ(Run({"Session=" + session, "LOGFILE=" + log}), 0);
    EXPECT_EQ(test::RunLogEntries(log).front(), "[info]\t" + session);
}

TEST_F(CmdLineProcessorTest, RunLogThatCannotBeWrittenMakesTheRunImpossible) {
    AddTable("T", 1);
    std::string log = (scratch_ / "no such folder" / "run.log").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"session=" + SessionFile("emp.uld"), "logfile=" + log}), 2);
    std::string printed = testing::internal::GetCapturedStderr();
    // Said once, on standard error, and nothing else is tried.
    EXPECT_EQ(printed, "quarlen: Cannot write file \"" + log + "\": No such file or directory\n");
}

TEST_F(CmdLineProcessorTest, AppenderIsDetachedWhenTheProcessorGoes) {
    Run({"logfile=" + logFile_});
    TLog::GetLogger("cmdline").Error("after the run");
    // The run opened its log (and found it writable) but logged nothing.
    EXPECT_EQ(test::ReadFileBytes(logFile_), "");
}

TEST_F(CmdLineProcessorTest, RunningSessionIsTheCurrentTypeOptionsOnlyWhileItRuns) {
    AddTable("T", 1);
    EXPECT_EQ(CurrentConvertTypeOptions(), nullptr);
    Run({"session=" + SessionFile("emp.uld")});
    EXPECT_EQ(CurrentConvertTypeOptions(), nullptr);
}

// The logon choice against the real peers: parameters win over the
// session file's sections for both databases at once.
class CmdLineLogonTest : public CmdLineProcessorTest {
protected:
    int RunWithFactories(const TParamList& arguments) {
        TRARiRezezCmdLineProcessor processor(arguments, &factory_);
        processor.SetDBObjectFactory(&db_);
        processor.SetMongoObjectFactory(&mongo_);
        processor.Execute();
        return processor.ExitCode();
    }
    std::string MongoSection(const std::string& file, int port) {
        TIniFile ini(file);
        ini.WriteString("TargetDB", "Host", "127.0.0.1");
        ini.WriteInteger("TargetDB", "Port", port);
        ini.WriteString("TargetDB", "Database", "dest");
        return file;
    }
    void OracleSection(const std::string& file) {
        TOracleDBLogonOption option;
        option.Username = "SCOTT";
        option.Password = "tiger";
        option.Database = "FAKEDB";
        option.SaveToIni(file, "SourceDB");
    }

    test::FakeOracle oracle_;
    TDBObjectFactory db_{"Oracle"};
    TMongoObjectFactory mongo_;
};

TEST_F(CmdLineLogonTest, SectionsOrParametersOrNeither) {
    QUARLEN_START_MONGO_PEER(peer, test::MongoPeer::JavaServer("1.47.0"));
    oracle_.RunSql("SCOTT", "CREATE TABLE DEPT (DEPTNO NUMBER(2))");
    AddTable("T", 1);
    std::string port = std::to_string(peer->Port());

    std::string noSections = SessionFile("plain.uld");
    EXPECT_EQ(RunWithFactories({"session=" + noSections, "logfile=" + logFile_}), 2);
    EXPECT_EQ(Log().back(), "[error]\tCan not logon Source DB, no cmd params, no ini values.");

    std::string sourceOnly = SessionFile("source.uld");
    OracleSection(sourceOnly);
    std::filesystem::remove(logFile_);
    EXPECT_EQ(RunWithFactories({"session=" + sourceOnly, "logfile=" + logFile_}), 2);
    EXPECT_TRUE(db_.GetLogon().IsConnected());
    EXPECT_EQ(Log().back(), "[error]\tCan not logon Target DB, no cmd params, no ini values.");

    std::string both = MongoSection(SessionFile("both.uld"), peer->Port());
    OracleSection(both);
    std::filesystem::remove(logFile_);
    EXPECT_EQ(RunWithFactories({"session=" + both, "logfile=" + logFile_}), 0);
    EXPECT_TRUE(mongo_.GetLogon().IsConnected());
    EXPECT_EQ(mongo_.GetLogon().GetLogonOption().Database, "dest");

    // One parameter whose name holds "database" moves both logons to the
    // command line, although the file has both sections.
    std::filesystem::remove(logFile_);
    EXPECT_EQ(
        RunWithFactories({"session=" + both, "logfile=" + logFile_, "oracle_username=SCOTT",
                          "oracle_password=tiger", "oracle_database=FAKEDB", "mongo_host=127.0.0.1",
                          "mongo_port=" + port, "MONGO_DATABASE=fromcmd"}),
        0)
        << Log().back();
    EXPECT_EQ(mongo_.GetLogon().GetLogonOption().Database, "fromcmd");
}

TEST_F(CmdLineLogonTest, LogonThatRaisesIsLoggedAndNothingRuns) {
    oracle_.SetAccounts({{"SCOTT", "tiger"}});
    AddTable("T", 1);
    std::string session = SessionFile("emp.uld");
    EXPECT_EQ(
        RunWithFactories({"session=" + session, "logfile=" + logFile_, "oracle_username=SCOTT",
                          "oracle_password=wrong", "oracle_database=FAKEDB", "mongo_host=127.0.0.1",
                          "mongo_port=1", "mongo_database=never"}),
        2);
    // The session file is looked at before the logon.
    std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "[info]\t" + session);
    EXPECT_EQ(log[1],
              "[error]\tCan not via cmd login database FAKEDB. ORA-01017: invalid "
              "username/password; logon denied (while logging on)");
}

}  // namespace
}  // namespace quarlen
