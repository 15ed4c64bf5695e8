// The file of rejected rows of a convert item: a UTF-8 CSV file (with a
// byte-order mark, CRLF line ends, every value in double quotes) opened on the
// first failed row and deleted again when no row failed.
#pragma once

#include <fstream>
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

    std::vector<std::string> FieldNames;

    bool IsOpen() const { return out_.is_open(); }
    // Creates (replaces) the file; writes the field names as the first line when asked.
    void Create(const std::string& fileName, bool withHeader);
    void Close();
    // Values are added to the line under construction.
    void BeginLine();
    void SetValue(const std::string& value);
    // Ends the line and pushes it to disk.
    void WriteLine();
    // Writes lines made elsewhere as they are and pushes them to disk.
    void WriteText(const std::string& text);

    // The value as it appears in a line.
    std::string QuoteValue(const std::string& value) const;
    // Appends the value as it appears in a line.
    static void AppendQuoted(std::string& out, const std::string& value, char quote);

private:
    void Flush();

    char delimiter_;
    char quote_;
    std::ofstream out_;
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

    // Right after the reader opened: the file name and the columns of the reader.
    void Init(TDataReader* reader);
    void StartCreate();
    // Copies the reader's current record into the file, opening it first.
    // Failures are logged and otherwise ignored.
    void WriteRow();
    // Appends the text of a batch writer's failed rows (lines without the
    // last line end) through the open file, opening it first.
    void WriteWholeText(const std::string& text);
    // Closes the file, and deletes it when no row was written.
    void FinishCreate();

private:
    void Open();

    TDataReader* reader_ = nullptr;
    std::string fileName_;
    bool withHeader_ = false;
    int columnCount_ = 0;
    bool hasRows_ = false;
    bool isOpen_ = false;
    std::unique_ptr<TDelimitedTextWriter> writer_;
};

}  // namespace quarlen
