// The writer against MongoDB servers no one here wrote (mongo-java-server
// 1.41.0 with the legacy opcodes, 1.47.0 with OP_MSG, FerretDB), the
// documents read back with pymongo and compared element by element.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dest/mongo_writer.h"
#include "mongo/mongo_errors.h"
#include "support/batch_run.h"
#include "support/embedded_rows_builder.h"
#include "support/mongo_collection_peer.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::MongoPeerKind;
using test::PeerDatabase;

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex.empty() ? "-" : hex;
}

std::string DoubleHex(double value) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);  // little-endian, as BSON holds it
    return Hex(bytes);
}

// One line of a read-back description.
std::string Line(const std::string& path, const std::string& type, const std::string& value) {
    return path + "\t" + type + "\t" + value + "\n";
}

std::string Text(const std::string& path, const std::string& text) {
    return Line(path, "string", Hex(text));
}

class WriterPeers : public testing::TestWithParam<MongoPeerKind> {
protected:
    void SetUp() override {
        test::MongoPeer& peer = test::SharedMongoPeer(GetParam());
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        database_ = std::make_unique<PeerDatabase>(peer, "quarlen");
        writer_ = database_->ConvertFactory.CreateWriter();
        writer_->Collection = test::FreshCollectionName("writer");
    }

    // A run: BeforeWork, then one document per row (sent in batches of the
    // connection's default size).
    void Run(const std::vector<std::string>& fields,
             const std::vector<std::vector<std::string>>& rows) {
        writer_->SetFieldNames(fields);
        writer_->BeforeWork();
        for (const auto& row : rows) WriteRow(row);
        if (writer_->IsBatchMode()) writer_->FlushBatch();
        writer_->AfterWork();
        writer_->EndWork(TWorkEnd::Complete);
    }
    void WriteRow(const std::vector<std::string>& row) {
        writer_->BeginRecord();
        for (std::size_t i = 0; i < row.size(); ++i) writer_->SetValue(static_cast<int>(i), row[i]);
        writer_->Write();
    }
    std::string ReadBack() { return database_->ReadBack(writer_->Collection); }

    std::unique_ptr<PeerDatabase> database_;
    std::unique_ptr<TMongoWriter> writer_;
};

TEST_P(WriterPeers, EveryKindReadsBackWithItsTypeInFieldOrder) {
    Run({"id", "price", "flag", "when", "name", "nested", "list", "none", "big", "small", "iso",
         "a/b"},
        {{"1", "12.5", "true", "2021-04-23T10:20:30", "abc", "{\"a\": 1, \"b\": [1, 2.5]}",
          "[1,2,3]", "", "NumberLong(9007199254740993)", "NumberInt(5)",
          "ISODate(\"2021-04-23T10:20:30.123Z\")", "x"}});
    EXPECT_EQ(ReadBack(),
              "--- 0\n" + Line("id", "int64", "1") + Line("price", "double", DoubleHex(12.5)) +
                  Line("flag", "bool", "true") + Line("when", "date", "1619173230000") +
                  Text("name", "abc") + Line("nested", "document", "2") +
                  Line("nested.a", "int32", "1") + Line("nested.b", "array", "2") +
                  Line("nested.b.0", "int32", "1") + Line("nested.b.1", "double", DoubleHex(2.5)) +
                  Line("list", "array", "3") + Line("list.0", "int32", "1") +
                  Line("list.1", "int32", "2") + Line("list.2", "int32", "3") +
                  Line("big", "int64", "9007199254740993") + Line("small", "int32", "5") +
                  Line("iso", "date", "1619173230123") + Text("a_b", "x"));
}

// Later values that do not fit the kind of the field's first value keep
// their own kind; a date in another format stays a date.
TEST_P(WriterPeers, ValuesThatDoNotFitTheFieldsKindAreKept) {
    Run({"n", "d"}, {{"12", "2021-04-23T10:20:30"}, {"12.5", "23/04/2021"}, {"abc", "later"}});
    EXPECT_EQ(ReadBack(), "--- 0\n" + Line("n", "int64", "12") +
                              Line("d", "date", "1619173230000") + "--- 1\n" +
                              Line("n", "double", DoubleHex(12.5)) +
                              Line("d", "date", "1619136000000") + "--- 2\n" + Text("n", "abc") +
                              Text("d", "later"));
}

TEST_P(WriterPeers, EmptyValuesAreLeftOutAndAnAllEmptyRowIsAnEmptyDocument) {
    Run({"a", "b"}, {{"", "x"}, {"", ""}});
    EXPECT_EQ(ReadBack(), "--- 0\n" + Text("b", "x") + "--- 1\n");
}

struct LoadTypeCase {
    const char* loadType;
    bool drops;
};

TEST_P(WriterPeers, ReplaceInAnyLetterCaseEmptiesTheCollectionFirst) {
    const LoadTypeCase cases[] = {{"Replace", true}, {"REPLACE", true}, {"replace", true},
                                  {"Append", false}, {"append", false}, {"", false}};
    for (const LoadTypeCase& c : cases) {
        writer_->Collection = test::FreshCollectionName("load");
        database_->Insert(writer_->Collection, "{\"old\": 1}");
        writer_->LoadType = c.loadType;
        Run({"new"}, {{"2"}});
        EXPECT_EQ(database_->Count(writer_->Collection), c.drops ? 1 : 2)
            << "load type \"" << c.loadType << "\"";
    }
}

// The drop command is a document: names that would break JSON text are
// dropped all the same. (FerretDB 1.24 cannot create a collection whose name
// holds a double quote, so it is spared that one.)
TEST_P(WriterPeers, ReplaceDropsACollectionWhoseNameWouldBreakJsonText) {
    for (const char* prefix : {"say\"hi\"", "back\\slash"}) {
        if (std::string(prefix).find('"') != std::string::npos &&
            std::string(GetParam().name) == "FerretDb")
            continue;
        writer_->Collection = test::FreshCollectionName(prefix);
        database_->Insert(writer_->Collection, "{\"old\": 1}");
        writer_->LoadType = "Replace";
        Run({"new"}, {{"2"}});
        EXPECT_EQ(ReadBack(), "--- 0\n" + Line("new", "int64", "2")) << writer_->Collection;
    }
}

// Servers differ on dropping a collection that does not exist (some refuse
// it as "ns not found"): a Replace of one writes all the same.
TEST_P(WriterPeers, ReplaceOfAMissingCollectionWrites) {
    writer_->LoadType = "Replace";
    Run({"v"}, {{"1"}});
    EXPECT_EQ(ReadBack(), "--- 0\n" + Line("v", "int64", "1"));
}

TEST_P(WriterPeers, DuplicateIdFailsItsRowOnly) {
    database_->Connection.BatchSize = 1;
    writer_->SetFieldNames({"_id", "v"});
    writer_->BeforeWork();
    WriteRow({"1", "a"});
    EXPECT_THROW(WriteRow({"1", "b"}), EMongoCommandError);
    WriteRow({"2", "c"});
    EXPECT_EQ(ReadBack(), "--- 0\n" + Line("_id", "int64", "1") + Text("v", "a") + "--- 1\n" +
                              Line("_id", "int64", "2") + Text("v", "c"));
    // The refused row is a failed row, not one of unknown fate.
    ASSERT_TRUE(writer_->GetReckoning());
    EXPECT_EQ(writer_->GetReckoning()->Acknowledged, 2);
    EXPECT_EQ(writer_->GetReckoning()->UnknownFate, 0);
}

// A server that goes away in the middle of a run: every later row fails with
// a message (nothing counts as written), and no row hangs.
TEST_P(WriterPeers, RowsAfterTheServerWentAwayFail) {
    std::unique_ptr<test::MongoPeer> own = GetParam().start();
    ASSERT_TRUE(own->Available()) << own->Missing();
    PeerDatabase database(*own, "quarlen");
    database.Connection.BatchSize = 1;
    std::unique_ptr<TMongoWriter> writer = database.ConvertFactory.CreateWriter();
    writer->Collection = "gone";
    writer->SetFieldNames({"v"});
    writer->BeforeWork();
    auto write = [&](const std::string& value) {
        writer->BeginRecord();
        writer->SetValue(0, value);
        writer->Write();
    };
    write("1");
    write("2");
    EXPECT_EQ(database.ReadBack("gone"),
              "--- 0\n" + Line("v", "int64", "1") + "--- 1\n" + Line("v", "int64", "2"));
    own.reset();
    for (const char* value : {"3", "4"}) {
        try {
            write(value);
            ADD_FAILURE() << "row " << value << " counted as written";
        } catch (const std::exception& e) {
            EXPECT_STRNE(e.what(), "") << "row " << value;
        }
    }
}

// A duplicate _id in the middle of a batch fails that row only: it alone
// reaches the bad-rows text, with the server's message, and every other
// row of the batches is written (on mongo-java-server 1.41 the batches go
// as insert commands over OP_QUERY, elsewhere as OP_MSG document sequences).
TEST_P(WriterPeers, DuplicateIdInTheMiddleOfABatchFailsThatRowOnly) {
    database_->Connection.BatchSize = 4;
    std::vector<std::vector<std::string>> rows;
    for (int id = 1; id <= 10; ++id)
        rows.push_back({std::to_string(id), "row" + std::to_string(id)});
    rows[5] = {"3", "again"};  // the sixth row repeats the third one's _id
    test::BatchRunResult result = test::RunInBatches(*writer_, {"_id", "v"}, rows);
    EXPECT_EQ(result.ErrorCount, 1);
    EXPECT_EQ(result.BadRows, "\"3\",\"again\"\r\n");
    EXPECT_NE(result.ErrorText.find("row \"3\",\"again\": "), std::string::npos)
        << result.ErrorText;
    EXPECT_NE(result.ErrorText.find("uplicate"), std::string::npos) << result.ErrorText;
    EXPECT_EQ(database_->Count(writer_->Collection), 9);
    EXPECT_EQ(writer_->GetReckoning()->Acknowledged, 9);
    EXPECT_EQ(writer_->GetReckoning()->UnknownFate, 0);
    EXPECT_EQ(database_->Connection.RequireWire().UsesOpMsg(),
              std::string(GetParam().name) != "JavaServer1_41");
}

// Slice writers write on connections of their own into the item's Replace
// scratch collection, which takes the target's place once, at the item's
// end; a plain field's kind is decided by the first value any slice meets
// ("12" here), and the other slice follows it although its own first value
// ("abc") would have made the field text.
TEST_P(WriterPeers, SliceWritersShareTheItemsLoadAndItsFieldKinds) {
    writer_->LoadType = "Replace";
    writer_->SetFieldNames({"v"});
    writer_->BeforeWork();
    std::unique_ptr<TMongoWriter> first = writer_->NewSliceWriter();
    std::unique_ptr<TMongoWriter> second = writer_->NewSliceWriter();
    EXPECT_EQ(first->Collection, writer_->Destination());
    // A server that cannot rename takes the rows in the target itself.
    const bool scratch = writer_->Destination() != writer_->Collection;
    for (TMongoWriter* slice : {first.get(), second.get()}) slice->BeforeWork();
    auto write = [](TMongoWriter& slice, const std::string& value) {
        slice.BeginRecord();
        slice.SetValue(0, value);
        slice.Write();
    };
    write(*first, "12");
    write(*second, "abc");
    write(*second, "14");
    for (TMongoWriter* slice : {first.get(), second.get()}) {
        if (slice->IsBatchMode()) slice->FlushBatch();
        slice->EndWork(TWorkEnd::Complete);
        EXPECT_EQ(slice->GetReckoning()->Acknowledged, slice == first.get() ? 1 : 2);
    }
    if (scratch) {
        EXPECT_EQ(ReadBack(), "");
    }
    writer_->EndWork(TWorkEnd::Complete);
    EXPECT_EQ(ReadBack(), "--- 0\n" + Line("v", "int64", "12") + "--- 1\n" + Text("v", "abc") +
                              "--- 2\n" + Line("v", "int64", "14"));
}

// Related rows on the server: an array of sub-documents (a null value left
// out of its child), a sub-document, an empty array and a null; a document
// larger than the server stores fails its row alone, saying how many related
// rows it holds, in batches and with one insert per row alike. The type
// report counts the embedded fields under their paths.
TEST_P(WriterPeers, EmbeddedRowsReadBackAndADocumentTooLargeFailsItsRowAlone) {
    using test::EmbeddedRow;
    using test::EmbeddedSet;
    const std::vector<TEmbedLayout> layouts = {
        test::ChildrenLayout("emp", {{"EMPNO", TSourceFieldKind::Integer}, {"ENAME", TSourceFieldKind::Text}}),
        test::ParentLayout("boss", {{"NAME", TSourceFieldKind::Text}})};
    const std::string mebibyte(1024 * 1024, 'x');
    const std::vector<std::vector<std::string>> rows = {{"10"}, {"20"}, {"40"}};
    const std::vector<std::vector<TEmbeddedSet>> embedded = {
        {EmbeddedSet({EmbeddedRow({"7782", "CLARK"}), EmbeddedRow({"7934", test::kNullValue})}),
         EmbeddedSet({EmbeddedRow({"KING"})})},
        {EmbeddedSet(std::vector<TEmbeddedRow>(17, EmbeddedRow({"1", mebibyte}))),
         EmbeddedSet({EmbeddedRow({"BLAKE"})})},
        {EmbeddedSet({}), test::NullKeySet()}};
    for (int batchSize : {1000, 1}) {
        const std::string where = "batch size " + std::to_string(batchSize);
        database_->Connection.BatchSize = batchSize;
        writer_->Collection = test::FreshCollectionName("embed");
        test::BatchRunResult result =
            test::RunInBatches(*writer_, {"DEPTNO"}, rows, layouts, embedded);
        ASSERT_EQ(result.Messages.size(), 1u) << where;
        const std::string told = batchSize > 1 ? result.ErrorText : result.Messages.front();
        EXPECT_NE(told.find(" bytes with 18 embedded rows; MongoDB stores documents of at most "),
                  std::string::npos)
            << where << ": " << told;
        if (batchSize > 1) {
            EXPECT_EQ(result.BadRows, "\"20\"\r\n") << where;
        }
        EXPECT_EQ(ReadBack(),
                  "--- 0\n" + Line("DEPTNO", "int64", "10") + Line("emp", "array", "2") +
                      Line("emp.0", "document", "2") + Line("emp.0.EMPNO", "int64", "7782") +
                      Text("emp.0.ENAME", "CLARK") + Line("emp.1", "document", "1") +
                      Line("emp.1.EMPNO", "int64", "7934") + Line("boss", "document", "1") +
                      Text("boss.NAME", "KING") + "--- 1\n" + Line("DEPTNO", "int64", "40") +
                      Line("emp", "array", "0") + Line("boss", "null", "-"))
            << where;
        EXPECT_EQ(writer_->GetReckoning()->Acknowledged, 2) << where;
        std::vector<std::string> types;
        for (const TFieldTypeCounts& field : writer_->TakeFieldTypes()) {
            std::string line = field.Field + ":";
            for (const auto& [type, count] : field.Types) line += " " + type + " " + std::to_string(count);
            types.push_back(line);
        }
        EXPECT_EQ(types, (std::vector<std::string>{"DEPTNO: long 2", "emp: array 2",
                                                   "emp.EMPNO: long 2", "emp.ENAME: string 1 null 1",
                                                   "boss: object 1 null 1", "boss.NAME: string 1"}))
            << where;
    }
}

// A slice writer embeds what its item's writer embeds.
TEST_P(WriterPeers, SliceWritersCarryTheEmbeds) {
    writer_->SetFieldNames({"ID"});
    writer_->SetEmbedLayouts({test::ParentLayout("dept", {{"DNAME", TSourceFieldKind::Text}})});
    writer_->BeforeWork();
    std::unique_ptr<TMongoWriter> slice = writer_->NewSliceWriter();
    slice->BeforeWork();
    slice->BeginRecord();
    slice->SetValue(0, "1");
    slice->SetEmbedded({test::EmbeddedSet({test::EmbeddedRow({"SALES"})})});
    slice->Write();
    if (slice->IsBatchMode()) slice->FlushBatch();
    slice->EndWork(TWorkEnd::Complete);
    writer_->EndWork(TWorkEnd::Complete);
    EXPECT_EQ(ReadBack(), "--- 0\n" + Line("ID", "int64", "1") + Line("dept", "document", "1") +
                              Text("dept.DNAME", "SALES"));
}

INSTANTIATE_TEST_SUITE_P(Peers, WriterPeers, testing::ValuesIn(test::WriterPeerKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// The Python test server answers the first batch, carries out the second
// and closes the connection instead of answering it: the second batch's
// rows may or may not be written, and the rows after it cannot be sent.
// All of them, and only them, reach the bad-rows text, and the message
// says that the fate of some is unknown.
TEST(WriterConnectionLost, RowsOfUnknownFateGoToTheBadRows) {
    for (const char* version : {"5", "8"}) {
        QUARLEN_START_MONGO_PEER(
            server, test::MongoPeer::PythonServer(
                        {"--max-wire-version", version, "--close-after-inserts", "1"}));
        PeerDatabase database(*server, "quarlen");
        database.Connection.BatchSize = 3;
        std::unique_ptr<TMongoWriter> writer = database.ConvertFactory.CreateWriter();
        writer->Collection = "lost";
        std::vector<std::vector<std::string>> rows;
        for (int i = 1; i <= 7; ++i) rows.push_back({std::to_string(i)});
        test::BatchRunResult result = test::RunInBatches(*writer, {"v"}, rows);
        EXPECT_EQ(result.ErrorCount, 4) << version;
        EXPECT_EQ(result.BadRows, "\"4\"\r\n\"5\"\r\n\"6\"\r\n\"7\"\r\n") << version;
        ASSERT_FALSE(result.Messages.empty()) << version;
        EXPECT_NE(result.Messages.front().find("The connection to MongoDB was lost while a batch "
                                               "was written ("),
                  std::string::npos)
            << result.Messages.front();
        EXPECT_NE(result.Messages.front().find("3 rows may or may not have been written; they are "
                                               "in the bad-rows file."),
                  std::string::npos)
            << result.Messages.front();
        EXPECT_NE(result.ErrorText.find("Write Data Error, row \"7\": MongoWire: not connected"),
                  std::string::npos)
            << result.ErrorText;
        // The first batch was answered, the second was lost on its way, the
        // last row was never sent (a failed row).
        EXPECT_EQ(writer->GetReckoning()->Acknowledged, 3) << version;
        EXPECT_EQ(writer->GetReckoning()->UnknownFate, 3) << version;
        // A new run counts afresh.
        test::RunInBatches(*writer, {"v"}, {});
        EXPECT_EQ(writer->GetReckoning()->Acknowledged, 0) << version;
        EXPECT_EQ(writer->GetReckoning()->UnknownFate, 0) << version;
    }
}

// With batch size 1 the insert whose answer the lost connection swallowed
// is of unknown fate; the row after it is never sent and simply fails.
TEST(WriterConnectionLost, SingleInsertWithoutAnAnswerIsOfUnknownFate) {
    QUARLEN_START_MONGO_PEER(server, test::MongoPeer::PythonServer({"--max-wire-version", "8",
                                                                    "--close-after-inserts", "1"}));
    PeerDatabase database(*server, "quarlen");
    database.Connection.BatchSize = 1;
    std::unique_ptr<TMongoWriter> writer = database.ConvertFactory.CreateWriter();
    writer->Collection = "lostone";
    writer->SetFieldNames({"v"});
    writer->BeforeWork();
    int failed = 0;
    for (const char* value : {"1", "2", "3"}) {
        writer->BeginRecord();
        writer->SetValue(0, value);
        try {
            writer->Write();
        } catch (const std::exception&) {
            ++failed;
        }
    }
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(writer->GetReckoning()->Acknowledged, 1);
    EXPECT_EQ(writer->GetReckoning()->UnknownFate, 1);
}

// The server killed between two runs of one writer and started again on
// its port: the next run's first batch finds the connection lost and that
// run ends with the reason; the run after it dials again by itself (no new
// logon) and writes every row.
TEST(WriterConnectionLost, TheRunAfterTheServerCameBackDialsAgainByItself) {
    QUARLEN_START_MONGO_PEER(server, test::MongoPeer::PythonServer({"--max-wire-version", "8"}));
    PeerDatabase database(*server, "quarlen");
    database.Connection.BatchSize = 2;
    std::unique_ptr<TMongoWriter> writer = database.ConvertFactory.CreateWriter();
    writer->Collection = "again";
    EXPECT_EQ(test::RunInBatches(*writer, {"v"}, {{"1"}, {"2"}}).ErrorCount, 0);

    server->Kill();
    test::BatchRunResult lost = test::RunInBatches(*writer, {"v"}, {{"3"}, {"4"}, {"5"}});
    ASSERT_FALSE(lost.Messages.empty());
    EXPECT_EQ(lost.Messages.front().rfind("The connection to MongoDB was lost", 0), 0u)
        << lost.Messages.front();
    EXPECT_EQ(lost.BadRows, "\"3\"\r\n\"4\"\r\n\"5\"\r\n");

    server->Restart();
    test::BatchRunResult again = test::RunInBatches(*writer, {"v"}, {{"6"}, {"7"}});
    EXPECT_EQ(again.ErrorCount, 0) << again.ErrorText;
    EXPECT_EQ(database.ReadBack("again"),
              "--- 0\n" + Line("v", "int64", "6") + "--- 1\n" + Line("v", "int64", "7"));
}

// A full batch is on its way while the next rows are read and encoded: the
// server holds its reply to inserts until the test opens the gate, yet the
// Write that completes a batch returns, and the next row is taken. (A writer
// that waited for the reply would never return here.)
TEST(WriterOverlap, NextRowsAreTakenWhileABatchIsOnItsWay) {
    test::ScratchDir scratch;
    const std::string gate = (scratch / "gate").string();
    QUARLEN_START_MONGO_PEER(server, test::MongoPeer::PythonServer(
                                         {"--max-wire-version", "8", "--insert-gate", gate}));
    PeerDatabase database(*server, "quarlen");
    database.Connection.BatchSize = 2;
    std::unique_ptr<TMongoWriter> writer = database.ConvertFactory.CreateWriter();
    writer->Collection = "overlap";
    writer->SetFieldNames({"v"});
    writer->BeforeWork();
    const std::size_t before = server->Records().size();
    for (const char* value : {"1", "2", "3"}) {
        writer->BeginRecord();
        writer->SetValue(0, value);
        writer->Write();
    }
    std::vector<test::RecordedRequest> inserts;
    for (const auto& record : server->WaitForRecords(before + 1))
        if (record.keys.rfind("insert,", 0) == 0) inserts.push_back(record);
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].documents, 2);
    test::WriteFileBytes(gate, "");
    writer->FlushBatch();
    EXPECT_EQ(database.ReadBack("overlap"), "--- 0\n" + Line("v", "int64", "1") + "--- 1\n" +
                                                Line("v", "int64", "2") + "--- 2\n" +
                                                Line("v", "int64", "3"));
}

// A writer of the peer database's connection into `collection`, sending
// batches of `batchSize` rows.
std::unique_ptr<TMongoWriter> BatchWriter(PeerDatabase& database, int batchSize,
                                          const std::string& collection) {
    database.Connection.BatchSize = batchSize;
    std::unique_ptr<TMongoWriter> writer = database.ConvertFactory.CreateWriter();
    writer->Collection = collection;
    return writer;
}

// Batch size 1 keeps one insert command per row, answered before Write
// returns: the row is on the server when the next one is read.
TEST(WriterBatchSizeOne, EachRowIsOneInsertAnsweredAtOnce) {
    QUARLEN_START_MONGO_PEER(server, test::MongoPeer::PythonServer({"--max-wire-version", "8"}));
    PeerDatabase database(*server, "quarlen");
    std::unique_ptr<TMongoWriter> writer = BatchWriter(database, 1, "single");
    writer->SetFieldNames({"v"});
    writer->BeforeWork();
    EXPECT_FALSE(writer->IsBatchMode());
    auto inserts = [&] {
        int count = 0;
        for (const auto& record : server->Records())
            if (record.keys.rfind("insert,", 0) == 0) {
                ++count;
                EXPECT_EQ(record.documents, 1);
            }
        return count;
    };
    for (int i = 1; i <= 3; ++i) {
        writer->BeginRecord();
        writer->SetValue(0, std::to_string(i));
        writer->Write();
        EXPECT_EQ(inserts(), i);
    }
}

// A reply that does not add up is not trusted: a write error without an
// index, or an inserted count short of the documents sent, leaves every row
// of the batch of unknown fate. All of them reach the bad-rows text, the
// message says why, and with batch size 1 the row fails as of unknown fate.
TEST(WriterUntrustedReply, RowsOfABatchWhoseReplyDoesNotAddUpAreOfUnknownFate) {
    for (const char* fault : {"write_errors_no_index", "short_n"}) {
        for (const char* version : {"5", "8"}) {
            const std::string where = std::string(fault) + ", wire version " + version;
            QUARLEN_START_MONGO_PEER(
                server, test::MongoPeer::PythonServer({"--max-wire-version", version, "--fault",
                                                       std::string("insert=") + fault}));
            PeerDatabase database(*server, "quarlen");
            std::unique_ptr<TMongoWriter> writer = BatchWriter(database, 3, "untrusted");
            test::BatchRunResult result =
                test::RunInBatches(*writer, {"v"}, {{"1"}, {"2"}, {"3"}, {"4"}});
            EXPECT_EQ(result.ErrorCount, 4) << where;
            EXPECT_EQ(result.BadRows, "\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n") << where;
            ASSERT_EQ(result.Messages.size(), 1u) << where;
            EXPECT_NE(result.Messages.front().find("The server's reply to a batch does not add up "
                                                   "(the server's reply to the insert cannot be "
                                                   "trusted ("),
                      std::string::npos)
                << result.Messages.front();
            EXPECT_NE(result.Messages.front().find("4 rows may or may not have been written"),
                      std::string::npos)
                << result.Messages.front();
            ASSERT_TRUE(writer->GetReckoning().has_value()) << where;
            EXPECT_EQ(writer->GetReckoning()->UnknownFate, 4) << where;
            EXPECT_EQ(writer->GetReckoning()->Acknowledged, 0) << where;

            database.Connection.BatchSize = 1;
            writer->BeforeWork();
            writer->BeginRecord();
            writer->SetValue(0, "5");
            EXPECT_THROW(writer->Write(), EMongoUnknownWrite) << where;
            EXPECT_EQ(writer->GetReckoning()->UnknownFate, 1) << where;
        }
    }
}

// A batch is cut when its documents reach the byte budget, not only at the
// batch size: documents of 33 bytes with a budget of 60 go two and one.
TEST(WriterByteBudget, ABatchIsCutWhenItsDocumentsReachTheBudget) {
    QUARLEN_START_MONGO_PEER(server, test::MongoPeer::PythonServer({"--max-wire-version", "8"}));
    PeerDatabase database(*server, "quarlen");
    std::unique_ptr<TMongoWriter> writer = BatchWriter(database, 1000, "budget");
    writer->BatchByteBudget = 60;
    const std::string value(20, 'x');
    test::BatchRunResult result = test::RunInBatches(*writer, {"v"}, {{value}, {value}, {value}});
    EXPECT_EQ(result.ErrorCount, 0);
    std::vector<int> documents;
    for (const auto& record : server->Records())
        if (record.keys.rfind("insert,", 0) == 0) documents.push_back(record.documents);
    EXPECT_EQ(documents, (std::vector<int>{2, 1}));
}

// The type report counts the types of the documents as sent, for a batch of
// many and for single inserts alike; a field a document left out was null.
TEST_P(WriterPeers, TheTypeReportCountsTheTypesEachFieldWasSentAs) {
    for (int batchSize : {1000, 1}) {
        database_->Connection.BatchSize = batchSize;
        Run({"n", "d", "e"}, {{"12", "x", ""}, {"abc", "y", ""}, {"7", "", ""}});
        std::vector<TFieldTypeCounts> types = writer_->TakeFieldTypes();
        ASSERT_EQ(types.size(), 3u) << batchSize;
        using Counts = std::vector<std::pair<std::string, std::int64_t>>;
        EXPECT_EQ(types[0].Field, "n");
        EXPECT_EQ(types[0].Types, (Counts{{"long", 2}, {"string", 1}})) << batchSize;
        EXPECT_EQ(types[1].Types, (Counts{{"string", 2}, {"null", 1}})) << batchSize;
        EXPECT_EQ(types[2].Types, (Counts{{"null", 3}})) << batchSize;
        EXPECT_TRUE(writer_->TakeFieldTypes().empty()) << "counting starts anew";
    }
}

// Only what the server stored is counted: a document it refuses (a second
// _id 1) leaves the counts, in a batch of many and as a single insert.
TEST_P(WriterPeers, TheTypeReportLeavesOutDocumentsTheServerRefused) {
    for (int batchSize : {1000, 1}) {
        database_->Connection.BatchSize = batchSize;
        writer_->Collection = test::FreshCollectionName("refused");
        writer_->SetFieldNames({"_id", "n"});
        writer_->BeforeWork();
        const std::vector<std::vector<std::string>> rows{{"1", "12"}, {"1", "abc"}, {"2", "7"}};
        for (const auto& row : rows) {
            try {
                WriteRow(row);
            } catch (const std::exception&) {
                // The refused row of a single insert fails its Write.
            }
        }
        if (writer_->IsBatchMode()) {
            EXPECT_ANY_THROW(writer_->FlushBatch()) << batchSize;
        }
        writer_->EndWork(TWorkEnd::Complete);
        ASSERT_TRUE(writer_->GetReckoning().has_value());
        EXPECT_EQ(writer_->GetReckoning()->Acknowledged, 2) << batchSize;
        std::vector<TFieldTypeCounts> types = writer_->TakeFieldTypes();
        ASSERT_EQ(types.size(), 2u) << batchSize;
        using Counts = std::vector<std::pair<std::string, std::int64_t>>;
        EXPECT_EQ(types[0].Types, (Counts{{"long", 2}})) << batchSize;
        EXPECT_EQ(types[1].Field, "n");
        EXPECT_EQ(types[1].Types, (Counts{{"long", 2}})) << batchSize;
    }
}

// A preview builds each document as the run would and hands it over as
// relaxed extended JSON; nothing reaches the server, not even the drop of a
// "Replace". Once the preview ends, the writer writes again.
TEST_P(WriterPeers, APreviewHandsTheDocumentsOverAndWritesNothing) {
    Run({"id"}, {{"0"}});
    writer_->LoadType = "Replace";
    std::vector<std::string> shown;
    writer_->SetPreviewSink([&](const std::string& text) { shown.push_back(text); });
    Run({"id", "price", "when", "name", "none"},
        {{"1", "12.5", "2021-04-23T10:20:30", "abc", ""}, {"2", "7", "1969-07-20T20:17:40", "", ""}});
    EXPECT_EQ(shown, (std::vector<std::string>{
                         R"({"id":1,"price":12.5,"when":{"$date":"2021-04-23T10:20:30.000Z"},"name":"abc"})",
                         R"({"id":2,"price":7.0,"when":{"$date":{"$numberLong":"-14182940000"}}})"}));
    EXPECT_FALSE(writer_->IsBatchMode());
    EXPECT_EQ(ReadBack(), "--- 0\n" + Line("id", "int64", "0"));
    writer_->SetPreviewSink({});
    Run({"id"}, {{"3"}});
    EXPECT_EQ(ReadBack(), "--- 0\n" + Line("id", "int64", "3"));
}

// Without a connection a preview still builds documents, and refuses one
// larger than a server takes; the writer then needs its connection again.
TEST(WriterPreview, NeedsNoConnectionAndFailsADocumentTooLargeForAServer) {
    TMongoWriter writer;
    std::vector<std::string> shown;
    writer.SetPreviewSink([&](const std::string& text) { shown.push_back(text); });
    writer.SetFieldNames({"text"});
    writer.LoadType = "Replace";
    writer.BeforeWork();
    const std::string large(TMongoWriter::kDefaultMaxDocumentBytes, 'x');
    for (const std::string& value : {std::string("small"), large}) {
        writer.BeginRecord();
        writer.SetValue(0, value);
        if (value == large)
            EXPECT_THROW(writer.Write(), EMongoException);
        else
            writer.Write();
    }
    writer.EndWork(TWorkEnd::Complete);
    EXPECT_EQ(shown, std::vector<std::string>{R"({"text":"small"})"});
    writer.SetPreviewSink({});
    EXPECT_THROW(writer.Write(), EMongoNotConnected);
}

}  // namespace
}  // namespace quarlen
