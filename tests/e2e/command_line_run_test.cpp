// The built program run as a scheduler runs it: `quarlen session=... logfile=...`
// with logon parameters, or a session file whose logon sections the batch
// options wrote, or the generated script itself; the source is the test OCI
// library over one fixture schema, the destination each MongoDB peer, and
// the collections are read back with pymongo.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "dest/mongo_logon_option.h"
#include "oracle/db_logon_option.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "session/batch_file.h"
#include "support/fake_oracle.h"
#include "support/log_catcher.h"
#include "support/mongo_collection_peer.h"
#include "support/mongo_peers.h"
#include "support/oracle_source_fixture.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::MongoPeer;
using test::ShellQuoted;
using Lines = std::vector<std::string>;
using Keys = std::vector<std::pair<std::string, std::string>>;

// SCOTT's tables. EMP holds a column of every Oracle type the reader
// handles; DEPT and DEPT2 have the same columns for the many-table kinds.
const char* const kFixtureSql = R"sql(
CREATE TABLE EMP (
  ID NUMBER(6), NAME VARCHAR2(20), SAL NUMBER(8,2), HIRED DATE, STAMP "TIMESTAMP(3)",
  CODE CHAR(4), DOC CLOB, BIG NUMBER, NNAME NVARCHAR2(10), RATE FLOAT, FLAGS RAW(2),
  ACTIVE VARCHAR2(5));
INSERT INTO EMP VALUES (1, 'SMITH', 800, '1980-12-17 00:00:00', '2021-04-23 10:20:30.123', 'AB',
  '{"a": 1, "tags": ["x", "y"]}', 9007199254740993, 'Grüße', 0.5, X'0A0B', 'true');
INSERT INTO EMP VALUES (2, 'ALLEN', 1600.5, '1981-02-20 00:00:00', '2021-04-24 08:00:00.000', 'CD',
  '[1, 2.5, "three"]', CAST('-9223372036854775808' AS BLOB), 'x', -0.25, X'FF00',
  'false');
INSERT INTO EMP VALUES (3, 'WARD', NULL, '1981-02-22 00:00:00', NULL, NULL, NULL, 7, NULL, 1,
  NULL, 'true');
INSERT INTO EMP VALUES (4, 'JONES', 2975, '1981-04-02 00:00:00', '2021-04-25 01:02:03.500', 'EF',
  '{"broken": }', 8, 'y', 2, X'01', 'false');
INSERT INTO EMP VALUES (5, 'MARTIN', 1250, '1981-09-28 00:00:00', '2021-04-26 07:08:09.000', 'GH',
  '{"b": {"c": "d"}}', 9, 'z', 3, X'02', 'true');
INSERT INTO EMP VALUES (6, 'BLAKE', 2850, '1981-05-01 00:00:00', '2021-04-27 11:12:13.000', 'IJ',
  '[]', 10, 'w', 4, X'03', 'false');
CREATE TABLE DEPT (DEPTNO NUMBER(2), DNAME VARCHAR2(14), LOC VARCHAR2(13));
INSERT INTO DEPT VALUES (10, 'ACCOUNTING', 'NEW YORK');
INSERT INTO DEPT VALUES (20, 'RESEARCH', 'DALLAS');
INSERT INTO DEPT VALUES (30, 'SALES', 'CHICAGO');
CREATE TABLE DEPT2 (DEPTNO NUMBER(2), DNAME VARCHAR2(14), LOC VARCHAR2(13));
INSERT INTO DEPT2 VALUES (40, 'OPERATIONS', 'BOSTON');
INSERT INTO DEPT2 VALUES (50, 'SUPPORT', NULL);
INSERT INTO DEPT2 VALUES (60, 'LEGAL', 'DENVER');
)sql";

const char* const kEmpFields = "ID|NAME|SAL|HIRED|STAMP|CODE|DOC|BIG|NNAME|RATE|FLAGS|ACTIVE";

// A column of every Oracle type whose values a careless guess would corrupt:
// character codes with leading zeros, signs, exponents and trailing zeros;
// numbers past 64 bits and with 30 significant digits (kept as blobs of their
// digits, as the test OCI library wants them); bytes that look like numbers;
// nulls. (LONG is left out: Oracle allows one LONG or LONG RAW per table.)
const char* const kTypesSql = R"sql(
CREATE TABLE TYPES (
  ID NUMBER(6), ZIP VARCHAR2(10), PHONE VARCHAR2(20), CODE VARCHAR2(10), FIXED CHAR(5),
  NCODE NVARCHAR2(10), NFIXED NCHAR(4), NOTE CLOB, NNOTE NCLOB, WIDE NUMBER(38), AMOUNT NUMBER(38,10),
  PLAIN NUMBER, RATE FLOAT, BF BINARY_FLOAT, BD BINARY_DOUBLE, HIRED DATE, STAMP "TIMESTAMP(3)",
  STAMPTZ "TIMESTAMP(3) WITH TIME ZONE", FLAGS RAW(4), PICTURE BLOB, OLD "LONG RAW");
INSERT INTO TYPES VALUES (1, '00123', '+48123456789', '1E5', 'AB', 'Grüße', 'x', '12', '{"a": 1}',
  CAST('123456789012345678901234567890' AS BLOB), CAST('12345678901234567890.1234567891' AS BLOB),
  800, 0.5, 1.5, 0.1, '1980-12-17 00:00:00', '2021-04-23 10:20:30.123',
  '2021-04-23 10:20:30.123 +02:00', X'00FF', X'0001', X'3132');
INSERT INTO TYPES VALUES (2, '01234', '0048 12', '12.10', '7', ' 7', NULL, 'true', NULL, 42, 1250.5,
  CAST('123456789012345678901234567890' AS BLOB), -0.25, NULL, -2, '1981-02-20 00:00:00',
  '2021-04-24 08:00:00.000', NULL, X'31', X'FF', NULL);
INSERT INTO TYPES (ID) VALUES (3);
)sql";

const char* const kTypesFields =
    "ID|ZIP|PHONE|CODE|FIXED|NCODE|NFIXED|NOTE|NNOTE|WIDE|AMOUNT|PLAIN|RATE|BF|BD|HIRED|STAMP|"
    "STAMPTZ|FLAGS|"
    "PICTURE|OLD";

// One MongoDB peer, with the account that the program logs on with.
struct PeerKind {
    const char* name;
    std::unique_ptr<MongoPeer> (*start)();
    const char* user;
    const char* password;
    const char* mechanism;  // for pymongo
    bool storesDecimal128;  // FerretDB 1.24 refuses documents holding one
};

void PrintTo(const PeerKind& kind, std::ostream* out) { *out << kind.name; }

const PeerKind kPeers[] = {
    {"JavaServer1_41", [] { return MongoPeer::JavaServer("1.41.0"); }, "", "", "", true},
    {"JavaServer1_47", [] { return MongoPeer::JavaServer("1.47.0"); }, "", "", "", true},
    {"FerretDbScram", [] { return MongoPeer::FerretDb("loader", "s3cret", "sales"); }, "loader",
     "s3cret", "SCRAM-SHA-1", false},
    {"PythonServerCr",
     [] {
         return MongoPeer::PythonServer({"--user", "sales:loader:s3cret", "--require-auth"});
     },
     "loader", "s3cret", "MONGODB-CR", true},
};

bool Holds(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct RunResult {
    int exitCode = -1;
    std::string output;
    Lines log;
};

class CommandLineRunTest : public ::testing::TestWithParam<PeerKind> {
protected:
    static void SetUpTestSuite() {
        peers_ = new std::map<std::string, std::unique_ptr<MongoPeer>>();
    }
    static void TearDownTestSuite() {
        delete peers_;
        peers_ = nullptr;
    }

    void SetUp() override {
        std::unique_ptr<MongoPeer>& peer = (*peers_)[GetParam().name];
        if (!peer) peer = GetParam().start();
        if (!peer->Available()) GTEST_SKIP() << peer->Missing();
        peer_ = peer.get();
        oracle_.RunSql("SCOTT", kFixtureSql);
        prefix_ = test::FreshCollectionName(GetParam().name);
    }

    std::string Collection(const std::string& name) const { return prefix_ + "_" + name; }

    Lines LogonParams() const {
        Lines params = {"oracle_username=SCOTT",
                        "oracle_password=tiger",
                        "oracle_database=FAKEDB",
                        "mongo_host=" + peer_->Host(),
                        "mongo_port=" + std::to_string(peer_->Port()),
                        "mongo_database=sales"};
        if (*GetParam().user) {
            params.push_back(std::string("mongo_username=") + GetParam().user);
            params.push_back(std::string("mongo_password=") + GetParam().password);
        }
        return params;
    }

    // The session file: [Convert] with the kind's types, then the keys.
    std::string SessionFile(const std::string& name, const std::string& kind, const Keys& keys,
                            const std::string& schema = "SCOTT") const {
        static const std::map<std::string, std::pair<std::string, std::string>> types = {
            {"TableToMongoCollection", {"Table", "MongoCollection"}},
            {"QueryToMongoCollection", {"Query", "MongoCollection"}},
            {"TableSetToMongoCollection", {"TableSet", "MongoCollection"}},
            {"TableSetToMongoCollectionSet", {"TableSet", "MongoCollectionSet"}},
        };
        std::string text = "[Convert]\nConvertType=" + kind +
                           "\nSourceType=" + types.at(kind).first +
                           "\nDestType=" + types.at(kind).second + "\nSourceSchema=" + schema +
                           "\n";
        for (const auto& [key, value] : keys) text += key + "=" + value + "\n";
        fs::path file = dir_ / name;
        test::WriteFileBytes(file, text);
        return file.string();
    }

    RunResult RunShell(const std::string& command) const {
        RunResult result;
        fs::remove(LogFile());
        result.exitCode = test::RunCommand(command + " 2>&1", &result.output);
        if (fs::exists(LogFile())) result.log = test::RunLogEntries(LogFile());
        return result;
    }
    // quarlen session="..." logfile="..." plus the logon parameters.
    RunResult Run(const std::string& session, bool withLogonParams = true) const {
        std::string command = DocumentsEnv() + ShellQuoted(QUARLEN_PROGRAM) + " " +
                              ShellQuoted("session=" + session) + " " +
                              ShellQuoted("logfile=" + LogFile());
        if (withLogonParams)
            for (const std::string& param : LogonParams()) command += " " + ShellQuoted(param);
        return RunShell(command);
    }

    std::string ReadBack(const Lines& collections) const {
        std::string command = std::string(QUARLEN_SYSTEM_PYTHON) + " " + QUARLEN_SOURCE_DIR +
                              "/tests/e2e/read_collection.py " + peer_->Host() + " " +
                              std::to_string(peer_->Port()) + " sales";
        if (*GetParam().user)
            command += std::string(" ") + GetParam().user + " " + GetParam().password + " " +
                       GetParam().mechanism;
        command += " --";
        for (const std::string& name : collections) command += " " + ShellQuoted(name);
        std::string output;
        EXPECT_EQ(test::RunCommand(command + " 2>&1", &output), 0) << output;
        return output;
    }
    Lines Documents(const std::string& collection) const {
        std::string text = ReadBack({collection});
        Lines lines;
        std::size_t start = text.find('\n') + 1;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    std::string LogFile() const { return (dir_ / "run.log").string(); }
    // The bad-rows files go to the documents folder, one per test.
    std::string DocumentsEnv() const {
        return "XDG_DOCUMENTS_DIR=" + ShellQuoted((dir_ / "docs").string()) + " ";
    }
    std::string BadFile(const std::string& table) const {
        return (dir_ / "docs" / "Quarlen" / (table + "_bad.csv")).string();
    }

    static std::map<std::string, std::unique_ptr<MongoPeer>>* peers_;
    test::FakeOracle oracle_;
    test::ScratchDir dir_;
    MongoPeer* peer_ = nullptr;
    std::string prefix_;
};

std::map<std::string, std::unique_ptr<MongoPeer>>* CommandLineRunTest::peers_ = nullptr;

// The run log without the elapsed times, which differ from run to run.
Lines WithoutElapsed(Lines log) {
    for (std::string& line : log) {
        std::size_t at = line.find("Elapsed: ");
        if (at != std::string::npos) line.replace(at + 9, 12, "*");
    }
    return log;
}

TEST_P(CommandLineRunTest, TableToCollectionWithEveryColumnType) {
    std::string session = SessionFile("emp.uld", "TableToMongoCollection",
                                      {{"SourceTable", "EMP"},
                                       {"Collection", Collection("emp")},
                                       {"LoadType", "Append"},
                                       {"DestFields", kEmpFields}});
    RunResult run = Run(session);
    // The row whose JSON text does not parse fails; the others are written.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(WithoutElapsed(run.log),
              (Lines{"[info]\t" + session, "Start Convert",
                     "Set Value Error, at  Row 4, Col: 6 [DOC], Value: {\"broken\": }\n"
                     "JSON Unrecognized value type\n(#12)\"...roken\":  >>> } <<< \"",
                     "On record index 7, Please see the Bad File: " + BadFile("scott.emp") + ".",
                     "From Table: SCOTT.EMP", "To Collection: " + Collection("emp"),
                     "5 records    Elapsed: *.  1 rows can not convert.",
                     "Reckoning EMP: read 6, acknowledged 5, rejected 1, unknown 0",
                     "Field types of EMP:", "  ID: long 5", "  NAME: string 5",
                     "  SAL: double 4, null 1", "  HIRED: date 5", "  STAMP: date 4, null 1",
                     "  CODE: string 4, null 1", "  DOC: object 2, array 2, null 1",
                     "  BIG: long 5", "  NNAME: string 4, null 1", "  RATE: double 5",
                     "  FLAGS: binData 4, null 1", "  ACTIVE: bool 5",
                     "Warning: field DOC of EMP arrived as more than one type: object 2, array "
                     "2, null 1",
                     "Total Convert Records: 5", "End Convert"}));
    // Integers are 64-bit (2^53 + 1 kept exactly; a number past 64 bits is a
    // decimal with every digit), NUMBER(8,2) and FLOAT doubles, DATE and
    // TIMESTAMP dates, JSON texts documents and arrays, "true"/"false"
    // booleans; CHAR keeps its padding, RAW is binary data, NULLs are left
    // out, key order is the column order.
    EXPECT_EQ(Documents(Collection("emp")),
              (Lines{"ID=int64:1 | NAME=string:SMITH | SAL=double:800.0 | "
                     "HIRED=date:1980-12-17 00:00:00.000 | STAMP=date:2021-04-23 10:20:30.123 | "
                     "CODE=string:AB   | DOC=doc:{a=int32:1, tags=array:[string:x, string:y]} | "
                     "BIG=int64:9007199254740993 | NNAME=string:Grüße | RATE=double:0.5 | "
                     "FLAGS=binary:0a0b | ACTIVE=bool:true",
                     "ID=int64:2 | NAME=string:ALLEN | SAL=double:1600.5 | "
                     "HIRED=date:1981-02-20 00:00:00.000 | STAMP=date:2021-04-24 08:00:00.000 | "
                     "CODE=string:CD   | DOC=array:[int32:1, double:2.5, string:three] | "
                     "BIG=int64:-9223372036854775808 | NNAME=string:x | RATE=double:-0.25 | "
                     "FLAGS=binary:ff00 | ACTIVE=bool:false",
                     "ID=int64:3 | NAME=string:WARD | HIRED=date:1981-02-22 00:00:00.000 | "
                     "BIG=int64:7 | RATE=double:1.0 | ACTIVE=bool:true",
                     "ID=int64:5 | NAME=string:MARTIN | SAL=double:1250.0 | "
                     "HIRED=date:1981-09-28 00:00:00.000 | STAMP=date:2021-04-26 07:08:09.000 | "
                     "CODE=string:GH   | DOC=doc:{b=doc:{c=string:d}} | BIG=int64:9 | "
                     "NNAME=string:z | RATE=double:3.0 | FLAGS=binary:02 | ACTIVE=bool:true",
                     "ID=int64:6 | NAME=string:BLAKE | SAL=double:2850.0 | "
                     "HIRED=date:1981-05-01 00:00:00.000 | STAMP=date:2021-04-27 11:12:13.000 | "
                     "CODE=string:IJ   | DOC=array:[] | BIG=int64:10 | NNAME=string:w | "
                     "RATE=double:4.0 | FLAGS=binary:03 | ACTIVE=bool:false"}));
    EXPECT_EQ(test::ReadFileBytes(BadFile("scott.emp")),
              "\xEF\xBB\xBF\"4\",\"JONES\",\"2975\",\"1981-04-02T00:00:00\","
              "\"2021-04-25T01:02:03.500\",\"EF  \","
              "\"{\"\"broken\"\": }\",\"8\",\"y\",\"2\",\"01\",\"false\"\r\n");
}

// Every field has the type its column gives it and its exact value, through
// a table session and through a query session alike.
TEST_P(CommandLineRunTest, DocumentsHoldTheValuesAsOracleTypedThem) {
    if (!GetParam().storesDecimal128)
        GTEST_SKIP() << GetParam().name << " does not store Decimal128 values";
    oracle_.RunSql("SCOTT", kTypesSql);
    const Lines expected = {
        "ID=int64:1 | ZIP=string:00123 | PHONE=string:+48123456789 | CODE=string:1E5 | "
        "FIXED=string:AB    | "
        "NCODE=string:Grüße | NFIXED=string:x    | NOTE=int64:12 | NNOTE=doc:{a=int32:1} | "
        "WIDE=decimal:123456789012345678901234567890 | "
        "AMOUNT=decimal:12345678901234567890.1234567891 | "
        "PLAIN=int64:800 | RATE=double:0.5 | BF=double:1.5 | BD=double:0.1 | HIRED=date:1980-12-17 "
        "00:00:00.000 | "
        "STAMP=date:2021-04-23 10:20:30.123 | STAMPTZ=date:2021-04-23 08:20:30.123 | "
        "FLAGS=binary:00ff | "
        "PICTURE=binary:0001 | OLD=binary:3132",
        "ID=int64:2 | ZIP=string:01234 | PHONE=string:0048 12 | CODE=string:12.10 | FIXED=string:7 "
        "    | "
        "NCODE=string: 7 | NOTE=bool:true | WIDE=int64:42 | AMOUNT=double:1250.5 | "
        "PLAIN=decimal:123456789012345678901234567890 | RATE=double:-0.25 | BD=double:-2.0 | "
        "HIRED=date:1981-02-20 00:00:00.000 | STAMP=date:2021-04-24 08:00:00.000 | FLAGS=binary:31 "
        "| "
        "PICTURE=binary:ff",
        "ID=int64:3"};
    std::string table = SessionFile("types.uld", "TableToMongoCollection",
                                    {{"SourceTable", "TYPES"},
                                     {"Collection", Collection("table")},
                                     {"LoadType", "Replace"},
                                     {"DestFields", kTypesFields}});
    RunResult run = Run(table);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
    EXPECT_EQ(Documents(Collection("table")), expected);
    std::string query = SessionFile("types.ulq", "QueryToMongoCollection",
                                    {{"Sql", "select * from SCOTT.TYPES order by ID"},
                                     {"Collection", Collection("query")},
                                     {"LoadType", "Replace"},
                                     {"DestFields", kTypesFields}});
    run = Run(query);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
    EXPECT_EQ(Documents(Collection("query")), expected);
}

// A saved session whose items say "To Be Created" runs again and again, as
// a scheduler runs it every night, with either load type.
TEST_P(CommandLineRunTest, SavedSessionWithToBeCreatedItemsRunsAgainAndAgain) {
    // The collections are named after the tables: names of this test alone.
    std::string first = prefix_ + "_A", second = prefix_ + "_B";
    for (std::string* name : {&first, &second})
        std::transform(name->begin(), name->end(), name->begin(),
                       [](unsigned char c) { return std::toupper(c); });
    oracle_.RunSql("SCOTT", "CREATE TABLE \"" + first + "\" AS SELECT * FROM DEPT;" +
                                "CREATE TABLE \"" + second + "\" AS SELECT * FROM DEPT2;");
    for (const char* loadType : {"Replace", "Append"}) {
        std::string session = SessionFile(
            "again.ula", "TableSetToMongoCollectionSet",
            {{"SelectedItems", first + "," + second},
             {"LoadType", loadType},
             {"CollectionMaps", "-1;" + first + ";To Be Created|-1;" + second + ";To Be Created"}});
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(std::string(loadType) + " run " + std::to_string(round));
            RunResult run = Run(session);
            EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
            std::size_t rows =
                std::string(loadType) == "Replace" ? 3 : 3 + 3 * static_cast<std::size_t>(round);
            EXPECT_EQ(Documents(first).size(), rows);
            EXPECT_EQ(Documents(second).size(), rows);
        }
    }
    EXPECT_EQ(Documents(first).front(),
              "DEPTNO=int64:10 | DNAME=string:ACCOUNTING | LOC=string:NEW YORK");
}

TEST_P(CommandLineRunTest, AppendAddsReplaceStartsOverWithAColumnSubsetUnderNewNames) {
    auto dept = [&](const std::string& loadType) {
        return SessionFile("dept.uld", "TableToMongoCollection",
                           {{"SourceTable", "DEPT"},
                            {"Columns", "3|1"},
                            {"SelectedColumnNames", "LOC|DEPTNO"},
                            {"Collection", Collection("dept")},
                            {"LoadType", loadType},
                            {"DestFields", "city|_id"},
                            {"ErrorsToAllow", "0"}});
    };
    EXPECT_EQ(Run(dept("Append")).exitCode, 0);
    RunResult again = Run(dept("Append"));
    // The second append repeats the _id values: every row fails and is kept in the bad-rows file.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(Documents(Collection("dept")).size(), 3u);
    // The typed DEPTNO values reach the batch's bad-rows lines as their texts.
    EXPECT_EQ(test::ReadFileBytes(BadFile("scott.dept")),
              "\xEF\xBB\xBF\"NEW YORK\",\"10\"\r\n\"DALLAS\",\"20\"\r\n\"CHICAGO\",\"30\"\r\n");
    RunResult replace = Run(dept("rePLACE"));
    EXPECT_EQ(replace.exitCode, 0) << ::testing::PrintToString(replace.log);
    // A run removes only a bad-rows file it created: the earlier run's stays.
    EXPECT_TRUE(fs::exists(BadFile("scott.dept")));
    EXPECT_TRUE(Holds(replace.log, "Reckoning DEPT: read 3, acknowledged 3, rejected 0, unknown 0"))
        << ::testing::PrintToString(replace.log);
    // The fields keep the column order; FerretDB, like MongoDB itself, moves _id to the front.
    Lines expected = {"city=string:NEW YORK | _id=int64:10", "city=string:DALLAS | _id=int64:20",
                      "city=string:CHICAGO | _id=int64:30"};
    if (std::string(GetParam().name).find("Ferret") == 0)
        expected = {"_id=int64:10 | city=string:NEW YORK", "_id=int64:20 | city=string:DALLAS",
                    "_id=int64:30 | city=string:CHICAGO"};
    EXPECT_EQ(Documents(Collection("dept")), expected);
}

TEST_P(CommandLineRunTest, QueryWithARowWindow) {
    std::string session = SessionFile(
        "q.ulq", "QueryToMongoCollection",
        {{"Sql", "select DNAME, DEPTNO * 2 AS TWICE{<br>}from SCOTT.DEPT order by DEPTNO"},
         {"Collection", Collection("q")},
         {"LoadType", "Replace"},
         {"DestFields", "name|twice"},
         {"LoadRowsType", "Part"},
         {"SkipRows", "1"},
         {"LoadRows", "1"}});
    RunResult run = Run(session);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
    EXPECT_EQ(Documents(Collection("q")), (Lines{"name=string:RESEARCH | twice=int64:40"}));
}

TEST_P(CommandLineRunTest, TableSetIntoOneCollection) {
    std::string session = SessionFile("set.uls", "TableSetToMongoCollection",
                                      {{"SelectedItems", "DEPT,DEPT2"},
                                       {"SourceTable", "DEPT"},
                                       {"Collection", Collection("all")},
                                       {"LoadType", "Replace"},
                                       {"DestFields", "DEPTNO|DNAME|LOC"}});
    RunResult run = Run(session);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
    EXPECT_TRUE(Holds(run.log, "Succeeded 2 tables")) << ::testing::PrintToString(run.log);
    Lines documents = Documents(Collection("all"));
    ASSERT_EQ(documents.size(), 6u);
    EXPECT_EQ(documents[0], "DEPTNO=int64:10 | DNAME=string:ACCOUNTING | LOC=string:NEW YORK");
    EXPECT_EQ(documents[4], "DEPTNO=int64:50 | DNAME=string:SUPPORT");
}

TEST_P(CommandLineRunTest, TableSetIntoCollectionsWithTheErrorAllowance) {
    oracle_.RunSql("SCOTT",
                   "CREATE TABLE NOTES (ID NUMBER, DOC CLOB);"
                   "INSERT INTO NOTES VALUES (1, '{\"ok\": true}'), (2, '{x:}'),"
                   "(3, '[1,,]'), (4, '{:}'),"
                   "(5, '{\"ok\": false}');");
    std::string session = SessionFile(
        "set.ula", "TableSetToMongoCollectionSet",
        {{"SelectedItems", "DEPT,NOTES"},
         {"LoadType", "Replace"},
         {"ErrorsToAllow", "2"},
         {"CollectionMaps", "-1;DEPT;" + Collection("dept") + "|-1;NOTES;" + Collection("notes")}});
    RunResult run = Run(session);
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run.log);
    EXPECT_TRUE(Holds(run.log, "Maxinum error count (2) exceeded. "))
        << ::testing::PrintToString(run.log);
    EXPECT_TRUE(Holds(run.log, "Failed (partly) 1 tables")) << ::testing::PrintToString(run.log);
    EXPECT_EQ(Documents(Collection("dept")).size(), 3u);
    // "Replace" of an item that ran out of its allowance leaves the
    // collection as it was before the run: here, not there at all.
    EXPECT_EQ(Documents(Collection("notes")), Lines{});
    std::string bad = test::ReadFileBytes(BadFile("scott.notes"));
    EXPECT_EQ(bad, "\xEF\xBB\xBF\"2\",\"{x:}\"\r\n\"3\",\"[1,,]\"\r\n\"4\",\"{:}\"\r\n");
}

// The batch options store both logons in the session file and write the
// script; the script alone then runs the session, also with the empty
// environment of cron.
TEST_P(CommandLineRunTest, GeneratedScriptRunsWithTheLogonSections) {
    // A folder name that sh would split, expand or end the quoting at.
    const std::string folder = "my runs $HOME `id` \"q\" back\\slash";
    fs::create_directories(dir_ / folder);
    std::string session = SessionFile(folder + "/dept.uld", "TableToMongoCollection",
                                      {{"SourceTable", "DEPT"},
                                       {"Collection", Collection("script")},
                                       {"LoadType", "Replace"},
                                       {"DestFields", "DEPTNO|DNAME|LOC"}});
    TOracleDBLogonOption oracle;
    oracle.Username = "SCOTT";
    oracle.Password = "tiger";
    oracle.Database = "FAKEDB";
    TMongoLogonOption mongo;
    mongo.Host = peer_->Host();
    mongo.Port = peer_->Port();
    mongo.Database = "sales";
    mongo.Username = GetParam().user;
    mongo.Password = GetParam().password;
    TLogonBatchOptions batch;
    batch.SourceLogon = &oracle;
    batch.TargetLogon = &mongo;
    batch.ProgramFile = QUARLEN_PROGRAM;
    batch.SessionFile = session;
    batch.LogFile = LogFile();
    batch.BatchFile = DefaultBatchFileName(session);
    ASSERT_TRUE(batch.Validate()) << batch.ErrorMessage;
    batch.Save();
    RunResult run = RunShell(DocumentsEnv() + ShellQuoted(batch.BatchFile));
    EXPECT_EQ(run.exitCode, 0) << run.output << ::testing::PrintToString(run.log);
    EXPECT_EQ(run.log.front(), "[info]\t" + session);
    EXPECT_EQ(Documents(Collection("script")).size(), 3u);
    // Started as cron starts it: no variable but HOME (and the folder of the
    // test library's data, which stands for the database server). The script
    // itself names the Oracle client library.
    RunResult underCron =
        RunShell("env -i HOME=" + ShellQuoted(dir_.Path().string()) +
                 " QUARLEN_FAKE_ORACLE_DIR=" + ShellQuoted(oracle_.Dir().string()) + " /bin/sh " +
                 ShellQuoted(batch.BatchFile));
    EXPECT_EQ(underCron.exitCode, 0) << underCron.output
                                     << ::testing::PrintToString(underCron.log);
    EXPECT_TRUE(Holds(underCron.log, "Total Convert Records: 3"))
        << ::testing::PrintToString(underCron.log);
    // The same file with one logon parameter takes both logons from the command line.
    RunResult wrong = RunShell(DocumentsEnv() + ShellQuoted(QUARLEN_PROGRAM) + " " +
                               ShellQuoted("session=" + session) + " " +
                               ShellQuoted("logfile=" + LogFile()) + " oracle_database=FAKEDB");
    EXPECT_EQ(wrong.exitCode, 2);
}

// The MongoDB logon as one connection string: the run writes with it, and
// neither a good nor a wrong password in it reaches the run log, the output
// or the process's visible arguments.
TEST_P(CommandLineRunTest, ConnectionStringLogonKeepsThePasswordOutOfTheLog) {
    if (!*GetParam().user) GTEST_SKIP() << "the server checks no logins";
    std::string session = SessionFile("emp.uld", "TableToMongoCollection",
                                      {{"SourceTable", "DEPT"},
                                       {"Collection", Collection("dept")},
                                       {"DestFields", "DEPTNO|DNAME|LOC"}});
    auto runWith = [&](const std::string& password, const std::string& options) {
        std::string uri = "mongodb://" + std::string(GetParam().user) + ":" + password + "@" +
                          peer_->Host() + ":" + std::to_string(peer_->Port()) + "/sales" + options;
        std::string command = DocumentsEnv() + ShellQuoted(QUARLEN_PROGRAM) + " " +
                              ShellQuoted("session=" + session) + " " +
                              ShellQuoted("logfile=" + LogFile()) +
                              " oracle_username=SCOTT oracle_password=tiger "
                              "oracle_database=FAKEDB " +
                              ShellQuoted("mongo_uri=" + uri);
        return RunShell(command);
    };
    struct Case {
        const char* name;
        std::string password;
        std::string options;
        std::string errorLine;  // "" when the run is to work
    };
    const Case cases[] = {
        {"right password", GetParam().password, "", ""},
        {"wrong password", "Wr0ngPw%21", "",
         "[error]\tCan not via cmd login database sales. MongoWire: failed to authenticate as \"" +
             std::string(GetParam().user) + "\""},
        {"option the client does not support", "Wr0ngPw%21", "?readPreference=secondary",
         "[error]\tCan not via cmd login database sales. unsupported option 'readPreference' in "
         "the connection string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = runWith(c.password, c.options);
        std::string all = run.output;
        for (const std::string& line : run.log) all += line + "\n";
        EXPECT_EQ(all.find(c.password), std::string::npos) << all;
        EXPECT_EQ(all.find("Wr0ngPw"), std::string::npos) << all;
        if (c.errorLine.empty()) {
            EXPECT_TRUE(Holds(run.log, "Total Convert Records: 3")) << all;
            EXPECT_EQ(Documents(Collection("dept")).size(), 3u);
        } else {
            EXPECT_TRUE(Holds(run.log, c.errorLine)) << all;
            EXPECT_FALSE(Holds(run.log, "Start Convert")) << all;
        }
    }
}

TEST_P(CommandLineRunTest, BadInputEndsWithTheMessageAndTheExitCode) {
    struct Case {
        const char* name;
        std::string session;
        int exitCode;
        std::string line;
    };
    std::string missing = (dir_ / "gone.uld").string();
    std::string text = SessionFile("emp.txt", "TableToMongoCollection", {{"SourceTable", "EMP"}});
    std::string unknownKind = (dir_ / "odd.uld").string();
    test::WriteFileBytes(unknownKind,
                         "[Convert]\nConvertType=TableToCsvFile\n"
                         "SourceType=Table\nDestType=CsvFile\n");
    std::string noTable = SessionFile(
        "none.uld", "TableToMongoCollection",
        {{"SourceTable", "NOPE"}, {"Collection", Collection("none")}, {"DestFields", "A"}});
    const std::vector<Case> cases = {
        {"missing file", missing, 2, "[error]\tsession file: " + missing + " not exists."},
        {"not a session extension", text, 2, "[error]\tinvalid session file: " + text},
        {"unknown kind", unknownKind, 2,
         "[error]\tTConvertSessionObjectFactory.GetDestTypeClass Result Empty Error "
         "DestType/ClassType: CsvFile/DestOptions"},
        // The session's options read the table's columns while the session loads.
        {"missing table", noTable, 2,
         "[error]\tRun sql error: select * from \"SCOTT\".\"NOPE\"\n"
         "ORA-00942: table or view does not exist (while executing statement)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = Run(c.session);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(Holds(run.log, c.line)) << ::testing::PrintToString(run.log);
        if (c.exitCode == 2) {
            EXPECT_FALSE(Holds(run.log, "Start Convert"));
        }
        // No failure is told twice: each line, and each message inside a line, once.
        std::string all;
        for (const std::string& line : run.log) all += line + "\n";
        std::string message = c.line.substr(c.line.find_last_of("\t\n") + 1);
        std::size_t first = all.find(message);
        EXPECT_EQ(all.find(message, first + message.size()), std::string::npos) << all;
    }
}

// The row count is taken apart from the read: lower (down to 0, with
// Replace), or higher than the rows the cursor yields. Every row arrives,
// the reckoning balances, and the run ends well.
TEST_P(CommandLineRunTest, StaleRowCountNeitherEndsNorFailsTheRun) {
    for (long shift : {-2L, -3L, 4L}) {
        SCOPED_TRACE("count shifted by " + std::to_string(shift));
        oracle_.SetCountShift(shift);
        std::string session = SessionFile("dept.uld", "TableToMongoCollection",
                                          {{"SourceTable", "DEPT"},
                                           {"Collection", Collection("dept")},
                                           {"LoadType", "Replace"},
                                           {"DestFields", "DEPTNO|DNAME|LOC"}});
        RunResult run = Run(session);
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
        EXPECT_TRUE(Holds(run.log, "Reckoning DEPT: read 3, acknowledged 3, rejected 0, unknown 0"))
            << ::testing::PrintToString(run.log);
        EXPECT_TRUE(Holds(run.log, "Total Convert Records: 3")) << ::testing::PrintToString(run.log);
        EXPECT_EQ(Documents(Collection("dept")).size(), 3u);
    }
}

// Same-named tables of two schemas, and two query sessions, each with a
// row that fails, run one after the other: every bad-rows file is still
// there afterwards with its own rows.
TEST_P(CommandLineRunTest, BadRowsFilesOfSessionsRunInTurnAllRemain) {
    oracle_.RunSql("SCOTT",
                   "CREATE TABLE ORDERS (ID NUMBER, DOC VARCHAR2(40));"
                   "INSERT INTO ORDERS VALUES (1, '{\"a\": 1}'), (2, '{\"scott\": }');");
    oracle_.RunSql("HR",
                   "CREATE TABLE ORDERS (ID NUMBER, DOC VARCHAR2(40));"
                   "INSERT INTO ORDERS VALUES (7, '{\"hr\": }'), (8, 'plain');");
    auto tableSession = [&](const std::string& schema) {
        return SessionFile(schema + ".uld", "TableToMongoCollection",
                           {{"SourceTable", "ORDERS"},
                            {"Collection", Collection(schema)},
                            {"LoadType", "Replace"},
                            {"DestFields", "ID|DOC"}},
                           schema);
    };
    auto querySession = [&](const std::string& name, const std::string& sql) {
        return SessionFile(name + ".ulq", "QueryToMongoCollection",
                           {{"Sql", sql},
                            {"Collection", Collection(name)},
                            {"LoadType", "Replace"},
                            {"DestFields", "ID|DOC"}});
    };
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& session :
         {tableSession("SCOTT"), tableSession("HR"),
          querySession("first", "select ID, DOC from SCOTT.ORDERS"),
          querySession("second", "select ID, DOC from HR.ORDERS")}) {
        RunResult run = Run(session);
        EXPECT_EQ(run.exitCode, 1) << session << ::testing::PrintToString(run.log);
        // The failed row is accounted for: it is in the bad-rows file.
        bool reckoned = false;
        for (const std::string& line : run.log)
            reckoned |= line.rfind("Reckoning ", 0) == 0 &&
                        line.find(": read 2, acknowledged 1, rejected 1, unknown 0") !=
                            std::string::npos;
        EXPECT_TRUE(reckoned) << ::testing::PrintToString(run.log);
    }
    EXPECT_EQ(test::ReadFileBytes(BadFile("scott.orders")), bom + "\"2\",\"{\"\"scott\"\": }\"\r\n");
    EXPECT_EQ(test::ReadFileBytes(BadFile("hr.orders")), bom + "\"7\",\"{\"\"hr\"\": }\"\r\n");
    EXPECT_EQ(test::ReadFileBytes(BadFile("first_data")), bom + "\"2\",\"{\"\"scott\"\": }\"\r\n");
    EXPECT_EQ(test::ReadFileBytes(BadFile("second_data")), bom + "\"7\",\"{\"\"hr\"\": }\"\r\n");
}

// FerretDB keeps its data in SQLite files, so it can be stopped in the
// middle of a run and started again on the same files to see what was kept.
class FerretDbProcess {
public:
    explicit FerretDbProcess(const fs::path& state) : state_(state) {}
    static fs::path Program() {
        return test::MongoPeersDir() / "ferretdb-1.24.2" / "bin" / "ferretdb";
    }
    void Start() {
        fs::create_directories(state_);
        port_ = test::FreeLoopbackPort();
        std::vector<std::string> argv = {Program().string(),
                                         "--handler=sqlite",
                                         "--sqlite-url=file:" + state_.string() + "/",
                                         "--state-dir=" + state_.string(),
                                         "--listen-addr=127.0.0.1:" + std::to_string(port_),
                                         "--debug-addr=-",
                                         "--telemetry=disable",
                                         "--log-level=warn"};
        process_ = std::make_unique<test::ChildProcess>(argv, state_ / "peer.log");
        ASSERT_TRUE(test::WaitForPort(port_, 30000));
    }
    void Stop() { process_.reset(); }
    // Gone at once, connections cut: a graceful stop would let the run go on
    // while the server waits for its clients.
    void Kill() { process_->Kill(); }
    int Port() const { return port_; }

private:
    fs::path state_;
    int port_ = 0;
    std::unique_ptr<test::ChildProcess> process_;
};

long long CountOf(int port, const std::string& collection) {
    std::string script = "import pymongo; c = pymongo.MongoClient('127.0.0.1', " +
                         std::to_string(port) + ", serverSelectionTimeoutMS=5000); " +
                         "print(c.sales['" + collection + "'].count_documents({}))";
    std::string output;
    int status = test::RunCommand(
        std::string(QUARLEN_SYSTEM_PYTHON) + " -c " + ShellQuoted(script) + " 2>&1", &output);
    return status == 0 ? std::stoll(output) : -1;
}

// A run long enough to be interrupted: 200 000 rows of SCOTT.BIG into
// collection "big" of database "sales", started in the background.
class LongRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        oracle_.RunSql("SCOTT",
                       "CREATE TABLE BIG (ID NUMBER, NAME VARCHAR2(20));"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                       " WHERE i < 200000) INSERT INTO BIG SELECT i, 'row' || i FROM n;");
    }
    // Starts the program with the extra parameters; Wait() gives its exit code.
    // The rows are appended, so that what a run that does not end keeps is
    // there to be counted ("Replace" would leave nothing of such a run).
    void Start(int port, const std::string& extraKeys, const std::string& extraParams = "") {
        std::string session = (dir_ / "big.uld").string();
        test::WriteFileBytes(session,
                             "[Convert]\nConvertType=TableToMongoCollection\n"
                             "SourceType=Table\nDestType=MongoCollection\n"
                             "SourceSchema=SCOTT\nSourceTable=BIG\nCollection=big\n"
                             "LoadType=Append\nDestFields=ID|NAME\n" +
                                 extraKeys);
        std::string command =
            "XDG_DOCUMENTS_DIR=" + ShellQuoted((dir_ / "docs").string()) + " " +
            ShellQuoted(QUARLEN_PROGRAM) + " " + ShellQuoted("session=" + session) + " " +
            ShellQuoted("logfile=" + Log()) +
            " oracle_username=SCOTT oracle_password=tiger oracle_database=FAKEDB" +
            " mongo_host=127.0.0.1 mongo_database=sales mongo_port=" + std::to_string(port) + " " +
            extraParams + " >/dev/null 2>&1 & echo $! > " + ShellQuoted((dir_ / "pid").string()) +
            "; wait $!";
        run_ = std::thread([this, command] { exitCode_ = test::RunCommand(command); });
        // Until the run has written something.
        for (int i = 0; i < 200 && CountOf(port, "big") <= 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int Wait() {
        run_.join();
        return exitCode_;
    }
    // Starts the run on FerretDB and kills the server under it: the first
    // write that finds the connection lost ends the run, which fails and
    // says why. `entries` gets the run log.
    void RunUntilTheServerStops(FerretDbProcess& ferret, const std::string& batchParam,
                                Lines& entries) {
        ASSERT_NO_FATAL_FAILURE(ferret.Start());
        Start(ferret.Port(), "", batchParam);
        ferret.Kill();
        EXPECT_EQ(Wait(), 1);
        entries = test::RunLogEntries(Log());
        bool reasonSaid = false;
        for (const std::string& entry : entries)
            reasonSaid |= entry.rfind("The connection to MongoDB was lost", 0) == 0;
        EXPECT_TRUE(reasonSaid) << ::testing::PrintToString(entries);
    }
    int Pid() const { return std::stoi(test::ReadFileBytes(dir_ / "pid")); }
    std::string Log() const { return (dir_ / "run.log").string(); }
    // The rows counted as converted, from the item's summary line.
    static long long Converted(const Lines& entries) {
        for (const std::string& entry : entries)
            if (entry.find(" records    Elapsed: ") != std::string::npos) return std::stoll(entry);
        ADD_FAILURE() << "no summary line in " << ::testing::PrintToString(entries);
        return -1;
    }

    test::FakeOracle oracle_;
    test::ScratchDir dir_;
    std::thread run_;
    int exitCode_ = -1;
};

// Batch size 1: one insert per row, as before batches.
TEST_F(LongRunTest, ServerStoppedMidRunKeepsWhatWasWrittenAndFailsTheRun) {
    if (!fs::exists(FerretDbProcess::Program()))
        GTEST_SKIP() << "FerretDB is not installed (run scripts/install_peers.sh)";
    FerretDbProcess ferret(dir_ / "state");
    Lines entries;
    ASSERT_NO_FATAL_FAILURE(RunUntilTheServerStops(ferret, "mongo_batch_size=1", entries));
    long long converted = Converted(entries);
    // The bad-rows file holds the row in flight, which followed the last one
    // written; no row after it was read.
    std::string id = std::to_string(converted + 1);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "docs" / "Quarlen" / "scott.big_bad.csv"),
              "\xEF\xBB\xBF\"" + id + "\",\"row" + id + "\"\r\n");
    // Every document written before the server went away is still there.
    // The insert in flight when the server stopped may have been stored
    // without its reply reaching us: that row is then both in the
    // collection and in the bad-rows file, never in neither.
    ASSERT_NO_FATAL_FAILURE(ferret.Start());
    long long stored = CountOf(ferret.Port(), "big");
    EXPECT_GE(stored, converted);
    EXPECT_LE(stored, converted + 1);
}

// Batches of 500: the server goes away while batches are under way. The
// rows whose fate is unknown and the rows that could not be sent follow the
// last row counted as converted in the bad-rows file (at most the batch
// under way and the one being filled: the run read no further), the log
// says that some may have been written, and the collection holds every
// converted row and at most the rows of unknown fate besides.
TEST_F(LongRunTest, ServerStoppedMidBatchPutsTheRowsOfUnknownFateInTheBadRows) {
    if (!fs::exists(FerretDbProcess::Program()))
        GTEST_SKIP() << "FerretDB is not installed (run scripts/install_peers.sh)";
    FerretDbProcess ferret(dir_ / "state");
    Lines entries;
    ASSERT_NO_FATAL_FAILURE(RunUntilTheServerStops(ferret, "mongo_batch_size=500", entries));
    long long converted = Converted(entries);
    std::string bad = test::ReadFileBytes(dir_ / "docs" / "Quarlen" / "scott.big_bad.csv");
    ASSERT_EQ(bad.rfind("\xEF\xBB\xBF", 0), 0u);
    long long badRows = 0;
    for (std::size_t at = 3; at < bad.size(); ++badRows) {
        long long id = converted + badRows + 1;
        std::string line = "\"" + std::to_string(id) + "\",\"row" + std::to_string(id) + "\"\r\n";
        ASSERT_EQ(bad.compare(at, line.size(), line), 0) << "bad row " << badRows + 1;
        at += line.size();
    }
    EXPECT_GT(badRows, 0);
    EXPECT_LE(badRows, 1000);
    bool unknownSaid = false;
    for (const std::string& entry : entries)
        unknownSaid |= entry.find(
                           "rows may or may not have been written; they are in the "
                           "bad-rows file.") != std::string::npos;
    EXPECT_TRUE(unknownSaid) << ::testing::PrintToString(entries);
    ASSERT_NO_FATAL_FAILURE(ferret.Start());
    long long stored = CountOf(ferret.Port(), "big");
    EXPECT_GE(stored, converted);
    EXPECT_LE(stored, converted + 500);
}

// A scheduler's time limit (SIGTERM) stops the run after the record in
// progress: the run log says so, the exit code is 1, and every row counted
// as converted is in the collection; read in four slices, every slice
// stops and the account is their sum.
TEST_F(LongRunTest, TermStopsTheRunAndAccountsForWhatWasWritten) {
    for (const char* params : {"", "parallel=4"}) {
        SCOPED_TRACE(params);
        QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
        Start(peer->Port(), "", params);
        ::kill(Pid(), SIGTERM);
        EXPECT_EQ(Wait(), 1);
        Lines entries = test::RunLogEntries(Log());
        EXPECT_TRUE(Holds(entries, "Stopped")) << ::testing::PrintToString(entries);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back(), "End Convert");
        EXPECT_EQ(Holds(entries, "[info]\tReading 4 slices side by side"), *params != '\0');
        long long converted = Converted(entries);
        EXPECT_GT(converted, 0);
        EXPECT_LT(converted, 200000);
        EXPECT_EQ(CountOf(peer->Port(), "big"), converted);
        // The server acknowledged every row read before the stop.
        std::string count = std::to_string(converted);
        EXPECT_TRUE(Holds(entries, "Reckoning BIG: read " + count + ", acknowledged " + count +
                                       ", rejected 0, unknown 0"))
            << ::testing::PrintToString(entries);
        std::filesystem::remove(Log());
    }
}

// Two runs of one session started together: one takes the session and
// runs, the other ends at once with exit code 2, naming the first one's
// process id, while the first goes on (stopped here by SIGTERM).
TEST_F(LongRunTest, TwoRunsOfOneSessionStartedTogetherRunOnce) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
    std::string session = (dir_ / "big.uld").string();
    test::WriteFileBytes(session,
                         "[Convert]\nConvertType=TableToMongoCollection\n"
                         "SourceType=Table\nDestType=MongoCollection\n"
                         "SourceSchema=SCOTT\nSourceTable=BIG\nCollection=twice\n"
                         "LoadType=Replace\nDestFields=ID|NAME\n");
    struct Run {
        std::thread thread;
        std::atomic<int> exitCode{-1};
        fs::path pidFile, output;
    };
    Run runs[2];
    for (int i = 0; i < 2; ++i) {
        runs[i].pidFile = dir_ / ("pid" + std::to_string(i));
        runs[i].output = dir_ / ("out" + std::to_string(i));
        std::string command =
            "XDG_DOCUMENTS_DIR=" + ShellQuoted((dir_ / "docs").string()) + " " +
            ShellQuoted(QUARLEN_PROGRAM) + " " + ShellQuoted("session=" + session) + " " +
            ShellQuoted("logfile=" + (dir_ / ("run" + std::to_string(i) + ".log")).string()) +
            " oracle_username=SCOTT oracle_password=tiger oracle_database=FAKEDB" +
            " mongo_host=127.0.0.1 mongo_database=sales mongo_port=" +
            std::to_string(peer->Port()) + " >" + ShellQuoted(runs[i].output.string()) +
            " 2>&1 & echo $! > " + ShellQuoted(runs[i].pidFile.string()) + "; wait $!";
        runs[i].thread = std::thread([&run = runs[i], command] {
            run.exitCode = test::RunCommand(command);
        });
    }
    // The one that ends first is the one that found the session taken.
    int loser = -1;
    for (int wait = 0; wait < 3000 && loser < 0; ++wait) {
        for (int i = 0; i < 2; ++i)
            if (runs[i].exitCode >= 0) loser = i;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(loser, 0) << "neither run ended";
    Run& winner = runs[1 - loser];
    const bool winnerStillRunning = winner.exitCode < 0;
    const int winnerPid = std::stoi(test::ReadFileBytes(winner.pidFile));
    // Stopped once it converts (a signal before that ends the process outright).
    const fs::path winnerLog = dir_ / ("run" + std::to_string(1 - loser) + ".log");
    for (int wait = 0; wait < 600 && winner.exitCode < 0; ++wait) {
        if (fs::exists(winnerLog) &&
            test::ReadFileBytes(winnerLog).find("Start Convert") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(winnerPid, SIGTERM);
    for (Run& run : runs) run.thread.join();
    EXPECT_EQ(runs[loser].exitCode.load(), 2);
    EXPECT_TRUE(winnerStillRunning);
    EXPECT_EQ(winner.exitCode.load(), 1);  // stopped by the signal
    const std::string told = "session " + session + " is already running (pid " +
                             std::to_string(winnerPid) + ")";
    EXPECT_NE(test::ReadFileBytes(runs[loser].output).find(told), std::string::npos)
        << test::ReadFileBytes(runs[loser].output);
    Lines loserLog = test::RunLogEntries(dir_ / ("run" + std::to_string(loser) + ".log"));
    EXPECT_TRUE(Holds(loserLog, "[error]\t" + told)) << ::testing::PrintToString(loserLog);
    EXPECT_FALSE(Holds(loserLog, "Start Convert"));
}

// A table of kSliceRows rows for the slice tests: IDs 1..kSliceRows, and
// every 250th row's NOTE a JSON text that does not parse (a failed row).
constexpr int kSliceRows = 2000;
constexpr int kBadSliceRows = kSliceRows / 250;

std::string SliceTableSql() {
    return "CREATE TABLE SLICED (ID NUMBER(6), NAME VARCHAR2(20), NOTE VARCHAR2(20));"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(kSliceRows) +
           ") INSERT INTO SLICED SELECT i, 'N' || i, "
           "CASE WHEN i % 250 = 0 THEN '{\"broken\": }' ELSE 'ok' END FROM n;";
}

// The IDs of the documents, sorted; a duplicate shows as a repeated ID.
std::vector<long> DocumentIds(const Lines& documents) {
    std::vector<long> ids;
    for (const std::string& document : documents) {
        std::size_t at = document.find("ID=int64:");
        ids.push_back(at == std::string::npos ? -1 : std::stol(document.substr(at + 9)));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<long> IdsExceptBad() {
    std::vector<long> ids;
    for (long id = 1; id <= kSliceRows; ++id)
        if (id % 250 != 0) ids.push_back(id);
    return ids;
}

std::string SliceReckoning(int read, int acknowledged, int rejected) {
    return "Reckoning SLICED: read " + std::to_string(read) + ", acknowledged " +
           std::to_string(acknowledged) + ", rejected " + std::to_string(rejected) +
           ", unknown 0";
}

// One table read as 1, 2 and 4 slices gives the same documents: every row
// once, none missing, with slices by the hash of the row's address and by
// ranges of a numeric key (whose NULLs go to one slice); the account, the
// bad-rows file and the type report add up over the slices.
TEST_P(CommandLineRunTest, SlicesReadEveryRowOnce) {
    constexpr int kNullIds = 3;
    oracle_.RunSql("SCOTT", SliceTableSql() +
                                "INSERT INTO SLICED VALUES (NULL, 'a', 'ok'), (NULL, 'b', 'ok'), "
                                "(NULL, 'c', 'ok');");
    std::vector<long> ids(kNullIds, -1);
    for (long id : IdsExceptBad()) ids.push_back(id);
    const int rows = kSliceRows + kNullIds;
    for (const char* sliceBy : {"", "ID"})
        for (int slices : {1, 2, 4}) {
            SCOPED_TRACE("parallel=" + std::to_string(slices) + " SliceBy=" + sliceBy);
            std::string collection =
                Collection("sliced" + std::to_string(slices) + (*sliceBy ? "key" : ""));
            Keys keys{{"SourceTable", "SLICED"},   {"Collection", collection},
                      {"LoadType", "Append"},      {"DestFields", "ID|NAME|NOTE"},
                      {"ErrorsToAllow", "0"},      {"Parallel", std::to_string(slices)}};
            if (*sliceBy) keys.push_back({"SliceBy", sliceBy});
            std::string session = SessionFile("sliced.uld", "TableToMongoCollection", keys);
            fs::remove(BadFile("scott.sliced"));
            RunResult run = Run(session);
            EXPECT_EQ(run.exitCode, 1) << run.output;  // the failed rows make the item partly done
            EXPECT_TRUE(Holds(run.log, SliceReckoning(rows, rows - kBadSliceRows, kBadSliceRows)))
                << ::testing::PrintToString(run.log);
            EXPECT_EQ(Holds(run.log, "[info]\tReading " + std::to_string(slices) +
                                         " slices side by side"),
                      slices > 1);
            EXPECT_EQ(Holds(run.log, "[info]\tSlices by ranges of ID from 1 to 2000"),
                      slices > 1 && *sliceBy);
            EXPECT_TRUE(Holds(run.log, "  ID: long " + std::to_string(kSliceRows - kBadSliceRows) +
                                           ", null " + std::to_string(kNullIds)))
                << ::testing::PrintToString(run.log);
            EXPECT_EQ(DocumentIds(Documents(collection)), ids);
            std::string bad = test::ReadFileBytes(BadFile("scott.sliced"));
            EXPECT_EQ(std::count(bad.begin(), bad.end(), '\n'), kBadSliceRows) << bad;
            EXPECT_EQ(bad.rfind("\xEF\xBB\xBF", 0), 0u);
            EXPECT_EQ(bad.find("\xEF\xBB\xBF", 1), std::string::npos);
            for (const auto& entry : fs::directory_iterator(dir_ / "docs" / "Quarlen"))
                EXPECT_EQ(entry.path().extension(), ".csv") << "a slice's file is left";
        }
}

// With Replace the slices load one scratch collection, which takes the
// target's place only when the item ended complete; the error allowance
// counts the failed rows of all slices together, so that going over it
// leaves yesterday's collection as it was.
TEST_P(CommandLineRunTest, SlicesReplaceOnlyWhenTheWholeItemSucceeded) {
    oracle_.RunSql("SCOTT", SliceTableSql() + "CREATE TABLE OLD (ID NUMBER(6));"
                                              "INSERT INTO OLD VALUES (-1);");
    std::string collection = Collection("replaced");
    std::string old = SessionFile("old.uld", "TableToMongoCollection",
                                  {{"SourceTable", "OLD"},
                                   {"Collection", collection},
                                   {"LoadType", "Append"},
                                   {"DestFields", "ID"}});
    ASSERT_EQ(Run(old).exitCode, 0);
    auto replace = [&](int allowed) {
        return SessionFile("replace.uld", "TableToMongoCollection",
                           {{"SourceTable", "SLICED"},
                            {"Collection", collection},
                            {"LoadType", "Replace"},
                            {"DestFields", "ID|NAME|NOTE"},
                            {"ErrorsToAllow", std::to_string(allowed)},
                            {"Parallel", "4"}});
    };
    // No slice alone holds more than the allowance of failed rows; together they do.
    RunResult over = Run(replace(kBadSliceRows - 2));
    EXPECT_EQ(over.exitCode, 1) << over.output;
    EXPECT_TRUE(Holds(over.log, "Maxinum error count (" + std::to_string(kBadSliceRows - 2) +
                                    ") exceeded. "))
        << ::testing::PrintToString(over.log);
    EXPECT_EQ(DocumentIds(Documents(collection)), std::vector<long>{-1});

    RunResult within = Run(replace(kBadSliceRows));
    EXPECT_EQ(within.exitCode, 1) << within.output;
    EXPECT_EQ(DocumentIds(Documents(collection)), IdsExceptBad());
    EXPECT_TRUE(Holds(within.log, SliceReckoning(kSliceRows, kSliceRows - kBadSliceRows,
                                                 kBadSliceRows)))
        << ::testing::PrintToString(within.log);
}

// In a session of several tables a table may have its own number of
// slices (ItemParallel, letter case ignored); the others keep the session's
// Parallel, and parallel= on the command line sets one number for all.
TEST_P(CommandLineRunTest, ATableOfManyHasItsOwnNumberOfSlices) {
    oracle_.RunSql("SCOTT", SliceTableSql());
    auto slicesRead = [](const Lines& log) {
        std::vector<std::string> read;
        for (const std::string& line : log)
            if (line.rfind("[info]\tReading ", 0) == 0) read.push_back(line.substr(15));
        return read;
    };
    const std::string threeSlices = "3 slices side by side", twoSlices = "2 slices side by side";
    struct Case {
        std::string name, parameters;
        std::vector<std::string> read;
    };
    const Case cases[] = {{"own", "", {threeSlices}},
                          {"all", " parallel=2", {twoSlices, twoSlices}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string sliced = Collection(c.name + "_sliced"), dept = Collection(c.name + "_dept");
        std::string session = SessionFile(
            c.name + ".ula", "TableSetToMongoCollectionSet",
            {{"SelectedItems", "SLICED,DEPT"},
             {"LoadType", "Append"},
             {"ErrorsToAllow", std::to_string(kBadSliceRows)},
             {"CollectionMaps", "-1;SLICED;" + sliced + "|-1;DEPT;" + dept},
             {"ItemParallel", "sliced=3"}});
        std::string command = DocumentsEnv() + ShellQuoted(QUARLEN_PROGRAM) + " " +
                              ShellQuoted("session=" + session) + " " +
                              ShellQuoted("logfile=" + LogFile()) + c.parameters;
        for (const std::string& param : LogonParams()) command += " " + ShellQuoted(param);
        RunResult run = RunShell(command);
        EXPECT_EQ(run.exitCode, 1) << run.output;  // the failed rows of SLICED
        EXPECT_EQ(slicesRead(run.log), c.read) << ::testing::PrintToString(run.log);
        EXPECT_EQ(DocumentIds(Documents(sliced)), IdsExceptBad());
        EXPECT_EQ(Documents(dept).size(), 3u);
    }
}

// partition=K/N: N processes at once, each reading its part of every item
// into one collection; each exit code speaks for its part, the parts add up
// to the table, and a Replace is refused before anything is written.
TEST_P(CommandLineRunTest, PartitionsShareATable) {
    oracle_.RunSql("SCOTT", SliceTableSql());
    std::string collection = Collection("parts");
    auto session = [&](const std::string& loadType) {
        return SessionFile("parts.uld", "TableToMongoCollection",
                           {{"SourceTable", "SLICED"},
                            {"Collection", collection},
                            {"LoadType", loadType},
                            {"DestFields", "ID|NAME|NOTE"},
                            {"ErrorsToAllow", "0"}});
    };
    std::string append = session("Append");
    constexpr int kParts = 3;
    std::string script;
    for (int k = 0; k < kParts; ++k) {
        std::string part = std::to_string(k);
        std::string command = DocumentsEnv() + ShellQuoted(QUARLEN_PROGRAM) + " " +
                              ShellQuoted("session=" + append) + " " +
                              ShellQuoted("logfile=" + (dir_ / ("part" + part + ".log")).string()) +
                              " partition=" + part + "/" + std::to_string(kParts) +
                              (k == 1 ? " parallel=2" : "");
        for (const std::string& param : LogonParams()) command += " " + ShellQuoted(param);
        script += "(" + command + " >/dev/null 2>&1; echo $? > " +
                  ShellQuoted((dir_ / ("part" + part + ".rc")).string()) + ") & ";
    }
    std::string output;
    ASSERT_EQ(test::RunCommand(script + "wait", &output), 0) << output;
    int read = 0;
    for (int k = 0; k < kParts; ++k) {
        std::string part = std::to_string(k);
        Lines log = test::RunLogEntries(dir_ / ("part" + part + ".log"));
        auto line = std::find_if(log.begin(), log.end(), [](const std::string& entry) {
            return entry.rfind("Reckoning SLICED: read ", 0) == 0;
        });
        ASSERT_NE(line, log.end()) << ::testing::PrintToString(log);
        int partRead = std::stoi(line->substr(std::string("Reckoning SLICED: read ").size()));
        EXPECT_GT(partRead, 0);
        EXPECT_LT(partRead, kSliceRows);
        read += partRead;
        // A part exits 0 when none of its rows failed.
        int code = std::stoi(test::ReadFileBytes(dir_ / ("part" + part + ".rc")));
        EXPECT_EQ(code, line->find("rejected 0,") != std::string::npos ? 0 : 1) << *line;
    }
    EXPECT_EQ(read, kSliceRows);
    EXPECT_EQ(DocumentIds(Documents(collection)), IdsExceptBad());

    std::string command = DocumentsEnv() + ShellQuoted(QUARLEN_PROGRAM) + " " +
                          ShellQuoted("session=" + session("Replace")) + " " +
                          ShellQuoted("logfile=" + LogFile()) + " partition=0/2";
    for (const std::string& param : LogonParams()) command += " " + ShellQuoted(param);
    RunResult refused = RunShell(command);
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(Holds(refused.log,
                      "Load type Replace cannot run under partition=: no one process knows that "
                      "the others succeeded. Drop the collection first and load with Append, or "
                      "load into a fresh collection."))
        << ::testing::PrintToString(refused.log);
    EXPECT_EQ(Documents(collection).size(), IdsExceptBad().size());
}

INSTANTIATE_TEST_SUITE_P(Peers, CommandLineRunTest, ::testing::ValuesIn(kPeers),
                         [](const auto& info) { return std::string(info.param.name); });

// preview=3 prints, for each session kind, the documents that a run of the
// same session then writes, read back with pymongo; it needs no MongoDB
// logon, and it writes nothing, not even the drop of a "Replace".
TEST_P(CommandLineRunTest, PreviewPrintsTheDocumentsTheRunThenWrites) {
    struct Case {
        std::string file, kind;
        Keys keys;
        Lines counts;  // collection:documents, in the preview's order
    };
    const Case cases[] = {
        {"emp.uld", "TableToMongoCollection",
         {{"SourceTable", "EMP"}, {"Collection", Collection("emp")}, {"LoadType", "Replace"},
          {"DestFields", kEmpFields}},
         {Collection("emp") + ":3"}},
        {"dept.ulq", "QueryToMongoCollection",
         {{"Sql", "select DNAME, DEPTNO * 2 AS TWICE from SCOTT.DEPT order by DEPTNO"},
          {"Collection", Collection("query")}, {"LoadType", "Replace"},
          {"DestFields", "name|twice"}},
         {Collection("query") + ":3"}},
        {"set.uls", "TableSetToMongoCollection",
         {{"SelectedItems", "DEPT,DEPT2"}, {"SourceTable", "DEPT"},
          {"Collection", Collection("all")}, {"LoadType", "Replace"},
          {"DestFields", "DEPTNO|DNAME|LOC"}},
         {Collection("all") + ":6"}},
        {"set.ula", "TableSetToMongoCollectionSet",
         {{"SelectedItems", "DEPT,DEPT2"}, {"LoadType", "Replace"},
          {"CollectionMaps",
           "-1;DEPT;" + Collection("dept") + "|-1;DEPT2;" + Collection("dept2")}},
         {Collection("dept") + ":3", Collection("dept2") + ":3"}},
    };
    const fs::path shown = dir_ / "preview.json", errors = dir_ / "preview.err";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string session = SessionFile(c.file, c.kind, c.keys);
        std::string command = ShellQuoted(QUARLEN_PROGRAM) + " " +
                              ShellQuoted("session=" + session) + " preview=3";
        for (const char* param : {"oracle_username=SCOTT", "oracle_password=tiger",
                                  "oracle_database=FAKEDB"})
            command += std::string(" ") + param;
        std::string output;
        EXPECT_EQ(test::RunCommand("(" + command + " >" + ShellQuoted(shown.string()) + " 2>" +
                                   ShellQuoted(errors.string()) + ")"),
                  0)
            << test::ReadFileBytes(errors);
        for (const std::string& count : c.counts) {
            std::string collection = count.substr(0, count.rfind(':'));
            EXPECT_EQ(Documents(collection), Lines{}) << "the preview wrote to " << collection;
        }
        RunResult run = Run(session);
        EXPECT_LE(run.exitCode, 1) << ::testing::PrintToString(run.log);
        std::string command2 = std::string(QUARLEN_SYSTEM_PYTHON) + " " + QUARLEN_SOURCE_DIR +
                               "/tests/e2e/compare_preview.py " + peer_->Host() + " " +
                               std::to_string(peer_->Port()) + " sales";
        if (*GetParam().user)
            command2 += std::string(" ") + GetParam().user + " " + GetParam().password + " " +
                        GetParam().mechanism;
        command2 += " -- " + ShellQuoted(shown.string());
        for (const std::string& count : c.counts) command2 += " " + ShellQuoted(count);
        EXPECT_EQ(test::RunCommand(command2 + " 2>&1", &output), 0)
            << output << test::ReadFileBytes(shown);
    }
}

// A row that would fail shows its reason and makes the preview's exit code 1;
// the other rows are still shown.
TEST_P(CommandLineRunTest, PreviewOfARowThatWouldFailExitsWithOne) {
    std::string session = SessionFile("emp.uld", "TableToMongoCollection",
                                      {{"SourceTable", "EMP"},
                                       {"Collection", Collection("emp")},
                                       {"DestFields", kEmpFields}});
    std::string output;
    int code = test::RunCommand("(" + ShellQuoted(QUARLEN_PROGRAM) + " " +
                                    ShellQuoted("session=" + session) +
                                    " preview=5 oracle_username=SCOTT oracle_password=tiger "
                                    "oracle_database=FAKEDB 2>/dev/null)",
                                &output);
    EXPECT_EQ(code, 1) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 4) << output;
    RunResult shown = RunShell("(" + ShellQuoted(QUARLEN_PROGRAM) + " " +
                               ShellQuoted("session=" + session) +
                               " preview=5 oracle_username=SCOTT oracle_password=tiger "
                               "oracle_database=FAKEDB >/dev/null)");
    EXPECT_NE(shown.output.find("EMP, Row 4: JSON Unrecognized value type"), std::string::npos)
        << shown.output;
    EXPECT_EQ(Documents(Collection("emp")), Lines{});
}

// The run log and the run's standard error show each item's type report:
// a character column holding numbers in some rows and words in others is
// warned of.
TEST_P(CommandLineRunTest, TypeReportWarnsOfAColumnOfMixedTypes) {
    oracle_.RunSql("SCOTT",
                   "CREATE TABLE MIXED (ID NUMBER(4), CODE VARCHAR2(10));"
                   "INSERT INTO MIXED VALUES (1, '12'), (2, 'abc'), (3, NULL), (4, '7');");
    std::string session = SessionFile("mixed.uld", "TableToMongoCollection",
                                      {{"SourceTable", "MIXED"},
                                       {"Collection", Collection("mixed")},
                                       {"DestFields", "ID|CODE"}});
    RunResult run = Run(session);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
    Lines report;
    for (const std::string& line : run.log)
        if (line.rfind("Field types", 0) == 0 || line.rfind("  ", 0) == 0 ||
            line.rfind("Warning: field", 0) == 0)
            report.push_back(line);
    EXPECT_EQ(report, (Lines{"Field types of MIXED:", "  ID: long 4",
                             "  CODE: long 2, string 1, null 1",
                             "Warning: field CODE of MIXED arrived as more than one type: long "
                             "2, string 1, null 1"}));
}

// One "EmbedN" section of a session file.
struct EmbedSection {
    std::string item, under, kind, table, constraint, keys, relatedKeys, field, omitEmpty;
};

std::string EmbedSectionsText(const std::vector<EmbedSection>& embeds) {
    std::string text;
    for (std::size_t i = 0; i < embeds.size(); ++i) {
        const EmbedSection& e = embeds[i];
        text += "[Embed" + std::to_string(i + 1) + "]\nItem=" + e.item + "\nUnder=" + e.under +
                "\nKind=" + e.kind + "\nOwner=SHOP\nTable=" + e.table +
                "\nConstraint=" + e.constraint + "\nKeys=" + e.keys +
                "\nRelatedKeys=" + e.relatedKeys + "\nField=" + e.field +
                "\nOmitEmpty=" + e.omitEmpty + "\nFieldsMap=\n";
    }
    return text;
}

// Columns of EMP and ORDERS chosen by their places, for the fields the tests name.
const Keys kEmpColumns = {{"Columns", "1|2|6"}, {"SelectedColumnNames", "EMPNO|ENAME|DEPTNO"}};
const Keys kOrderColumns = {{"Columns", "1|2|4"},
                            {"SelectedColumnNames", "ORDER_ID|CUSTOMER|TOTAL"}};

class EmbeddingRunTest : public CommandLineRunTest {
protected:
    void SetUp() override {
        CommandLineRunTest::SetUp();
        if (IsSkipped()) return;
        test::CreateDeptEmpSchema(oracle_);
    }

    // A table-to-collection session of SHOP's table with the embeds.
    std::string EmbeddingSession(const std::string& file, const std::string& table,
                                 const std::string& fields, const std::vector<EmbedSection>& embeds,
                                 const Keys& more = {}) const {
        Keys keys = {{"SourceTable", table},
                     {"Collection", Collection(LowerAscii(table))},
                     {"LoadType", "Replace"},
                     {"DestFields", fields}};
        for (const auto& [key, value] : more) {
            auto same = std::find_if(keys.begin(), keys.end(),
                                     [&](const auto& entry) { return entry.first == key; });
            if (same != keys.end())
                same->second = value;
            else
                keys.emplace_back(key, value);
        }
        std::string session = SessionFile(file, "TableToMongoCollection", keys, "SHOP");
        test::WriteFileBytes(session, test::ReadFileBytes(session) + EmbedSectionsText(embeds));
        return session;
    }

    // preview=3 of the session, which must write nothing, then a run, whose
    // first three documents must be the ones the preview showed.
    void ExpectPreviewShowsWhatTheRunWrites(const std::string& session,
                                            const std::string& collection) {
        const fs::path shown = dir_ / "preview.json", errors = dir_ / "preview.err";
        std::string command = ShellQuoted(QUARLEN_PROGRAM) + " " +
                              ShellQuoted("session=" + session) +
                              " preview=3 oracle_username=SCOTT oracle_password=tiger "
                              "oracle_database=FAKEDB";
        EXPECT_EQ(test::RunCommand("(" + command + " >" + ShellQuoted(shown.string()) + " 2>" +
                                   ShellQuoted(errors.string()) + ")"),
                  0)
            << test::ReadFileBytes(errors);
        EXPECT_EQ(Documents(collection), Lines{}) << "the preview wrote to " << collection;
        RunResult run = Run(session);
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
        std::string compare = std::string(QUARLEN_SYSTEM_PYTHON) + " " + QUARLEN_SOURCE_DIR +
                              "/tests/e2e/compare_preview.py " + peer_->Host() + " " +
                              std::to_string(peer_->Port()) + " sales";
        if (*GetParam().user)
            compare += std::string(" ") + GetParam().user + " " + GetParam().password + " " +
                       GetParam().mechanism;
        compare += " -- " + ShellQuoted(shown.string()) + " " + ShellQuoted(collection + ":3");
        std::string output;
        EXPECT_EQ(test::RunCommand(compare + " 2>&1", &output), 0)
            << output << test::ReadFileBytes(shown);
    }
};

// Each department holds its employees as an array, the foreign-key column
// left out; a department without employees has an empty array, or, with
// OmitEmpty, no field. (The children of one parent come in the order the
// database returns them: either order of RESEARCH's two is right.)
TEST_P(EmbeddingRunTest, ChildrenBecomeAnArrayOfSubDocuments) {
    std::string session = EmbeddingSession(
        "dept.uld", "DEPT", "DEPTNO|DNAME|LOC",
        {{"SHOP.DEPT", "0", "Children", "EMP", "FK_EMP_2", "DEPTNO", "DEPTNO", "emp", "0"},
         {"SHOP.DEPT", "0", "Children", "EMP", "FK_EMP_2", "DEPTNO", "DEPTNO", "staff", "1"}});
    RunResult run = Run(session);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
    const std::string king =
        "doc:{EMPNO=int64:7839, ENAME=string:KING, JOB=string:PRESIDENT, SAL=double:5000.0}";
    const std::string jones =
        "doc:{EMPNO=int64:7566, ENAME=string:JONES, JOB=string:MANAGER, MGR=int64:7839, "
        "SAL=double:2975.0}";
    const std::string smith =
        "doc:{EMPNO=int64:7369, ENAME=string:SMITH, JOB=string:CLERK, MGR=int64:7566, "
        "SAL=double:800.0}";
    const std::string allen =
        "doc:{EMPNO=int64:7499, ENAME=string:ALLEN, JOB=string:SALESMAN, MGR=int64:7839, "
        "SAL=double:1600.5}";
    auto both = [](const std::string& children) {
        return " | emp=array:[" + children + "] | staff=array:[" + children + "]";
    };
    Lines documents = Documents(Collection("dept"));
    ASSERT_EQ(documents.size(), 4u) << ::testing::PrintToString(documents);
    const std::string research = "DEPTNO=int64:20 | DNAME=string:RESEARCH | LOC=string:DALLAS";
    EXPECT_TRUE(documents[1] == research + both(jones + ", " + smith) ||
                documents[1] == research + both(smith + ", " + jones))
        << documents[1];
    documents.erase(documents.begin() + 1);
    EXPECT_EQ(documents,
              (Lines{"DEPTNO=int64:10 | DNAME=string:ACCOUNTING | LOC=string:NEW YORK" + both(king),
                     "DEPTNO=int64:30 | DNAME=string:SALES | LOC=string:CHICAGO" + both(allen),
                     "DEPTNO=int64:40 | DNAME=string:OPERATIONS | LOC=string:BOSTON | "
                     "emp=array:[]"}));
    EXPECT_TRUE(Holds(run.log, "Reckoning DEPT: read 4, acknowledged 4, rejected 0, unknown 0"))
        << ::testing::PrintToString(run.log);
    EXPECT_TRUE(Holds(run.log, "  emp.MGR: long 3, null 1")) << ::testing::PrintToString(run.log);
}

// Each employee holds its department as a sub-document (the referenced
// row keeps its key); a null key leaves the field null, or, with OmitEmpty,
// out.
TEST_P(EmbeddingRunTest, AParentBecomesASubDocument) {
    std::string session = EmbeddingSession(
        "emp.uld", "EMP", "EMPNO|ENAME|DEPTNO",
        {{"SHOP.EMP", "0", "Parent", "DEPT", "FK_EMP_2", "DEPTNO", "DEPTNO", "dept", "0"},
         {"SHOP.EMP", "0", "Parent", "DEPT", "FK_EMP_2", "DEPTNO", "DEPTNO", "home", "1"}},
        kEmpColumns);
    RunResult run = Run(session);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
    auto dept = [](const std::string& no, const std::string& name, const std::string& loc) {
        const std::string doc =
            "doc:{DEPTNO=int64:" + no + ", DNAME=string:" + name + ", LOC=string:" + loc + "}";
        return " | dept=" + doc + " | home=" + doc;
    };
    Lines documents = Documents(Collection("emp"));
    std::sort(documents.begin(), documents.end());
    EXPECT_EQ(documents,
              (Lines{"EMPNO=int64:7369 | ENAME=string:SMITH | DEPTNO=int64:20" +
                         dept("20", "RESEARCH", "DALLAS"),
                     "EMPNO=int64:7499 | ENAME=string:ALLEN | DEPTNO=int64:30" +
                         dept("30", "SALES", "CHICAGO"),
                     "EMPNO=int64:7566 | ENAME=string:JONES | DEPTNO=int64:20" +
                         dept("20", "RESEARCH", "DALLAS"),
                     "EMPNO=int64:7839 | ENAME=string:KING | DEPTNO=int64:10" +
                         dept("10", "ACCOUNTING", "NEW YORK"),
                     "EMPNO=int64:7900 | ENAME=string:JAMES | dept=null"}));
}

// The embeds of an order, three levels deep with a composite key.
const std::vector<EmbedSection> kOrderEmbeds = {
    {"SHOP.ORDERS", "0", "Children", "ORDER_LINES", "FK_ORDER_LINES_1", "ORDER_ID", "ORDER_ID",
     "lines", "0"},
    {"SHOP.ORDERS", "1", "Children", "LINE_NOTES", "FK_LINE_NOTES_1", "ORDER_ID|LINE_NO",
     "ORDER_ID|LINE_NO", "notes", "0"}};

// Orders hold their lines, lines their notes; an order without lines and a
// line without notes have empty arrays, and a note of no line is in none.
TEST_P(EmbeddingRunTest, NestingThreeLevelsDeep) {
    test::CreateOrderSchema(oracle_, {3, 2, 2, 0});
    std::string session =
        EmbeddingSession("orders.uld", "ORDERS", "ORDER_ID|CUSTOMER|TOTAL", kOrderEmbeds,
                         kOrderColumns);
    RunResult run = Run(session);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
    auto line = [](int order, int line, const std::string& notes) {
        const std::string no = std::to_string(line);
        return "doc:{LINE_NO=int64:" + no + ", PRODUCT=string:product " + std::to_string(order) +
               "-" + no + ", QTY=int64:" + no + ", PRICE=double:" + (line == 1 ? "2.25" : "4.5") +
               ", notes=array:[" + notes + "]}";
    };
    auto note = [](int id) {
        return "doc:{NOTE_ID=int64:" + std::to_string(id) + ", NOTE=string:note " +
               std::to_string(id) + "}";
    };
    EXPECT_EQ(Documents(Collection("orders")),
              (Lines{"ORDER_ID=int64:1 | CUSTOMER=string:customer 1 | TOTAL=double:10.5 | "
                     "lines=array:[" +
                         line(1, 1, note(1) + ", " + note(2)) + ", " + line(1, 2, "") + "]",
                     "ORDER_ID=int64:2 | CUSTOMER=string:customer 2 | TOTAL=double:21.0 | "
                     "lines=array:[" +
                         line(2, 1, note(5) + ", " + note(6)) + ", " + line(2, 2, "") + "]",
                     "ORDER_ID=int64:3 | CUSTOMER=string:customer 3 | TOTAL=double:31.5 | "
                     "lines=array:[]"}));
    EXPECT_TRUE(Holds(run.log, "  lines.notes.NOTE: string 4")) << ::testing::PrintToString(run.log);
}

// An order whose lines take more than 16 MiB fails its row into the
// bad-rows file, saying how many embedded rows its document held; the other
// orders are written, the row counts against the error allowance and the
// exit code is that of any failed row.
TEST_P(EmbeddingRunTest, ADocumentTooLargeFailsItsRowAndTheRestIsWritten) {
    test::OrderSchemaRows rows{3, 2, 2, 17 * 1024 * 1024};
    test::CreateOrderSchema(oracle_, rows);
    const std::vector<EmbedSection> lines = {kOrderEmbeds.front()};
    std::string session =
        EmbeddingSession("orders.uld", "ORDERS", "ORDER_ID|CUSTOMER", lines,
                         {{"ErrorsToAllow", "1"}, {"Columns", "1|2"},
                          {"SelectedColumnNames", "ORDER_ID|CUSTOMER"}});
    RunResult run = Run(session);
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run.log);
    Lines documents = Documents(Collection("orders"));
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[2], "ORDER_ID=int64:3 | CUSTOMER=string:customer 3 | lines=array:[]");
    EXPECT_EQ(test::ReadFileBytes(BadFile("shop.orders")),
              "\xEF\xBB\xBF\"4\",\"customer 4\"\r\n");
    const std::string count = std::to_string((rows.bigOrderBytes + 3999) / 4000);
    std::string told;
    for (const std::string& line : run.log)
        if (line.find("embedded rows") != std::string::npos) told += line;
    EXPECT_NE(told.find(" bytes with " + count +
                        " embedded rows; MongoDB stores documents of at most "),
              std::string::npos)
        << ::testing::PrintToString(run.log);
    EXPECT_TRUE(Holds(run.log, "Reckoning ORDERS: read 4, acknowledged 3, rejected 1, unknown 0"))
        << ::testing::PrintToString(run.log);
}

// preview=3 shows the nested documents a run then writes, for both kinds
// and three levels deep.
TEST_P(EmbeddingRunTest, PreviewShowsTheNestedDocumentsTheRunWrites) {
    test::CreateOrderSchema(oracle_, {3, 2, 2, 0});
    ExpectPreviewShowsWhatTheRunWrites(
        EmbeddingSession(
            "dept.uld", "DEPT", "DEPTNO|DNAME|LOC",
            {{"SHOP.DEPT", "0", "Children", "EMP", "FK_EMP_2", "DEPTNO", "DEPTNO", "emp", "0"}}),
        Collection("dept"));
    ExpectPreviewShowsWhatTheRunWrites(
        EmbeddingSession(
            "emp.uld", "EMP", "EMPNO|ENAME|DEPTNO",
            {{"SHOP.EMP", "0", "Parent", "DEPT", "FK_EMP_2", "DEPTNO", "DEPTNO", "dept", "0"}},
            kEmpColumns),
        Collection("emp"));
    ExpectPreviewShowsWhatTheRunWrites(
        EmbeddingSession("orders.uld", "ORDERS", "ORDER_ID|CUSTOMER|TOTAL", kOrderEmbeds,
                         kOrderColumns),
        Collection("orders"));
}

// The saved session of the fixtures, whose embeds reload and save unchanged
// (tests/app/session_file_round_trip_test.cpp), runs: its field maps choose
// and rename the related columns.
TEST_P(EmbeddingRunTest, ASavedSessionWithEmbedsRuns) {
    test::CreateOrderSchema(oracle_);
    const fs::path session = dir_ / "shop_orders_embed.uld";
    test::WriteFileBytes(session, test::ReadFileBytes(std::string(QUARLEN_SOURCE_DIR) +
                                                      "/tests/fixtures/sessions/"
                                                      "shop_orders_embed.uld"));
    RunResult run = Run(session.string());
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.log);
    Lines documents = Documents("orders");
    ASSERT_EQ(documents.size(), 4u) << ::testing::PrintToString(run.log);
    EXPECT_NE(documents[0].find(" | lines=array:[doc:{LINE_NO=int64:1, PRODUCT=string:product 1-1, "
                                "QTY=int64:1, PRICE=double:2.25, notes=array:[doc:{NOTE_ID=int64:1, "
                                "text=string:note 1}, doc:{NOTE_ID=int64:2, text=string:note 2}]}, "
                                "doc:{LINE_NO=int64:2, "),
              std::string::npos)
        << documents[0];
}

INSTANTIATE_TEST_SUITE_P(Peers, EmbeddingRunTest, ::testing::ValuesIn(kPeers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarlen
