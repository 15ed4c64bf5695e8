// An unattended run never hangs: the built program against a MongoDB server
// that takes the connection and then stops answering (directly and behind a
// TLS terminator) ends with the timeout message, and SIGTERM during any
// stall (a reply, the connect, an Oracle call that never returns) ends it
// within seconds with exit code 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/fake_oracle.h"
#include "support/log_catcher.h"
#include "support/mongo_collection_peer.h"
#include "support/mongo_peers.h"
#include "support/test_env.h"
#include "support/tls_front.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;
using test::MongoPeer;
using test::ShellQuoted;
using Lines = std::vector<std::string>;

// Generous: the point is "does not hang", on a loaded machine.
constexpr double kPromptSeconds = 5.0;

bool HoldsEntryWith(const Lines& entries, const std::string& text) {
    for (const std::string& entry : entries)
        if (entry.find(text) != std::string::npos) return true;
    return false;
}

// The MongoDB side of a run: the Python test server, behind socat's TLS when asked.
struct MongoSide : test::PythonServerMaybeTls {
    MongoSide(bool tls, std::vector<std::string> options)
        : PythonServerMaybeTls(tls, WithWireVersion(std::move(options))) {}
    static std::vector<std::string> WithWireVersion(std::vector<std::string> options) {
        options.insert(options.begin(), {"--max-wire-version", "8"});
        return options;
    }
    // The logon parameters with a reply wait of socketTimeoutSeconds.
    std::string Params(int socketTimeoutSeconds) const {
        if (!Front())
            return "mongo_host=localhost mongo_database=sales mongo_port=" +
                   std::to_string(Port()) +
                   " mongo_socket_timeout=" + std::to_string(socketTimeoutSeconds);
        return ShellQuoted("mongo_uri=mongodb://localhost:" + std::to_string(Port()) +
                           "/sales?tls=true&tlsCAFile=" + Front()->CAFile() +
                           "&socketTimeoutMS=" + std::to_string(socketTimeoutSeconds * 1000));
    }
    std::string Name() const { return "localhost:" + std::to_string(Port()); }
    // Waits until the server has received `count` requests whose keys start with `keys`.
    bool Received(const std::string& keys, std::size_t count) const {
        for (int i = 0; i < 400; ++i) {
            std::size_t seen = 0;
            for (const auto& record : Peer().Records())
                if (record.keys.rfind(keys, 0) == 0) ++seen;
            if (seen >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
};

// 20 000 rows of SCOTT.BIG into "big", in batches of 500.
class UnattendedWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        oracle_.RunSql("SCOTT",
                       "CREATE TABLE BIG (ID NUMBER, NAME VARCHAR2(20));"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                       " WHERE i < 20000) INSERT INTO BIG SELECT i, 'row' || i FROM n;");
        test::WriteFileBytes(Session(),
                             "[Convert]\nConvertType=TableToMongoCollection\n"
                             "SourceType=Table\nDestType=MongoCollection\n"
                             "SourceSchema=SCOTT\nSourceTable=BIG\nCollection=big\n"
                             "LoadType=Append\nDestFields=ID|NAME\n");
    }
    // Starts the program in the background; Wait() gives its exit code.
    void Start(const std::string& params) {
        std::string command =
            "XDG_DOCUMENTS_DIR=" + ShellQuoted((dir_ / "docs").string()) + " " +
            ShellQuoted(QUARLEN_PROGRAM) + " " + ShellQuoted("session=" + Session()) + " " +
            ShellQuoted("logfile=" + Log()) +
            " oracle_username=SCOTT oracle_password=tiger oracle_database=FAKEDB"
            " mongo_batch_size=500 " +
            params + " >/dev/null 2>&1 & echo $! > " + ShellQuoted((dir_ / "pid").string()) +
            "; wait $!";
        run_ = std::thread([this, command] {
            exitCode_ = test::RunCommand(command);
            ended_ = steady_clock::now();
        });
    }
    int Wait() {
        run_.join();
        return exitCode_;
    }
    // SIGTERM to the program; the seconds until it ended.
    double TermAndWait(int& exitCode) {
        for (int i = 0; i < 100 && !fs::exists(dir_ / "pid"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto sent = steady_clock::now();
        ::kill(std::stoi(test::ReadFileBytes(dir_ / "pid")), SIGTERM);
        exitCode = Wait();
        return std::chrono::duration<double>(ended_ - sent).count();
    }
    std::string Session() const { return (dir_ / "big.uld").string(); }
    std::string Log() const { return (dir_ / "run.log").string(); }
    Lines Entries() const { return test::RunLogEntries(Log()); }
    // Forgets what an earlier run of the test left.
    void ForgetEarlierRun() {
        fs::remove_all(dir_ / "docs");
        fs::remove(Log());
        fs::remove(dir_ / "pid");
    }
    std::string BadRows() const {
        fs::path file = dir_ / "docs" / "Quarlen" / "scott.big_bad.csv";
        return fs::exists(file) ? test::ReadFileBytes(file) : std::string();
    }

    test::FakeOracle oracle_;
    test::ScratchDir dir_;
    std::thread run_;
    int exitCode_ = -1;
    steady_clock::time_point ended_;
};

struct TransportCase {
    const char* name;
    bool tls;
};

const TransportCase kTransports[] = {{"plain", false}, {"tls", true}};

// The server answers the first batch and then nothing: the second batch's
// reply wait ends at the socket timeout, the run stops there with the
// reason, and the rows of unknown fate are in the bad-rows file.
TEST_F(UnattendedWaitTest, AServerThatStopsAnsweringEndsTheRunAtTheSocketTimeout) {
    for (const auto& c : kTransports) {
        SCOPED_TRACE(c.name);
        MongoSide mongo(c.tls, {"--silent-after-inserts", "1"});
        if (!mongo.Skip().empty()) GTEST_SKIP() << mongo.Skip();
        ForgetEarlierRun();
        Start(mongo.Params(1));
        EXPECT_EQ(Wait(), 1);
        Lines entries = Entries();
        EXPECT_TRUE(HoldsEntryWith(entries, "The connection to MongoDB was lost while a batch was "
                                            "written (MongoWire: no reply from \"" +
                                                mongo.Name() + "\" within 1 s)"))
            << ::testing::PrintToString(entries);
        EXPECT_TRUE(HoldsEntryWith(entries, "End Convert")) << ::testing::PrintToString(entries);
        // The run stopped at the lost batch: far from every row was read.
        std::string bad = BadRows();
        EXPECT_NE(bad.find("\"501\",\"row501\""), std::string::npos);
        EXPECT_EQ(bad.find("\"5000\",\"row5000\""), std::string::npos);
    }
}

// SIGTERM while the program waits, without a time limit, for a reply that
// never comes: it ends within seconds, says "Stopped" and exits with 1.
TEST_F(UnattendedWaitTest, TermDuringAStalledReplyEndsTheRunPromptly) {
    for (const auto& c : kTransports) {
        SCOPED_TRACE(c.name);
        MongoSide mongo(c.tls, {"--silent-after-inserts", "1"});
        if (!mongo.Skip().empty()) GTEST_SKIP() << mongo.Skip();
        ForgetEarlierRun();
        Start(mongo.Params(0));
        ASSERT_TRUE(mongo.Received("insert,", 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int exitCode = -1;
        EXPECT_LT(TermAndWait(exitCode), kPromptSeconds);
        EXPECT_EQ(exitCode, 1);
        Lines entries = Entries();
        EXPECT_TRUE(HoldsEntryWith(entries, "Stopped")) << ::testing::PrintToString(entries);
        EXPECT_NE(BadRows().find("\"501\",\"row501\""), std::string::npos);
    }
}

// SIGTERM while the MongoDB logon waits for the handshake's reply.
TEST_F(UnattendedWaitTest, TermDuringAConnectThatIsNeverAnsweredEndsTheRunPromptly) {
    MongoSide mongo(false, {"--fault", "isMaster=silent"});
    if (!mongo.Skip().empty()) GTEST_SKIP() << mongo.Skip();
    Start(mongo.Params(0));
    ASSERT_TRUE(mongo.Received("isMaster", 1));
    int exitCode = -1;
    EXPECT_LT(TermAndWait(exitCode), kPromptSeconds);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(HoldsEntryWith(Entries(), "Stopped")) << ::testing::PrintToString(Entries());
}

// An Oracle call that never returns: SIGTERM breaks it.
TEST_F(UnattendedWaitTest, TermDuringAnOracleCallThatNeverReturnsEndsTheRunPromptly) {
    MongoSide mongo(false, {});
    if (!mongo.Skip().empty()) GTEST_SKIP() << mongo.Skip();
    test::ScopedEnvironment hang("QUARLEN_FAKE_ORACLE_HANG", "BIG");
    Start(mongo.Params(0));
    bool hanging = false;
    for (int i = 0; i < 400 && !hanging; ++i) {
        for (const std::string& line : oracle_.TraceLines()) hanging |= line == "hang fetch";
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(hanging);
    int exitCode = -1;
    EXPECT_LT(TermAndWait(exitCode), kPromptSeconds);
    EXPECT_EQ(exitCode, 1);
    Lines entries = Entries();
    EXPECT_TRUE(HoldsEntryWith(entries, "ORA-01013")) << ::testing::PrintToString(entries);
    EXPECT_TRUE(HoldsEntryWith(entries, "Stopped")) << ::testing::PrintToString(entries);
}

// oracle_call_timeout ends such a call by itself. Here the call is the
// first read of the table, made while the session is loaded, so the run
// could not start (exit code 2) and says why. (A client before 18c, which
// refuses the limit, is covered by the dbaccess tests.)
TEST_F(UnattendedWaitTest, OracleCallTimeoutEndsACallThatNeverReturns) {
    MongoSide mongo(false, {});
    if (!mongo.Skip().empty()) GTEST_SKIP() << mongo.Skip();
    test::ScopedEnvironment hang("QUARLEN_FAKE_ORACLE_HANG", "BIG");
    auto start = steady_clock::now();
    Start(mongo.Params(0) + " oracle_call_timeout=1");
    EXPECT_EQ(Wait(), 2);
    EXPECT_LT(std::chrono::duration<double>(steady_clock::now() - start).count(), 30.0);
    EXPECT_TRUE(HoldsEntryWith(Entries(), "ORA-03156: OCI call timed out"))
        << ::testing::PrintToString(Entries());
    Lines trace = oracle_.TraceLines();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "call timeout 1000"), trace.end());
}

}  // namespace
}  // namespace quarlen
