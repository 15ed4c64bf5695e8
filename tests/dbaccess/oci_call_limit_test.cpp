// An Oracle call that never returns (the test OCI library's hanging fetch)
// ends: at the call timeout the connection sets, or at a stop request,
// whose watcher breaks the call. A client before 18c, which refuses the
// call timeout, still logs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "dbaccess/db_connection.h"
#include "dbaccess/db_error.h"
#include "dbaccess/db_query.h"
#include "platform/stop_request.h"
#include "support/error_text.h"
#include "support/fake_oracle.h"

namespace quarlen {
namespace {

using std::chrono::steady_clock;

class OciCallLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        oracle_.RunSql("SCOTT",
                       "CREATE TABLE SLOW (ID NUMBER(10));"
                       "INSERT INTO SLOW VALUES (1);");
    }
    bool Traced(const std::string& line) const {
        std::vector<std::string> lines = oracle_.TraceLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Opens a query on SLOW, whose fetch hangs; the message it fails with.
    std::string HungQueryMessage() {
        test::ScopedEnvironment hang("QUARLEN_FAKE_ORACLE_HANG", "SLOW");
        TDBQuery query(connection_);
        query.SetSQL("select ID from SLOW");
        return test::MessageOf<EDatabaseError>([&] { query.Open(); });
    }

    test::FakeOracle oracle_;
    TDBConnection connection_;
};

TEST_F(OciCallLimitTest, TheCallTimeoutEndsACallThatNeverReturns) {
    connection_.SpecificOptions.SetValue("CallTimeout", "300");
    oracle_.Logon(connection_);
    EXPECT_TRUE(Traced("call timeout 300"));
    auto start = steady_clock::now();
    std::string message = HungQueryMessage();
    EXPECT_NE(message.find("ORA-03156: OCI call timed out"), std::string::npos) << message;
    EXPECT_LT(std::chrono::duration<double>(steady_clock::now() - start).count(), 3.0);
}

TEST_F(OciCallLimitTest, NoCallTimeoutUnlessSet) {
    oracle_.Logon(connection_);
    for (const std::string& line : oracle_.TraceLines())
        EXPECT_NE(line.rfind("call timeout", 0), 0u) << line;
}

TEST_F(OciCallLimitTest, AClientBefore18cRunsWithoutTheCallTimeout) {
    test::ScopedEnvironment oldClient("QUARLEN_FAKE_ORACLE_OLD_CLIENT", "1");
    connection_.SpecificOptions.SetValue("CallTimeout", "300");
    oracle_.Logon(connection_);
    EXPECT_TRUE(connection_.Connected());
    EXPECT_FALSE(Traced("call timeout 300"));
}

TEST_F(OciCallLimitTest, AStopRequestBreaksACallThatNeverReturns) {
    oracle_.Logon(connection_);
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RequestStop();
    });
    auto start = steady_clock::now();
    std::string message = HungQueryMessage();
    double seconds = std::chrono::duration<double>(steady_clock::now() - start).count();
    stopper.join();
    ClearStopRequest();
    EXPECT_NE(message.find("ORA-01013: user requested cancel of current operation"),
              std::string::npos)
        << message;
    EXPECT_TRUE(Traced("break"));
    EXPECT_LT(seconds, 3.0);
}

}  // namespace
}  // namespace quarlen
