/*
 * Writes a convert item's rejected rows to a delimited text file through a POSIX descriptor.
 * TDelimitedTextWriter creates or empties the file, writes the byte-order mark and the header, and
 * writes each quoted line at once. TBadFileCreator takes the file name and columns from the
 * reader, opens the file on the first failed row, falls back to the documents folder, and logs
 * failures instead of throwing. A run calls Init, StartCreate, then WriteRow or WriteWholeText per
 * failure, then FinishCreate; TakeRowsOf merges a slice's finished file.
 */
#include "data/bad_file_creator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "base/log.h"
#include "data/data_reader.h"
#include "platform/folders.h"

namespace quarlen {

namespace {

std::runtime_error FileError(const std::string& what, const std::string& fileName) {
    // strerror(errno) is read here, so callers must keep errno from the failed call until this
    // runs.
    return std::runtime_error(what + " \"" + fileName + "\": " + std::strerror(errno));
}

}  // namespace

namespace {

// Empties an existing file opened without following a link; anything but a
// regular file (a FIFO, a device) is refused.
int TruncateExisting(const std::string& fileName) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no reader; O_NOFOLLOW makes a
    // symbolic link fail with ELOOP.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP)
        throw std::runtime_error("Cannot create file \"" + fileName +
                                 "\": it is a symbolic link, which is not followed");
    if (fd < 0) throw FileError("Cannot open file", fileName);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw std::runtime_error("Cannot create file \"" + fileName +
                                 "\": it is not a regular file");
    }
    if (::ftruncate(fd, 0) != 0) {
        // close may change errno, so it is saved and restored and the message names the ftruncate
        // failure.
        int error = errno;
        ::close(fd);
        errno = error;
        throw FileError("Cannot empty file", fileName);
    }
    return fd;
}

}  // namespace

TDelimitedTextWriter::~TDelimitedTextWriter() {
    if (fd_ >= 0) ::close(fd_);
}

void TDelimitedTextWriter::Create(const std::string& fileName, bool withHeader) {
    Close();
    fileName_ = fileName;
    created_ = false;
    // O_EXCL makes creation and the existence check one step; EEXIST sends the name to
    // TruncateExisting, and Created then stays false.
    fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        created_ = true;
    else if (errno == EEXIST)
        fd_ = TruncateExisting(fileName);
    else
        throw FileError("Cannot create file", fileName);
    WriteBytes(kUtf8Bom);
    if (withHeader) {
        BeginLine();
        for (const std::string& name : FieldNames) SetValue(name);
        WriteLine();
    }
}

void TDelimitedTextWriter::Close() {
    if (fd_ < 0) return;
    int fd = fd_;
    // Cleared before close, so a failing close leaves no stale descriptor and a second Close
    // returns at once.
    fd_ = -1;
    if (::close(fd) != 0) throw FileError("Cannot close file", fileName_);
}

void TDelimitedTextWriter::BeginLine() {
    line_.clear();
    lineHasValue_ = false;
}

void TDelimitedTextWriter::SetValue(const std::string& value) {
    if (lineHasValue_) line_ += delimiter_;
    AppendQuoted(line_, value, quote_);
    lineHasValue_ = true;
}

void TDelimitedTextWriter::WriteLine() {
    line_ += "\r\n";
    WriteBytes(line_);
}

void TDelimitedTextWriter::WriteText(const std::string& text) { WriteBytes(text); }

void TDelimitedTextWriter::WriteBytes(const std::string& bytes) {
    if (fd_ < 0) throw std::runtime_error("File \"" + fileName_ + "\" is not open");
    for (std::size_t done = 0; done < bytes.size();) {
        // write may take only part of the bytes; the loop resumes after them, retries on EINTR,
        // and treats 0 as a failure.
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw FileError("Cannot write file", fileName_);
        done += static_cast<std::size_t>(n);
    }
}

std::string TDelimitedTextWriter::QuoteValue(const std::string& value) const {
    std::string text;
    AppendQuoted(text, value, quote_);
    return text;
}

void TDelimitedTextWriter::AppendQuoted(std::string& out, const std::string& value, char quote) {
    out += quote;
    for (char c : value) {
        // Example: a"b, CR, LF, c becomes "a""b c": the CR turns into a blank and the LF is
        // dropped.
        if (c == '\n') continue;
        if (c == '\r') {
            out += ' ';
            continue;
        }
        if (c == quote) out += quote;
        out += c;
    }
    out += quote;
}

TBadFileCreator::TBadFileCreator() : writer_(std::make_unique<TDelimitedTextWriter>()) {}

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::Init(TDataReader* reader) {
    reader_ = reader;
    fileName_ = reader->GetBadFileName();
    withHeader_ = reader->FieldNamesInFirstRow();
    columnCount_ = reader->GetFieldCount();
    writer_->FieldNames.clear();
    for (int i = 0; i < columnCount_; ++i) writer_->FieldNames.push_back(reader->GetFieldName(i));
}

void TBadFileCreator::StartCreate() {
    // Resets the counts and flags only; an open file and the file name stay as they are.
    hasRows_ = false;
    createdHere_ = false;
    rowCount_ = 0;
}

// A place that cannot take the file gives way to the documents folder.
void TBadFileCreator::Open() {
    hasRows_ = false;
    try {
        try {
            writer_->Create(fileName_, withHeader_);
        } catch (const std::exception& e) {
            std::string fallback =
                (DocumentsQuarlenFolder() / std::filesystem::path(fileName_).filename()).string();
            // Already in the fallback folder: rethrown to the outer handler, which logs it;
            // isOpen_ stays false, so the next row tries again.
            if (fallback == fileName_) throw;
            TLog::GetLogger().Debug(std::string("Create bad file error: ") + e.what());
            fileName_ = fallback;
            writer_->Create(fileName_, withHeader_);
        }
        isOpen_ = true;
        // Also true for a fallback file made new, so FinishCreate may remove that one.
        createdHere_ = writer_->Created();
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(std::string("Create bad file error: ") + e.what());
    }
}

void TBadFileCreator::WriteRow() {
    try {
        if (!isOpen_) Open();
        writer_->BeginLine();
        // The raw GetValue text of every column, not the filtered value the writer received.
        for (int i = 0; i < columnCount_; ++i) writer_->SetValue(reader_->GetValue(i));
        writer_->WriteLine();
        hasRows_ = true;
        ++rowCount_;
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(std::string("Write bad file error: ") + e.what());
    }
}

// Through the open file, so that rows of the reader written later are
// appended after the text rather than starting the file over.
void TBadFileCreator::WriteWholeText(const std::string& text, std::int64_t rows) {
    try {
        if (!isOpen_) Open();
        writer_->WriteText(text + "\r\n");
        hasRows_ = true;
        rowCount_ += rows;
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(std::string("Write bad file error: ") + e.what());
    }
}

void TBadFileCreator::FinishCreate() {
    if (isOpen_) {
        try {
            writer_->Close();
        } catch (const std::exception& e) {
            TLog::GetLogger().Debug(std::string("Close bad file error: ") + e.what());
        }
        isOpen_ = false;
    }
    // Only a file this creator made and left empty is removed; removal errors are ignored.
    if (createdHere_ && !hasRows_) {
        std::error_code ignored;
        std::filesystem::remove(fileName_, ignored);
    }
    createdHere_ = false;
}

// The other file has the same form: the byte-order mark and the header
// line (when there is one) are left out, the rows are taken as they are.
void TBadFileCreator::TakeRowsOf(const TBadFileCreator& other) {
    if (!other.HasRows()) return;
    std::ifstream in(other.FileName(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string bom = TDelimitedTextWriter::kUtf8Bom;
    std::size_t start = text.compare(0, bom.size(), bom) == 0 ? bom.size() : 0;
    if (other.withHeader_) {
        std::size_t end = text.find("\r\n", start);
        // Skips through the first CRLF; a header with no line end leaves nothing.
        start = end == std::string::npos ? text.size() : end + 2;
    }
    std::size_t stop = text.size();
    // The last line end is dropped because WriteWholeText adds one; example with a header: BOM, H
    // CRLF, r1 CRLF, r2 CRLF gives r1 CRLF r2, written back as r1 CRLF r2 CRLF.
    if (stop >= start + 2 && text.compare(stop - 2, 2, "\r\n") == 0) stop -= 2;
    if (stop > start) WriteWholeText(text.substr(start, stop - start), other.RowCount());
    std::error_code ignored;
    // The other file is removed once its text is taken, even when that text held no rows.
    std::filesystem::remove(other.FileName(), ignored);
}

}  // namespace quarlen
