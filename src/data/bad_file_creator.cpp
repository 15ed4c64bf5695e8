#include "data/bad_file_creator.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/log.h"
#include "data/data_reader.h"
#include "platform/folders.h"
#include "platform/text_file.h"

namespace quarlen {

namespace {

std::runtime_error FileError(const std::string& what, const std::string& fileName) {
    return std::runtime_error(what + " \"" + fileName + "\": " + std::strerror(errno));
}

}  // namespace

void TDelimitedTextWriter::Create(const std::string& fileName, bool withHeader) {
    Close();
    fileName_ = fileName;
    out_.open(std::filesystem::path(fileName), std::ios::binary | std::ios::trunc);
    if (!out_) throw FileError("Cannot create file", fileName);
    out_ << kUtf8Bom;
    if (withHeader) {
        BeginLine();
        for (const std::string& name : FieldNames) SetValue(name);
        WriteLine();
    }
    Flush();
}

void TDelimitedTextWriter::Close() {
    if (!out_.is_open()) return;
    out_.close();
    if (out_.fail()) {
        out_.clear();
        throw FileError("Cannot close file", fileName_);
    }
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
    if (!out_.is_open()) throw std::runtime_error("File \"" + fileName_ + "\" is not open");
    line_ += "\r\n";
    out_ << line_;
    Flush();
}

void TDelimitedTextWriter::WriteText(const std::string& text) {
    if (!out_.is_open()) throw std::runtime_error("File \"" + fileName_ + "\" is not open");
    out_ << text;
    Flush();
}

void TDelimitedTextWriter::Flush() {
    // Each failed row goes to disk at once, so the file is complete even when
    // the run is cut short.
    if (!out_.flush()) throw FileError("Cannot write file", fileName_);
}

std::string TDelimitedTextWriter::QuoteValue(const std::string& value) const {
    std::string text;
    AppendQuoted(text, value, quote_);
    return text;
}

void TDelimitedTextWriter::AppendQuoted(std::string& out, const std::string& value, char quote) {
    out += quote;
    for (char c : value) {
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

void TBadFileCreator::StartCreate() { hasRows_ = false; }

void TBadFileCreator::Open() {
    hasRows_ = false;
    try {
        if (!CheckFileWritable(fileName_).empty())
            fileName_ =
                (DocumentsQuarlenFolder() / std::filesystem::path(fileName_).filename()).string();
        writer_->Create(fileName_, withHeader_);
        isOpen_ = true;
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(std::string("Create bad file error: ") + e.what());
    }
}

void TBadFileCreator::WriteRow() {
    try {
        if (!isOpen_) Open();
        writer_->BeginLine();
        for (int i = 0; i < columnCount_; ++i) writer_->SetValue(reader_->GetValue(i));
        writer_->WriteLine();
        hasRows_ = true;
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(std::string("Write bad file error: ") + e.what());
    }
}

// Through the open file, so that rows of the reader written later are
// appended after the text rather than starting the file over.
void TBadFileCreator::WriteWholeText(const std::string& text) {
    try {
        if (!isOpen_) Open();
        writer_->WriteText(text + "\r\n");
        hasRows_ = true;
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
    if (!hasRows_ && !fileName_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(fileName_, ignored);
    }
}

}  // namespace quarlen
