// Runs of sessions whose source is a table of the test OCI library: the row
// window checked against the table's count while the item is prepared, the
// window read through the reader, and the classes the product creates by name.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/application.h"
#include "app/product_session_object_factory.h"
#include "base/rtti_util.h"
#include "convert/outputer.h"
#include "convert/session_executor.h"
#include "data/table_struct.h"
#include "oracle/db_convert_object_factory.h"
#include "oracle/db_read_settings.h"
#include "oracle/db_reader.h"
#include "oracle/db_source_options.h"
#include "oracle/oracle_date_format_parser.h"
#include "oracle/schema_choice_options.h"
#include "oracle/source_registration.h"
#include "platform/folders.h"
#include "session/convert_session.h"
#include "support/log_catcher.h"
#include "support/memory_session.h"
#include "support/oracle_source_fixture.h"
#include "support/scoped_config_home.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;

// The product's session kinds with a real table source over the test
// library and a collection in memory.
class OracleSessionTest : public ::testing::Test {
protected:
    // The lambda captures this, so the created table options use this fixture's database
    // factories. The roles tie the session file's "Table" source and "MongoCollection" destination
    // to these registered classes.
    void SetUp() override {
        TRttiUtil::RegisterClass(TRttiUtil::QualifiedName("TestOracleTableSource"), [this] {
            return std::make_unique<TTableSourceOptions>(db_.dbFactory, db_.convertFactory);
        });
        TRttiUtil::RegisterClass<test::TMemoryCollectionDestOptions>("MemoryCollectionDestOptions");
        factory_.AddSourceRole("Table", "SourceOptions", "TestOracleTableSource");
        factory_.AddDestRole("MongoCollection", "DestOptions", "MemoryCollectionDestOptions");
    }

    // A table-to-collection session file over TEN with a row window, loaded.
    std::unique_ptr<TConvertSession> LoadSession(int skip, int load) {
        // Writes a session file with CRLF line ends that takes a part window of SCOTT.TEN,
        // skipping `skip` rows and loading `load` rows, then loads it through the factory.
        std::filesystem::path file = dir_ / "ten.uld";
        test::WriteFileBytes(
            file,
            "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
            "DestType=MongoCollection\r\nSourceSchema=SCOTT\r\nSourceTable=TEN\r\n"
            "LoadRowsType=part\r\nSkipRows=" +
                std::to_string(skip) + "\r\nLoadRows=" + std::to_string(load) + "\r\n");
        auto session = factory_.CreateSessionFromFile(file.string());
        // The in-memory destination is given the two column names the rows are written under.
        test::MemoryDest(*session).FieldNames = {"ID", "NAME"};
        return session;
    }

    // Runs the session with a log written to run.log and returns that log's entries for the
    // checks.
    std::vector<std::string> Run(TConvertSession& session) {
        TConvertSessionExecutor executor;
        TLogConvertOutputer outputer((dir_ / "run.log").string());
        executor.SetSession(&session);
        executor.SetOutputer(&outputer);
        executor.Execute();
        return test::RunLogEntries(dir_ / "run.log");
    }

    test::ScopedConfigHome home_;
    test::OracleSourceFixture db_;
    test::ScratchDir dir_;
    TRARiRezezSessionObjectFactory factory_;
};

TEST_F(OracleSessionTest, SkippingEveryRowOfTheTableFailsTheItemBeforeItOpens) {
    // Skipping 10 of the table's 10 rows leaves nothing to read, so the item fails at the count
    // check.
    auto session = LoadSession(10, 5);
    // Clears earlier traces so that only this run's statements are inspected.
    db_.oracle.ClearTrace();
    std::vector<std::string> log = Run(*session);
    EXPECT_NE(std::find(log.begin(), log.end(), "Error: Skip rows (10) >= Total rows (10)"),
              log.end())
        << ::testing::PrintToString(log);
    EXPECT_TRUE(test::MemoryDest(*session).MemoryWriter().Written.empty());
    // The count came from the server; the rows of the run were never selected.
    std::vector<std::string> trace = db_.oracle.TraceLines();
    EXPECT_NE(
        std::find(trace.begin(), trace.end(),
                  "execute select count(*) from (select \"ID\",\"NAME\" from \"SCOTT\".\"TEN\")"),
        trace.end());
    // The count query wraps the item's select, but that select itself is never executed.
    EXPECT_EQ(std::find(trace.begin(), trace.end(),
                        "execute select \"ID\",\"NAME\" from \"SCOTT\".\"TEN\""),
              trace.end());
}

TEST_F(OracleSessionTest, RowWindowIsReadThroughTheReader) {
    // Skipping 3 rows and loading 5 yields IDs 4 to 8, as the expected rows show.
    auto session = LoadSession(3, 5);
    std::vector<std::string> log = Run(*session);
    EXPECT_EQ(test::MemoryDest(*session).MemoryWriter().Written,
              (std::vector<Names>{{"4", "n4"}, {"5", "n5"}, {"6", "n6"}, {"7", "n7"}, {"8", "n8"}}))
        << ::testing::PrintToString(log);
    EXPECT_NE(std::find(log.begin(), log.end(), "From Table: SCOTT.TEN"), log.end())
        << ::testing::PrintToString(log);
}

TEST(OracleClassesTest, SessionObjectFactoryCreatesTheSourceClassesOfTheProduct) {
    test::ScopedConfigHome home;
    test::FakeOracle oracle;
    oracle.RunSql("SCOTT", "CREATE TABLE EMP (EMPNO NUMBER(4));");
    // The startups run before the application singleton is taken, and Shutdown at the end ends it
    // so later tests start fresh.
    RunUnitStartups();
    TQuarlen& app = TQuarlen::GetInstance();
    // The fake server logs on through the application's own connection, so the table source lists
    // the schema's tables from it.
    oracle.Logon(app.DBObjectFactory()->GetConnection());
    TConvertSessionObjectFactory& factory = app.SessionObjectFactory();

    auto table = factory.NewSourceOptions("Table");
    EXPECT_EQ(table->ClassName(), "TTableSourceOptions");
    // EMP, the only table created, makes up the whole item list.
    EXPECT_EQ(dynamic_cast<TTableSourceOptions&>(*table).SchemaOptions().Items, Names{"EMP"});
    EXPECT_EQ(factory.NewSourceOptions("Query")->ClassName(), "TQuerySourceOptions");
    EXPECT_EQ(factory.NewSourceSetChoiceOptions("Table")->ClassName(), "TSchemaChoiceOptions");

    TDBConvertObjectFactory& convert = *app.DBConvertObjectFactory();
    // The convert factory hands out the application's connection object itself, compared here by
    // address.
    EXPECT_EQ(convert.GetConnection(), &app.DBObjectFactory()->GetConnection());
    EXPECT_EQ(convert.GetDBType(), "Oracle");
    auto reader = convert.CreateReader();
    EXPECT_EQ(reader->ClassName(), "TUniDBReader");
    // Column structures of the kind get the kind's date parser.
    TTableStruct tableStruct;
    tableStruct.SetDBType("Oracle");
    EXPECT_NE(dynamic_cast<TOracleDateFormatParser*>(&tableStruct.DateParser()), nullptr);
    TQuarlen::Shutdown();
}

TEST(OracleClassesTest, DateParserOfAnUnknownKindIsNotFound) {
    // Registers the source classes so the "Oracle" parser is found without starting the
    // application.
    RegisterOracleSourceClasses();
    EXPECT_NE(dynamic_cast<TOracleDateFormatParser*>(
                  TDBConvertObjectFactory::CreateDateFormatParser("Oracle").get()),
              nullptr);
    try {
        // An unknown kind fails with the qualified class name it looked for, and the message is
        // checked whole.
        TDBConvertObjectFactory::CreateDateFormatParser("my SQLite file");
        FAIL() << "created";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "Can not find class type: USqliteDateFormatParser.TSqliteDateFormatParser");
    }
}

TEST(ReadSettingsTest, FetchSizeComesFromConfigIniWithinItsRange) {
    struct Case {
        const char* config;
        int readBuffer;
        int fetchRows;
    };
    // ReadBuffer keeps the number read, but the fetch size falls back to 50 at 0 or above 65535,
    // while 65535 is kept. A text value gives 50 for both. [Unload] serves when [DBRead] is
    // absent; [DBRead]=50 yields to [Unload]=7, while [DBRead]=8 wins over it.
    const Case cases[] = {
        {"[DBRead]\r\nReadBuffer=500\r\n", 500, 500},
        {"[DBRead]\r\nReadBuffer=0\r\n", 0, 50},
        {"[DBRead]\r\nReadBuffer=70000\r\n", 70000, 50},
        {"[DBRead]\r\nReadBuffer=65535\r\n", 65535, 65535},
        {"[Unload]\r\nReadBuffer=200\r\n", 200, 200},
        {"[DBRead]\r\nReadBuffer=50\r\n[Unload]\r\nReadBuffer=7\r\n", 7, 7},
        {"[DBRead]\r\nReadBuffer=8\r\n[Unload]\r\nReadBuffer=7\r\n", 8, 8},
        {"[DBRead]\r\nReadBuffer=lots\r\n", 50, 50},
        {"", 50, 50},
    };
    test::ScratchDir dir;
    for (const Case& c : cases) {
        test::WriteFileBytes(dir / "config.ini", c.config);
        TDBReadSettings::Load(dir / "config.ini");
        EXPECT_EQ(TDBReadSettings::ReadBuffer(), c.readBuffer) << c.config;
        EXPECT_EQ(ReaderFetchRows(), c.fetchRows) << c.config;
    }
    // A missing file resets the setting to 50 instead of keeping the last case's value.
    TDBReadSettings::Load(dir / "missing.ini");
    EXPECT_EQ(TDBReadSettings::ReadBuffer(), 50);
}

TEST(ReadSettingsTest, ReadersOfTheFactoryFetchTheConfiguredRows) {
    test::OracleSourceFixture db;
    test::ScratchDir dir;
    test::WriteFileBytes(dir / "config.ini", "[DBRead]\r\nReadBuffer=7\r\n");
    TDBReadSettings::Load(dir / "config.ini");
    // The reader takes the configured fetch size when it is created.
    auto reader = db.convertFactory.CreateReader();
    EXPECT_EQ(dynamic_cast<TUniDBReader&>(*reader).GetFetchRows(), 7);
    reader->SetSourceKind(kTableSourceKind);
    reader->SetSql("select * from NUMS");
    db.oracle.ClearTrace();
    reader->Open();
    std::vector<std::string> trace = db.oracle.TraceLines();
    // The configured 7 appears once as the prefetch and once in a fetch line.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "prefetch 7"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "fetch 7 7"), 1);
    // The setting is global, so it is put back to its default for the tests that follow.
    TDBReadSettings::SetReadBuffer(TDBReadSettings::kDefaultReadBuffer);
}

}  // namespace
}  // namespace quarlen
