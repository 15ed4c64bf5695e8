// Queries through the test OCI library: fetching in blocks of the fetch
// size, the text of every value type, record counts and statement errors.
#include "dbaccess/db_query.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dbaccess/db_connection.h"
#include "dbaccess/db_error.h"
#include "support/error_text.h"
#include "support/fake_oracle.h"

namespace quarlen {
namespace {

// Must match the upper bound 3000 written into the recursive insert in SetUp, since the fetch test
// checks that exactly this many rows come back; change both together.
constexpr int kManyRows = 3000;

// Gives each test a new fake server holding table BIG with rows ID 1..3000, NAME 'row <ID>', and a
// connection that logs on only after the table exists.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setup SQL uses SQLite's dialect (a recursive CTE and ||), not Oracle's. X runs from
        // 1 to 3000, so BIG gets 3000 rows in ID order.
        oracle_.RunSql(
            "SCOTT",
            "CREATE TABLE BIG (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(30));"
            "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 3000) "
            "INSERT INTO BIG SELECT X, 'row ' || X FROM N;");
        oracle_.Logon(connection_);
    }

    // rfind(prefix, 0) only looks at position 0, so this is a starts-with test. "fetch " therefore
    // skips "prefetch " lines, while "prepare" without a space matches any line beginning with it.
    std::vector<std::string> TraceStartingWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : oracle_.TraceLines()) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    // Reads each column of the current row as text, in column order. It needs a current row, since
    // AsString throws when there is none.
    std::vector<std::string> Row(TDBQuery& query) {
        std::vector<std::string> values;
        for (int i = 0; i < query.FieldCount(); ++i) values.push_back(query.AsString(i));
        return values;
    }

    // Declared before connection_, so it is destroyed after it: the connection always goes away
    // while the fake server still exists.
    test::FakeOracle oracle_;
    TDBConnection connection_;
};

// The parameter is the fetch size given to SetFetchRows.
class FetchSizeTest : public QueryTest, public ::testing::WithParamInterface<int> {};

TEST_P(FetchSizeTest, RowsArriveInBlocksOfTheFetchSizeOnlyWhenNeeded) {
    const int fetchRows = GetParam();
    TDBQuery query(connection_);
    query.SetFetchRows(fetchRows);
    query.SetSQL("select ID, NAME from BIG order by ID");
    // Cleared after SetSQL and just before Open, so the checks below see only the trace of opening
    // and reading.
    oracle_.ClearTrace();
    query.Open();

    // Opening fetched one block only.
    EXPECT_EQ(TraceStartingWith("prefetch "),
              std::vector<std::string>{"prefetch " + std::to_string(fetchRows)});
    // A fetch trace line reads "fetch <rows asked> <rows returned>", so a full block repeats the
    // fetch size twice.
    EXPECT_EQ(TraceStartingWith("fetch "),
              std::vector<std::string>{"fetch " + std::to_string(fetchRows) + " " +
                                       std::to_string(fetchRows)});
    // RecNo is 1-based. The loop leaves expected one past the last row, hence the expected - 1
    // below.
    int expected = 1;
    for (; !query.Eof(); query.Next(), ++expected) {
        ASSERT_EQ(query.RecNo(), expected);
        ASSERT_EQ(Row(query), (std::vector<std::string>{std::to_string(expected),
                                                        "row " + std::to_string(expected)}));
    }
    EXPECT_EQ(expected - 1, kManyRows);

    std::vector<std::string> fetches = TraceStartingWith("fetch ");
    // Worked numbers: with size 7, 3000 / 7 = 428 full blocks and a final "fetch 7 4". With size
    // 50, 60 full blocks and a final "fetch 50 0". With size 1, 3000 full blocks and a final
    // "fetch 1 0".
    const size_t fullBlocks = kManyRows / fetchRows;
    ASSERT_EQ(fetches.size(), fullBlocks + 1);  // the last call comes back short (or empty)
    for (size_t i = 0; i < fullBlocks; ++i) {
        EXPECT_EQ(fetches[i],
                  "fetch " + std::to_string(fetchRows) + " " + std::to_string(fetchRows));
    }
    // The last entry is the one at index fullBlocks, after the full blocks checked above. Its
    // returned count is the remainder, 3000 % fetchRows.
    EXPECT_EQ(fetches.back(),
              "fetch " + std::to_string(fetchRows) + " " + std::to_string(kManyRows % fetchRows));
    query.Next();  // past the end: no further fetch
    EXPECT_EQ(TraceStartingWith("fetch ").size(), fullBlocks + 1);
}

// 1 is the smallest accepted size, 7 does not divide 3000 so the last block is short, and 50 is
// the default, which divides 3000 so the last block is empty.
INSTANTIATE_TEST_SUITE_P(Sizes, FetchSizeTest, ::testing::Values(1, 7, 50));

// 0 and 65536 lie outside the accepted range. A refused value leaves the size at its default of
// 50.
TEST_F(QueryTest, FetchSizeOutsideItsRangeIsRefused) {
    TDBQuery query(connection_);
    EXPECT_THROW(query.SetFetchRows(0), std::runtime_error);
    EXPECT_THROW(query.SetFetchRows(65536), std::runtime_error);
    EXPECT_EQ(query.FetchRows(), 50);
}

// Builds table T with one column per value type and three rows: row 1 has ordinary values, row 2
// has zeros, negatives, day boundaries and empty values, and row 3 sets only ID, so every other
// column is NULL.
class ValueTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        oracle_.RunSql(
            "SCOTT",
            "CREATE TABLE T (ID NUMBER(5), N NUMBER, NS NUMBER(10,2), I INTEGER, BIGN NUMBER(38), "
            "V VARCHAR2(20), NV NVARCHAR2(10), C CHAR(5), D DATE, TS \"TIMESTAMP(3)\", "
            "TZ \"TIMESTAMP(3) WITH TIME ZONE\", LTZ \"TIMESTAMP(3) WITH LOCAL TIME ZONE\", R "
            "RAW(4), "
            "CL CLOB, BL BLOB);"
            "INSERT INTO T VALUES (1, 800, 1250.50, 42, CAST('123456789012345678901234567890' AS "
            "BLOB), "
            "'héllo wörld', 'ñ', 'ab', '2021-04-23 10:20:30', '2021-04-23 10:20:30.123456', "
            "'2021-04-23 10:20:30.123 +02:00', '2021-04-23 10:20:30.5 +02:00', X'0AFF', 'some "
            "text', X'00FF10');"
            "INSERT INTO T VALUES (2, 0.5, -0.25, -7, 0, 'x', NULL, 'abcde', '2021-12-31', "
            "'2021-12-31 23:59:59', '2021-12-31 23:30:00 -05:00', '2021-04-23T08:00:00Z', X'', '', "
            "X'');"
            "INSERT INTO T (ID) VALUES (3);");
        oracle_.Logon(connection_);
    }

    // Opens a query on the one row with that ID and reads the first row as text. The query is
    // local, so it is closed when this returns.
    std::vector<std::string> RowOf(int id) {
        TDBQuery query(connection_);
        query.SetSQL("select * from T where ID = " + std::to_string(id));
        query.Open();
        std::vector<std::string> values;
        for (int i = 0; i < query.FieldCount(); ++i) values.push_back(query.AsString(i));
        return values;
    }

    test::FakeOracle oracle_;
    TDBConnection connection_;
};

TEST_F(ValueTextTest, EveryTypeArrivesAsTheTextTheProgramReads) {
    // The expected texts show the rules. CHAR(5) is padded with spaces ("ab   "), DATE takes an
    // ISO form with T, and TIMESTAMP(3) keeps three fraction digits (.123456 becomes .123).
    // Time-zone timestamps are moved to UTC with Z (10:20:30.123 +02:00 becomes 08:20:30.123Z),
    // and RAW and BLOB come back as uppercase hex.
    EXPECT_EQ(RowOf(1), (std::vector<std::string>{
                            "1", "800", "1250.5", "42", "123456789012345678901234567890",
                            "héllo wörld", "ñ", "ab   ", "2021-04-23T10:20:30",
                            "2021-04-23T10:20:30.123", "2021-04-23T08:20:30.123Z",
                            "2021-04-23T08:20:30.500Z", "0AFF", "some text", "00FF10"}));
    // Row 2: 0.5 loses its leading zero (".5"). 23:30 -05:00 crosses into the next day UTC
    // ("2022-01-01T04:30:00.000Z"). A DATE without a time gets T00:00:00, and NULL, empty RAW,
    // CLOB and BLOB all read as "".
    EXPECT_EQ(RowOf(2), (std::vector<std::string>{"2", ".5", "-.25", "-7", "0", "x", "", "abcde",
                                                  "2021-12-31T00:00:00", "2021-12-31T23:59:59.000",
                                                  "2022-01-01T04:30:00.000Z",
                                                  "2021-04-23T08:00:00.000Z", "", "", ""}));
}

// Row 3 has only ID set. Because an empty value also reads as "" (row 2), only IsNull tells NULL
// apart from empty.
TEST_F(ValueTextTest, NullIsEmptyTextWithItsFlag) {
    TDBQuery query(connection_);
    query.SetSQL("select * from T where ID = 3");
    query.Open();
    EXPECT_FALSE(query.IsNull(0));
    for (int i = 1; i < query.FieldCount(); ++i) {
        EXPECT_TRUE(query.IsNull(i)) << query.Field(i).Name;
        EXPECT_EQ(query.AsString(i), "") << query.Field(i).Name;
    }
}

// "1 = 0" returns no rows but still describes every column: Eof is already true after Open, and
// RecNo is 0.
TEST_F(ValueTextTest, ColumnsAreDescribedWithNameAndType) {
    TDBQuery query(connection_);
    query.SetSQL("select * from T where 1 = 0");
    query.Open();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecNo(), 0);
    // Only NUMBER(5) maps to Integer. NUMBER, NUMBER(10,2), INTEGER and NUMBER(38) all map to
    // Float, and both kinds of time-zone timestamp map to TimeStampTZ.
    const std::vector<std::pair<std::string, TDBFieldType>> expected = {
        {"ID", TDBFieldType::Integer},     {"N", TDBFieldType::Float},
        {"NS", TDBFieldType::Float},       {"I", TDBFieldType::Float},
        {"BIGN", TDBFieldType::Float},     {"V", TDBFieldType::String},
        {"NV", TDBFieldType::String},      {"C", TDBFieldType::FixedChar},
        {"D", TDBFieldType::DateTime},     {"TS", TDBFieldType::TimeStamp},
        {"TZ", TDBFieldType::TimeStampTZ}, {"LTZ", TDBFieldType::TimeStampTZ},
        {"R", TDBFieldType::Bytes},        {"CL", TDBFieldType::Memo},
        {"BL", TDBFieldType::Blob}};
    ASSERT_EQ(query.FieldCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < query.FieldCount(); ++i) {
        EXPECT_EQ(query.Field(i).Name, expected[i].first);
        EXPECT_EQ(query.Field(i).DataType, expected[i].second) << expected[i].first;
    }
    // The lookup ignores case ("tz" finds TZ at index 10), and an unknown name gives -1 rather
    // than an exception.
    EXPECT_EQ(query.FieldIndex("tz"), 10);
    EXPECT_EQ(query.FieldIndex("nothing"), -1);
    // Size is the declared length: VARCHAR2(20) gives 20 and RAW(4) gives 4.
    EXPECT_EQ(query.Field(5).Size, 20);
    EXPECT_EQ(query.Field(12).Size, 4);
    EXPECT_THROW(query.AsString(0), EDatabaseError);  // no current row
    // There are 15 columns, so index 15 is one past the end, and Field reports that with
    // std::out_of_range.
    EXPECT_THROW(query.Field(15), std::out_of_range);
}

TEST_F(ValueTextTest, LargeObjectsLongerThanOneReadArriveWhole) {
    // Multi-byte characters make sure a piece never splits one.
    std::string clob;
    // Each piece is 5 characters and 11 UTF-8 bytes (1+2+3+4+1), so the CLOB holds 150000
    // characters in 330000 bytes, longer than one read.
    for (int i = 0; i < 30000; ++i) clob += "aé€𝄞 ";
    // zeroblob(200000) replaces the empty blob with 200000 zero bytes. As hex text that is 400000
    // '0' characters.
    oracle_.RunSql("SCOTT", "CREATE TABLE L (CL CLOB, BL BLOB); INSERT INTO L VALUES ('" + clob +
                                "', randomblob(0)); UPDATE L SET BL = zeroblob(200000);");
    TDBQuery query(connection_);
    query.SetSQL("select CL, BL from L");
    query.Open();
    EXPECT_EQ(query.AsString(0), clob);
    EXPECT_EQ(query.AsString(1), std::string(400000, '0'));
}

// NCHAR, NVARCHAR2 and NCLOB values are defined with the national
// character set form (the test library refuses a national column without it,
// ORA-12704), and every LOB read names the environment's character set, so
// that an NLS_LANG of another character set changes nothing (a read naming
// character set 0 would take NLS_LANG's and the library would refuse it).
TEST_F(ValueTextTest, NationalColumnsAndLobsKeepTheirCharacterSets) {
    oracle_.RunSql("SCOTT",
                   "CREATE TABLE NAT (NV NVARCHAR2(10), NC NCHAR(3), NCL NCLOB, CL CLOB);"
                   "INSERT INTO NAT VALUES ('Grüße', 'ñ', 'Ünïcode 𝄞', 'çà');");
    test::ScopedEnvironment lang("NLS_LANG", std::string("AMERICAN_AMERICA.US7ASCII"));
    test::ScopedEnvironment nchar("NLS_NCHAR", std::string("US7ASCII"));
    oracle_.ClearTrace();
    TDBQuery query(connection_);
    query.SetSQL("select NV, NC, NCL, CL from NAT");
    query.Open();
    EXPECT_EQ((std::vector<std::string>{query.AsString(0), query.AsString(1), query.AsString(2),
                                        query.AsString(3)}),
              (std::vector<std::string>{"Grüße", "ñ  ", "Ünïcode 𝄞", "çà"}));
    // One pass over the trace collects both kinds of line.
    std::vector<std::string> forms, reads;
    for (const std::string& line : oracle_.TraceLines()) {
        if (line.rfind("define charset form ", 0) == 0) forms.push_back(line);
        if (line.rfind("lob read ", 0) == 0) reads.push_back(line);
    }
    // Exactly three lines, one each for NV, NC and NCL. The plain CLOB column CL gets no charset
    // form line.
    EXPECT_EQ(forms, std::vector<std::string>(3, "define charset form 2"));
    // One read per LOB in select order, NCL then CL. Both name the same character set, with
    // national form 2 for NCL and form 1 for CL.
    EXPECT_EQ(reads, (std::vector<std::string>{"lob read charset 873 form 2",
                                               "lob read charset 873 form 1"}));
}

// A LOB longer than the limit fails its value with a message that says so,
// before any of it is read; one within the limit is read whole. A CLOB is
// measured in characters, a BLOB in bytes.
TEST_F(ValueTextTest, ALobLongerThanTheLimitFailsWithoutBeingRead) {
    // Row 1 goes over the limit of 10 (21 'é' characters in the CLOB, 12 bytes in the BLOB). Row 2
    // holds 5 characters and exactly 10 bytes, so the limit itself is still accepted.
    oracle_.RunSql("SCOTT",
                   "CREATE TABLE LL (K NUMBER, CL CLOB, BL BLOB);"
                   "INSERT INTO LL VALUES (1, 'ééééééééééééééééééééé', zeroblob(12)),"
                   "(2, 'short', zeroblob(10));");
    TDBQuery query(connection_);
    query.SetSQL("select CL, BL from LL order by K");
    query.SetMaxLobLength(10);
    query.Open();
    // Cleared after Open, so the read count below covers only the AsString calls.
    oracle_.ClearTrace();
    EXPECT_EQ(test::MessageOf<EDatabaseError>([&] { query.AsString(0); }),
              "The value of column CL holds 21 characters, more than the 10 bytes the "
              "destination takes in one value; it is not read (while reading a LOB)");
    EXPECT_EQ(test::MessageOf<EDatabaseError>([&] { query.AsString(1); }),
              "The value of column BL holds 12 bytes, more than the 10 bytes the destination "
              "takes in one value; it is not read (while reading a LOB)");
    auto reads = [&] {
        std::size_t count = 0;
        for (const std::string& line : oracle_.TraceLines())
            count += line.rfind("lob read ", 0) == 0 ? 1 : 0;
        return count;
    };
    // Neither refused value started a read.
    EXPECT_EQ(reads(), 0u);
    query.Next();
    EXPECT_EQ(query.AsString(0), "short");
    // The 10 zero bytes read as 20 hex zeros. The two reads counted next are the two accepted LOBs
    // of row 2.
    EXPECT_EQ(query.AsString(1), std::string(20, '0'));
    EXPECT_EQ(reads(), 2u);
}

// Oracle's text form drops the leading zero (".00000015", "-.001"). Large and tiny values take the
// "1.0E+50" / "2.5E-45" form, while 10^20 and the lowest 64-bit value are written out in full.
TEST_F(ValueTextTest, NumbersTakeOraclesTextForm) {
    oracle_.RunSql(
        "SCOTT",
        "CREATE TABLE NUMS (K NUMBER(3), N NUMBER);"
        "INSERT INTO NUMS VALUES (1, 100000000000000000000.0), (2, 0.00000015), (3, -0.001),"
        "(4, 3.14159), (5, 1e50), (6, -9223372036854775808), (7, 2.5e-45);");
    TDBQuery query(connection_);
    query.SetSQL("select N from NUMS order by K");
    query.Open();
    std::vector<std::string> texts;
    for (; !query.Eof(); query.Next()) texts.push_back(query.AsString(0));
    EXPECT_EQ(texts,
              (std::vector<std::string>{"100000000000000000000", ".00000015", "-.001", "3.14159",
                                        "1.0E+50", "-9223372036854775808", "2.5E-45"}));
}

// Numbers and dates fetched in their own forms: every text is the one the
// text defines give, and the typed values are the numbers and dates the
// texts stand for. Rows: ordinary values; the 64-bit limit, digits past 64
// bits, tiny fractions, scientific ones and the dates at the ends of the
// calendar; zeros; NULLs.
const char* const kTypedSql =
    "CREATE TABLE TYPED (K NUMBER(3), ID NUMBER(9), N NUMBER, NS NUMBER(10,2), F FLOAT, "
    "BF BINARY_FLOAT, BD BINARY_DOUBLE, D DATE, V VARCHAR2(10));"
    "INSERT INTO TYPED VALUES (1, 800, 1250.5, -0.25, 1.5, 0.1, 0.1, '2021-04-23 10:20:30', '12');"
    "INSERT INTO TYPED VALUES (2, -123456789, CAST('123456789012345678901234567890' AS BLOB), "
    "0.05, 0.00000015, -2, 1e300, '0001-01-01 00:00:00', '-.5');"
    "INSERT INTO TYPED VALUES (3, 7, -9223372036854775808, -99999999.99, 1e50, 3.4e38, -2.5e-45,"
    " '9999-12-31 23:59:59', 'x');"
    "INSERT INTO TYPED VALUES (4, 0, CAST('12345678901234567890.1234567891' AS BLOB), 0, 2.5e-45, "
    "0, 5e-324, '1899-12-30 00:00:00', '0');"
    "INSERT INTO TYPED VALUES (5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);";

// Reads every row from the current position to Eof as text, so it leaves the query at Eof.
std::vector<std::vector<std::string>> AllTexts(TDBQuery& query) {
    std::vector<std::vector<std::string>> rows;
    for (; !query.Eof(); query.Next()) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int i = 0; i < query.FieldCount(); ++i) row.push_back(query.AsString(i));
    }
    return rows;
}

// Runs the same statement with and without typed defines. Every text must match, and every typed
// value must turn back into the plain text.
TEST_F(ValueTextTest, TypedDefinesGiveTheSameTextsAndTheirTypedValues) {
    oracle_.RunSql("SCOTT", kTypedSql);
    const std::string sql = "select ID, N, NS, F, BF, BD, D, V from TYPED order by K";
    TDBQuery plain(connection_);
    plain.SetSQL(sql);
    plain.Open();
    TDBQuery typed(connection_);
    typed.SetTypedDefines(true);
    typed.SetSQL(sql);
    typed.Open();
    EXPECT_EQ(AllTexts(typed), AllTexts(plain));

    // AllTexts left both queries at Eof. Opening them again starts both from the first row, and
    // they step together below.
    typed.Open();
    plain.Open();
    TTypedValue value;
    using Kind = TTypedValue::TKind;
    // Covers the first seven columns only (ID, N, NS, F as Number; BF, BD as Double; D as
    // DateTime). V, the last column, skips this lookup through the continue below.
    const Kind kinds[] = {Kind::Number, Kind::Number, Kind::Number, Kind::Number,
                          Kind::Double, Kind::Double, Kind::DateTime};
    for (; !typed.Eof(); typed.Next(), plain.Next()) {
        for (int i = 0; i < typed.FieldCount(); ++i) {
            const std::string context = typed.Field(i).Name + " row " +
                                        std::to_string(typed.RecNo());
            // Without typed defines, TypedValue gives no value for any column.
            EXPECT_FALSE(plain.TypedValue(i, value)) << context;
            const bool isTyped = typed.TypedValue(i, value);
            // Character columns and NULLs keep the text path.
            if (i == typed.FieldCount() - 1 || typed.IsNull(i)) {
                EXPECT_FALSE(isTyped) << context;
                continue;
            }
            ASSERT_TRUE(isTyped) << context;
            EXPECT_EQ(value.Kind, kinds[i]) << context;
            // TypedValueText of each typed value must equal the text the plain query reads, for
            // every row, including the 64-bit and calendar limits of row 3.
            EXPECT_EQ(TypedValueText(value), plain.AsString(i)) << context;
        }
    }
}

TEST_F(ValueTextTest, TypedValuesHoldTheNumbersAndDatesThemselves) {
    oracle_.RunSql("SCOTT", kTypedSql);
    TDBQuery query(connection_);
    query.SetTypedDefines(true);
    // Row K = 3 holds the extreme values: the lowest 64-bit integer, 3.4e38, -2.5e-45 and the last
    // second of 9999.
    query.SetSQL("select N, BF, BD, D from TYPED where K = 3");
    query.Open();
    TTypedValue value;
    ASSERT_TRUE(query.TypedValue(0, value));
    EXPECT_TRUE(value.Number.Negative);
    EXPECT_EQ(value.Number.DigitText(), "9223372036854775808");
    // The digit text has 19 digits and Exponent is 19, so the value is 0.9223372036854775808 times
    // 10 to the 19th, with Negative carrying the sign.
    EXPECT_EQ(value.Number.Exponent, 19);
    // A BINARY_FLOAT is the double of its float's shortest digits.
    ASSERT_TRUE(query.TypedValue(1, value));
    EXPECT_EQ(value.Double, 3.4e38);
    ASSERT_TRUE(query.TypedValue(2, value));
    EXPECT_EQ(value.Double, -2.5e-45);
    ASSERT_TRUE(query.TypedValue(3, value));
    EXPECT_EQ(value.Date.year, 9999);
    EXPECT_EQ(value.Date.month, 12);
    EXPECT_EQ(value.Date.day, 31);
    EXPECT_EQ(value.Date.hour, 23);
    EXPECT_EQ(value.Date.minute, 59);
    EXPECT_EQ(value.Date.second, 59);
}

// The alter session runs through Execute on the same connection, so its formats apply to any later
// query there instead of the ISO forms seen elsewhere.
TEST_F(ValueTextTest, SessionFormatsChangedByAStatementApplyToLaterQueries) {
    TDBQuery command(connection_);
    command.SetSQL(
        "alter session set NLS_DATE_FORMAT = 'DD.MM.YYYY HH24:MI' NLS_NUMERIC_CHARACTERS = ',.'");
    command.Execute();
    TDBQuery query(connection_);
    query.SetSQL("select D, NS from T where ID = 1");
    query.Open();
    // DD.MM.YYYY HH24:MI drops the seconds, and ',' as the decimal character turns 1250.50 into
    // "1250,5".
    EXPECT_EQ(query.AsString(0), "23.04.2021 10:20");
    EXPECT_EQ(query.AsString(1), "1250,5");
}

// The error keeps the server message, the numeric code, the action and the statement apart. what()
// joins only the message and "(while <action>)", not the statement.
TEST_F(QueryTest, UnknownTableIsTheServersMessageWithTheStatement) {
    TDBQuery query(connection_);
    query.SetSQL("select * from NO_SUCH_TABLE");
    oracle_.ClearTrace();
    try {
        query.Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-00942: table or view does not exist");
        EXPECT_EQ(e.ErrorCode(), 942);
        EXPECT_EQ(e.Action(), "executing statement");
        EXPECT_EQ(e.Statement(), "select * from NO_SUCH_TABLE");
        EXPECT_EQ(std::string(e.what()),
                  "ORA-00942: table or view does not exist (while executing statement)");
    }
    EXPECT_FALSE(query.Active());
    // There are as many release lines as prepare lines, so a failed Open leaves no prepared
    // statement behind.
    EXPECT_EQ(TraceStartingWith("prepare").size(), TraceStartingWith("release").size());
}

TEST_F(QueryTest, BrokenQueriesFailWithAnOracleMessageAndLeaveNothingOpen) {
    // A misspelt keyword, a dangling where, an unknown column, a trailing semicolon and an
    // unterminated quote.
    for (const char* sql :
         {"select * fromm BIG", "select ID from BIG where", "select NOPE from BIG",
          "select * from BIG;", "select * from BIG where NAME = 'x"}) {
        TDBQuery query(connection_);
        query.SetSQL(sql);
        oracle_.ClearTrace();
        try {
            query.Open();
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining statements are still
            // tried.
            ADD_FAILURE() << sql << " opened";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message().rfind("ORA-", 0), 0u) << e.what();
            EXPECT_NE(e.ErrorCode(), 0) << sql;
            EXPECT_EQ(e.Statement(), sql);
        }
        EXPECT_FALSE(query.Active());
        EXPECT_EQ(TraceStartingWith("prepare").size(), TraceStartingWith("release").size()) << sql;
    }
}

// The count of 3000 afterwards shows that the refused delete never ran.
TEST_F(QueryTest, OpenRefusesAStatementThatReturnsNoRowsWithoutRunningIt) {
    TDBQuery query(connection_);
    query.SetSQL("delete from BIG");
    EXPECT_THROW(query.Open(), EDatabaseError);
    TDBQuery count(connection_);
    count.SetSQL("select count(*) from BIG");
    count.Open();
    EXPECT_EQ(count.AsString(0), "3000");
}

// The update touches IDs 1..10. A second connection sees all 10 changed rows, so Execute committed
// them, and it leaves the query closed.
TEST_F(QueryTest, ExecuteRunsAndCommitsOtherStatements) {
    TDBQuery command(connection_);
    command.SetSQL("update BIG set NAME = 'changed' where ID <= 10");
    command.Execute();
    EXPECT_EQ(command.RowsAffected(), 10);
    EXPECT_FALSE(command.Active());

    TDBConnection other;
    oracle_.Logon(other);
    TDBQuery check(other);
    check.SetSQL("select count(*) from BIG where NAME = 'changed'");
    check.Open();
    EXPECT_EQ(check.AsString(0), "10");
}

// With counting on, RecordCount wraps the SQL in a count query. IDs 1001..3000 give 2000.
TEST_F(QueryTest, RecordCountAsksTheServerWhenCountingIsOn) {
    TDBQuery query(connection_);
    query.SetSQL("select * from BIG where ID > 1000");
    query.SetQueryRecCount(true);
    query.Open();
    oracle_.ClearTrace();
    EXPECT_EQ(query.RecordCount(), 2000);
    EXPECT_EQ(query.RecordCount(), 2000);
    // One execute for two calls, so the second call reuses the first count.
    EXPECT_EQ(TraceStartingWith("execute "),
              std::vector<std::string>{
                  "execute select count(*) from (select * from BIG where ID > 1000)"});
    EXPECT_EQ(query.AsString(0), "1001");  // the query itself is untouched

    TDBQuery uncounted(connection_);
    uncounted.SetSQL("select * from BIG");
    uncounted.Open();
    // Without counting, RecordCount is the rows fetched so far: the first block at the default
    // size of 50.
    EXPECT_EQ(uncounted.RecordCount(), 50);  // rows fetched so far
}

TEST_F(QueryTest, RecordCountThatCannotBeTakenIsAnError) {
    TDBQuery query(connection_);
    // The trailing comment swallows the closing parenthesis of the count query.
    query.SetSQL("select * from BIG -- all rows");
    query.SetQueryRecCount(true);
    // Open itself succeeds; only the wrapped count query fails.
    query.Open();
    try {
        query.RecordCount();
        FAIL() << "counted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Action(), "counting records");
        EXPECT_EQ(e.Statement(), "select count(*) from (select * from BIG -- all rows)");
    }
    // A failed count leaves the open query as it was.
    EXPECT_TRUE(query.Active());
}

TEST_F(QueryTest, ValueLongerThanItsDeclaredSizeIsReportedNotCut) {
    // SQLite keeps what Oracle would refuse: 30 characters in a VARCHAR2(2).
    oracle_.RunSql("SCOTT", "CREATE TABLE SHORT (V VARCHAR2(2)); INSERT INTO SHORT VALUES ('" +
                                std::string(30, 'x') + "');");
    // Open already fetches the first block, so the oversized value fails Open with the action
    // "fetching rows", names the column, and leaves the query closed.
    TDBQuery query(connection_);
    query.SetSQL("select V from SHORT");
    try {
        query.Open();
        FAIL() << "read a cut value";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Action(), "fetching rows");
        EXPECT_NE(e.Message().find("column V"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(query.Active());
}

TEST_F(QueryTest, RowLimitsOfSamplesKeepTheirMeaning) {
    TDBQuery query(connection_);
    // ROWNUM <= 10 keeps exactly 10 of the 3000 rows.
    query.SetSQL("select * from BIG where ROWNUM <= 10");
    query.Open();
    int rows = 0;
    for (; !query.Eof(); query.Next()) ++rows;
    EXPECT_EQ(rows, 10);

    // The same query gets new SQL and opens again. The inner order is applied before ROWNUM, so
    // the three highest IDs come back in descending order.
    query.SetSQL(
        "select * from (select ID from BIG where ID > 5 order by ID desc) where ROWNUM <= 3");
    query.Open();
    std::vector<std::string> ids;
    for (; !query.Eof(); query.Next()) ids.push_back(query.AsString(0));
    EXPECT_EQ(ids, (std::vector<std::string>{"3000", "2999", "2998"}));
}

// sysdate from dual is described as a DateTime column named SYSDATE. Its text has the 19-character
// length of the ISO date form without a fraction.
TEST_F(QueryTest, ConnectionTestQueryAnswers) {
    TDBQuery query(connection_);
    query.SetSQL("select sysdate from dual");
    query.Open();
    EXPECT_EQ(query.Field(0).Name, "SYSDATE");
    EXPECT_EQ(query.Field(0).DataType, TDBFieldType::DateTime);
    EXPECT_EQ(query.AsString(0).size(), std::string("2021-04-23T10:20:30").size());
}

}  // namespace
}  // namespace quarlen
