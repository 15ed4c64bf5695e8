// The file of rejected rows of a convert item: a UTF-8 CSV file (with a
// byte-order mark, CRLF line ends, every value in double quotes) opened on the
// first failed row. A file the item created is removed again when no row
// reached it; a file it did not create is never removed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarlen {

class TDataReader;

// Writes delimited lines: every value enclosed in the quote character with
// inner quotes doubled, carriage returns turned into blanks, line feeds
// dropped, lines ended by CRLF. A new file starts with the UTF-8 byte-order mark.
class TDelimitedTextWriter {
public:
    static constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

    TDelimitedTextWriter(char delimiter = ',', char quote = '"')
        : delimiter_(delimiter), quote_(quote) {}
    ~TDelimitedTextWriter();
    TDelimitedTextWriter(const TDelimitedTextWriter&) = delete;
    TDelimitedTextWriter& operator=(const TDelimitedTextWriter&) = delete;

    std::vector<std::string> FieldNames;

    bool IsOpen() const { return fd_ >= 0; }
    // Creates the file, new with mode 0600 (it holds row data), or empties an
    // existing regular file; a symbolic link or any other kind of file in its
    // place is refused. Writes the field names as the first line when asked.
    void Create(const std::string& fileName, bool withHeader);
    // True when the last Create made a new file.
    bool Created() const { return created_; }
    void Close();
    // Values are added to the line under construction.
    void BeginLine();
    void SetValue(const std::string& value);
    // Ends the line and writes it to the file at once, so the file is
    // complete even when the run is cut short.
    void WriteLine();
    // Writes lines made elsewhere as they are.
    void WriteText(const std::string& text);

    // The value as it appears in a line.
    std::string QuoteValue(const std::string& value) const;
    // Appends the value as it appears in a line.
    static void AppendQuoted(std::string& out, const std::string& value, char quote);

private:
    void WriteBytes(const std::string& bytes);

    char delimiter_;
    char quote_;
    int fd_ = -1;
    bool created_ = false;
    std::string fileName_;
    std::string line_;
    bool lineHasValue_ = false;
};

class TBadFileCreator {
public:
    TBadFileCreator();
    ~TBadFileCreator();

    const std::string& FileName() const { return fileName_; }
    bool HasRows() const { return hasRows_; }
    bool IsOpen() const { return isOpen_; }
    // Rows that reached the file since StartCreate.
    std::int64_t RowCount() const { return rowCount_; }

    // Right after the reader opened: the file name and the columns of the reader.
    void Init(TDataReader* reader);
    // Another file name than the reader's (one slice of an item, whose rows
    // the item takes over at the end).
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
    void StartCreate();
    // Copies the reader's current record into the file, opening it first.
    // Failures are logged and otherwise ignored.
    void WriteRow();
    // Appends the text of a batch writer's failed rows (lines without the
    // last line end; rows of them) through the open file, opening it first.
    void WriteWholeText(const std::string& text, std::int64_t rows);
    // Closes the file, and deletes it when no row was written.
    void FinishCreate();
    // Appends the rows of another item's finished file (a slice's) to this
    // one and removes that file.
    void TakeRowsOf(const TBadFileCreator& other);

private:
    void Open();

    TDataReader* reader_ = nullptr;
    std::string fileName_;
    bool withHeader_ = false;
    int columnCount_ = 0;
    bool hasRows_ = false;
    bool isOpen_ = false;
    // The file was made by this item: only then may it be removed.
    bool createdHere_ = false;
    std::int64_t rowCount_ = 0;
    std::unique_ptr<TDelimitedTextWriter> writer_;
};

}  // namespace quarlen
