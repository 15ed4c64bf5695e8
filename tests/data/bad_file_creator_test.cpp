#include "data/bad_file_creator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "support/memory_reader_writer.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScratchDir;
using test::TMemoryDataReader;
using test::WriteFileBytes;

const std::string kBom = "\xEF\xBB\xBF";

class BadFileCreatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DOCUMENTS_DIR");
        oldDocuments_ = old ? old : "";
        hadDocuments_ = old != nullptr;
        setenv("XDG_DOCUMENTS_DIR", (scratch_ / "Documents").c_str(), 1);
    }
    void TearDown() override {
        if (hadDocuments_)
            setenv("XDG_DOCUMENTS_DIR", oldDocuments_.c_str(), 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
    }

    // A reader standing on its first record, whose bad file is in the scratch folder.
    TMemoryDataReader Reader(TSampleRows rows, const std::string& fileName = "table_bad.csv") {
        TMemoryDataReader reader({"ID", "TEXT"}, std::move(rows));
        reader.BadFileName = fileName.empty() ? "" : (scratch_ / fileName).string();
        reader.Open();
        return reader;
    }

    // One item: the creator set up for the reader, the reader's current row
    // written failedRows times, the creator finished.
    static void RunItem(TBadFileCreator& creator, TMemoryDataReader& reader, int failedRows) {
        creator.Init(&reader);
        creator.StartCreate();
        for (int i = 0; i < failedRows; ++i) creator.WriteRow();
        creator.FinishCreate();
    }

    ScratchDir scratch_;
    std::string oldDocuments_;
    bool hadDocuments_ = false;
};

TEST_F(BadFileCreatorTest, RowsAreQuotedCsvWithBomAndCrLf) {
    TMemoryDataReader reader =
        Reader({{"1", "a\"b"}, {"2", "x\r\ny"}, {"3", ""}, {"4", "line\nfeed\rreturn"}});
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    for (int row = 0; row < 4; ++row) {
        creator.WriteRow();
        reader.Next();
    }
    EXPECT_TRUE(creator.HasRows());
    EXPECT_TRUE(creator.IsOpen());
    creator.FinishCreate();
    EXPECT_FALSE(creator.IsOpen());
    EXPECT_EQ(
        ReadFileBytes(scratch_ / "table_bad.csv"),
        kBom + "\"1\",\"a\"\"b\"\r\n\"2\",\"x y\"\r\n\"3\",\"\"\r\n\"4\",\"linefeed return\"\r\n");
}

TEST_F(BadFileCreatorTest, HeaderLineWhenTheReaderHasFieldNamesInItsFirstRow) {
    TMemoryDataReader reader = Reader({{"1", "v"}});
    reader.SetFieldNamesInFirstRow(true);
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    creator.WriteRow();
    creator.FinishCreate();
    EXPECT_EQ(ReadFileBytes(scratch_ / "table_bad.csv"),
              kBom + "\"ID\",\"TEXT\"\r\n\"1\",\"v\"\r\n");
}

// A file the item did not create is never removed: it may be an earlier
// item's of the same run, or the user's.
TEST_F(BadFileCreatorTest, NoFailedRowLeavesAnOlderFileAlone) {
    WriteFileBytes(scratch_ / "table_bad.csv", "rows of an earlier item\r\n");
    TMemoryDataReader reader = Reader({{"1", "v"}});
    TBadFileCreator creator;
    RunItem(creator, reader, 0);
    EXPECT_FALSE(creator.HasRows());
    EXPECT_EQ(ReadFileBytes(scratch_ / "table_bad.csv"), "rows of an earlier item\r\n");
}

// Two items of one run under the same name: the second, without failed
// rows, leaves the first one's file as it was.
TEST_F(BadFileCreatorTest, LaterItemWithoutFailedRowsKeepsAnEarlierItemsFile) {
    TMemoryDataReader reader = Reader({{"1", "v"}});
    TBadFileCreator creator;
    RunItem(creator, reader, 1);
    RunItem(creator, reader, 0);
    EXPECT_EQ(ReadFileBytes(scratch_ / "table_bad.csv"), kBom + "\"1\",\"v\"\r\n");
}

// A new file holds row data: only its owner may read it.
TEST_F(BadFileCreatorTest, NewFileIsForItsOwnerOnly) {
    TMemoryDataReader reader = Reader({{"1", "v"}});
    TBadFileCreator creator;
    RunItem(creator, reader, 1);
    EXPECT_EQ(fs::status(scratch_ / "table_bad.csv").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A symbolic link planted in the file's place is not followed: the file it
// points at stays untouched, and the row reaches no file.
TEST_F(BadFileCreatorTest, SymbolicLinkInTheFilesPlaceIsRefused) {
    fs::create_directories(scratch_ / "Documents" / "Quarlen");
    for (const fs::path& place :
         {scratch_ / "table_bad.csv", scratch_ / "Documents" / "Quarlen" / "table_bad.csv"})
        fs::create_symlink(scratch_ / "target.txt", place);
    WriteFileBytes(scratch_ / "target.txt", "not yours\n");
    TMemoryDataReader reader = Reader({{"1", "v"}});
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    creator.WriteRow();
    EXPECT_FALSE(creator.HasRows());
    EXPECT_EQ(creator.RowCount(), 0);
    creator.FinishCreate();
    EXPECT_EQ(ReadFileBytes(scratch_ / "target.txt"), "not yours\n");
    EXPECT_TRUE(fs::is_symlink(scratch_ / "table_bad.csv"));
}

TEST_F(BadFileCreatorTest, FirstFailedRowReplacesAnOlderFile) {
    WriteFileBytes(scratch_ / "table_bad.csv", "rows of an earlier run\r\n");
    TMemoryDataReader reader = Reader({{"7", "v"}});
    TBadFileCreator creator;
    RunItem(creator, reader, 1);
    EXPECT_EQ(ReadFileBytes(scratch_ / "table_bad.csv"), kBom + "\"7\",\"v\"\r\n");
}

TEST_F(BadFileCreatorTest, UnwritablePlaceFallsBackToTheDocumentsFolder) {
    TMemoryDataReader reader = Reader({{"1", "v"}}, "no-such-folder/orders_bad.csv");
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    creator.WriteRow();
    fs::path fallback = scratch_ / "Documents" / "Quarlen" / "orders_bad.csv";
    EXPECT_EQ(creator.FileName(), fallback.string());
    creator.FinishCreate();
    EXPECT_EQ(ReadFileBytes(fallback), kBom + "\"1\",\"v\"\r\n");
}

TEST_F(BadFileCreatorTest, FailuresOfTheFileNeverRaise) {
    // No file name at all: neither the place nor the fallback can be created.
    TMemoryDataReader reader = Reader({{"1", "v"}}, "");
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    EXPECT_NO_THROW(creator.WriteRow());
    EXPECT_FALSE(creator.HasRows());
    // A row that did not reach the file is not counted as being in it.
    EXPECT_EQ(creator.RowCount(), 0);
    EXPECT_NO_THROW(creator.FinishCreate());
}

TEST_F(BadFileCreatorTest, WholeTextOfABatchIsAppended) {
    TMemoryDataReader reader = Reader({{"1", "v"}});
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    creator.WriteRow();
    creator.WriteWholeText("\"2\",\"w\"\r\n\"3\",\"x\"", 2);
    EXPECT_TRUE(creator.HasRows());
    // A row of the reader after a batch's text is added after it, the
    // file is not started over.
    creator.WriteRow();
    EXPECT_EQ(creator.RowCount(), 4);
    creator.FinishCreate();
    EXPECT_EQ(ReadFileBytes(scratch_ / "table_bad.csv"),
              kBom + "\"1\",\"v\"\r\n\"2\",\"w\"\r\n\"3\",\"x\"\r\n\"1\",\"v\"\r\n");
}

TEST_F(BadFileCreatorTest, WholeTextStartsANewFileWithTheBom) {
    TMemoryDataReader reader = Reader({{"1", "v"}});
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    creator.WriteWholeText("\"2\",\"w\"", 1);
    creator.FinishCreate();
    EXPECT_EQ(ReadFileBytes(scratch_ / "table_bad.csv"), kBom + "\"2\",\"w\"\r\n");
}

// The item takes over the rows of its slices' files: without their
// byte-order marks and header lines, each slice file removed; a slice
// without failed rows adds nothing.
TEST_F(BadFileCreatorTest, RowsOfSliceFilesJoinTheItemsFile) {
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "with header" : "without header");
        TMemoryDataReader reader = Reader({{"1", "v"}});
        reader.SetFieldNamesInFirstRow(header);
        TBadFileCreator item;
        item.Init(&reader);
        item.StartCreate();
        std::vector<std::unique_ptr<TBadFileCreator>> slices;
        for (int k = 0; k < 3; ++k) {
            auto slice = std::make_unique<TBadFileCreator>();
            slice->Init(&reader);
            slice->SetFileName((scratch_ / ("table_bad.csv.slice" + std::to_string(k))).string());
            slice->StartCreate();
            for (int row = 0; row < k; ++row) slice->WriteRow();
            slice->FinishCreate();
            slices.push_back(std::move(slice));
        }
        for (const auto& slice : slices) item.TakeRowsOf(*slice);
        EXPECT_EQ(item.RowCount(), 3);
        item.FinishCreate();
        std::string head = kBom + (header ? "\"ID\",\"TEXT\"\r\n" : "");
        EXPECT_EQ(ReadFileBytes(scratch_ / "table_bad.csv"),
                  head + "\"1\",\"v\"\r\n\"1\",\"v\"\r\n\"1\",\"v\"\r\n");
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(fs::exists(scratch_ / ("table_bad.csv.slice" + std::to_string(k))));
        fs::remove(scratch_ / "table_bad.csv");
    }
}

}  // namespace
}  // namespace quarlen
