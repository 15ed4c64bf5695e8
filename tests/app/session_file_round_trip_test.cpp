// Every session file under tests/fixtures/sessions/ is loaded with the
// product's session object factory (the real Oracle source options over the
// test OCI library, the real MongoDB destinations over mongo-java-server
// 1.47.0) and its logon sections with the Oracle and MongoDB logon options,
// then saved to a new file the way the program writes one: the session,
// then "SourceDB", then "TargetDB". The new file must hold the same bytes.
//
// With QUARLEN_REWRITE_SESSION_FIXTURES=1 the saved bytes are also written
// over each fixture, so that `git diff --stat` shows any change a round
// trip makes (scripts/round_trip_session_fixtures.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/application.h"
#include "dest/mongo_logon_option.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "oracle/ssh_tunnel.h"
#include "platform/ini_file.h"
#include "session/convert_session.h"
#include "session/session_object_factory.h"
#include "support/mongo_collection_peer.h"
#include "support/oracle_source_fixture.h"
#include "support/scoped_config_home.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(QUARLEN_SOURCE_DIR) / "tests" / "fixtures" / "sessions";

std::vector<fs::path> SessionFixtures() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kFixtures))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool RewriteFixtures() {
    const char* value = std::getenv("QUARLEN_REWRITE_SESSION_FIXTURES");
    return value && std::string(value) == "1";
}

class SessionFileRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds()[1]);
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        app_ = std::make_unique<test::PeerApplication>(peer, test::FreshCollectionName("trip"));
        // The sessions with embeds read the tables of SHOP.
        test::CreateDeptEmpSchema(db_.oracle);
        test::CreateOrderSchema(db_.oracle);
        db_.oracle.Logon(app_->App().DBObjectFactory()->GetConnection());
        // The program's own registrations (also the SSH settings of a logon),
        // over any stand-ins another test of this program registered.
        RunUnitStartups();
    }
    void TearDown() override {
        app_.reset();
        SetSSHTunnelProvider({});
    }

    // The file as the program would write it after loading `fixture`.
    std::string RoundTrip(const fs::path& fixture) {
        const fs::path copy = scratch_ / fixture.filename().string();
        auto session = app_->App().SessionObjectFactory().CreateSessionFromFile(fixture.string());
        session->SaveToFile(copy.string());
        TIniFile ini(fixture);
        if (ini.SectionExists("SourceDB")) {
            TOracleDBLogonOption source;
            source.LoadFromIni(fixture.string(), "SourceDB");
            source.SaveToIni(copy.string(), "SourceDB");
        }
        if (ini.SectionExists("TargetDB")) {
            TMongoLogonOption target;
            target.LoadFromIni(fixture.string(), "TargetDB");
            target.SaveToIni(copy.string(), "TargetDB");
        }
        return test::ReadFileBytes(copy);
    }

    test::ScopedConfigHome home_;
    test::ScratchDir scratch_;
    test::OracleSourceFixture db_;
    std::unique_ptr<test::PeerApplication> app_;
};

TEST_F(SessionFileRoundTrip, EveryFixtureIsWrittenBackByteForByte) {
    std::vector<fs::path> fixtures = SessionFixtures();
    ASSERT_FALSE(fixtures.empty()) << "no session files under " << kFixtures;
    for (const fs::path& fixture : fixtures) {
        SCOPED_TRACE(fixture.filename().string());
        std::cout << "[ fixture  ] " << fixture.filename().string() << "\n";
        const std::string original = test::ReadFileBytes(fixture);
        const std::string saved = RoundTrip(fixture);
        EXPECT_EQ(saved, original);
        if (RewriteFixtures()) test::WriteFileBytes(fixture, saved);
    }
}

}  // namespace
}  // namespace quarlen
