#include "convert/grid_data_converter.h"

#include <algorithm>
#include <stdexcept>

#include "base/log.h"
#include "convert/export_settings.h"
#include "data/bad_file_creator.h"
#include "data/data_reader.h"
#include "data/data_writer.h"
#include "platform/text_codec.h"
#include "session/convert_item.h"
#include "session/dest_options.h"

namespace quarlen {

namespace {

TLogger& Log() { return TLog::GetLogger(); }

}  // namespace

void TGridDataConverter::Init() {
    // Nothing of the previous item may be touched if this one fails early.
    reader_ = nullptr;
    writer_ = nullptr;
    badFileCreator_ = nullptr;
    fieldCount_ = 0;
    if (!convertItem_) throw std::logic_error("TGridDataConverter.Init: no convert item");

    Log().Debug("TGridDataConverter.Init ConvertItem.Prepare");
    convertItem_->Prepare();
    Log().Debug("TGridDataConverter.Init DataReader");
    reader_ = convertItem_->DataReader();
    Log().Debug("TGridDataConverter.Init DataWriter");
    writer_ = convertItem_->DataWriter();
    Log().Debug("TGridDataConverter.Init BadFileCreator");
    badFileCreator_ = &convertItem_->BadFileCreator();
    if (!reader_ || !writer_)
        throw std::logic_error("TGridDataConverter.Init: the convert item has no reader or writer");
    ErrorsToAllow = convertItem_->GetErrorsToAllow();
    writer_->OnNotice = [this](const std::string& text) { ReportNotice(text); };
    Status().SourceDesc = reader_->GetSourceDesc();
    Status().DestDesc = writer_->GetDestDesc();
    NeedDebugOnRecordLevel = true;
    Log().Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    reader_->SetMaxValueBytes(writer_->MaxValueBytes());
    Log().Debug("TGridDataConverter.Init DataReader.Open");
    reader_->Open();
    Log().Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    convertItem_->DoAfterDataReaderOpen();
    Log().Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
    badFileCreator_->StartCreate();
    fieldCount_ = reader_->GetFieldCount();
}

void TGridDataConverter::CalcTotalRows() {
    Status().TotalRows = reader_->GetRecordCount();
    Log().Debug("CalcTotalRows: " + std::to_string(Status().TotalRows));
}

std::int64_t TGridDataConverter::RowLimit() { return reader_->GetRowLimit(); }

std::int64_t TGridDataConverter::GetRecordIndex() {
    return reader_ ? reader_->GetRecordIndex() : 0;
}

bool TGridDataConverter::HasNext() { return reader_->HasNext(); }

// Whether the source is empty is asked of the cursor, not of the count,
// which may be stale.
bool TGridDataConverter::ShouldSkip() {
    return TDBExportSettings::NotCreateEmptyExportFile() && !reader_->HasNext();
}

bool TGridDataConverter::StartsWriter() const {
    const TDestOptions* dest = convertItem_->DestOptions;
    return !dest || !dest->NTo1Mode || dest->IsFirstItem;
}

bool TGridDataConverter::EndsWriter() const {
    const TDestOptions* dest = convertItem_->DestOptions;
    return !dest || !dest->NTo1Mode || dest->IsLastItem;
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    try {
        if (StartsWriter()) {
            Log().Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            writer_->BeforeWork();
        }
        writerAtStart_ = WriterCounts();
        // A row window skips its first rows here, whatever the count says.
        Log().Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        if (!reader_->IsRecordCountUnknown()) reader_->GotoIndex(1);
        Log().Debug("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& e) {
        ReportError(e);
        throw;
    }
}

void TGridDataConverter::ConvertOneRecord() {
    writer_->BeginRecord();
    for (int i = 0; i < fieldCount_; ++i) {
        try {
            value_ = reader_->FilteredValue(i);
        } catch (const std::exception& e) {
            Log().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                        std::to_string(i) + ")");
            ReadError(e);
            return;
        }
        try {
            writer_->SetValue(i, value_);
        } catch (const std::exception& e) {
            Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" +
                        std::to_string(i) + ")");
            SetValueError(e, i, value_);
            return;
        }
    }
    try {
        writer_->Write();
    } catch (const EDestinationLost& e) {
        WriteFailedRecord(e);
        EndForLostDestination(e);
    } catch (const std::exception& e) {
        WriteFailedRecord(e);
    }
}

void TGridDataConverter::WriteFailedRecord(const std::exception& e) {
    std::int64_t errors = Status().ErrorRows;
    if (errors < kLoggedWriteErrors)
        Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " +
                    reader_->GetPositionText() + ": " + e.what());
    else if (errors == kLoggedWriteErrors)
        Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    WriteError(e);
}

void TGridDataConverter::Next() {
    std::int64_t before = reader_->GetRecordIndex();
    try {
        reader_->Next();
    } catch (const std::exception& e) {
        ReadError(e);
        // A cursor that cannot move would fail on the same record forever.
        if (reader_->GetRecordIndex() == before) throw;
    }
}

// The counts are made again also after a failed flush: its failed rows
// were counted as converted until the server answered for them.
void TGridDataConverter::DoAfterConvertAll() {
    if (writer_->IsBatchMode()) {
        try {
            writer_->FlushBatch();
        } catch (const EDestinationLost& e) {
            WriteError(e);
            EndForLostDestination(e);
        } catch (const std::exception& e) {
            WriteError(e);
        }
        DoAfterConvertSome(true);
    }
    TakeReckoning();
}

TWriteReckoning TGridDataConverter::WriterCounts() {
    return writer_->GetReckoning().value_or(TWriteReckoning());
}

// A writer that keeps no count is taken at its word: every row that did
// not fail is stored. Rows of unknown fate are in the bad-rows file too;
// there they count as unknown, not as rejected.
void TGridDataConverter::TakeReckoning() {
    TRowReckoning& reckoning = Status().Reckoning;
    reckoning.Taken = true;
    reckoning.Read = RowsRead();
    if (writer_->GetReckoning()) {
        TWriteReckoning now = WriterCounts();
        reckoning.Acknowledged = now.Acknowledged - writerAtStart_.Acknowledged;
        reckoning.UnknownFate = now.UnknownFate - writerAtStart_.UnknownFate;
    } else {
        reckoning.Acknowledged = RowsRead() - Status().ErrorRows;
        reckoning.UnknownFate = 0;
    }
    reckoning.Rejected = std::max<std::int64_t>(
        0, badFileCreator_->RowCount() - reckoning.UnknownFate);
}

void TGridDataConverter::EndConvert() {
    try {
        if (EndsWriter()) {
            Log().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
            writer_->AfterWork();
        }
        Log().Debug("TGridDataConverter.EndConvert Done");
    } catch (const std::exception& e) {
        ReportError(e);
        return;
    }
    EndWriterWork();
    if (badFileCreator_->HasRows())
        ReportError(
            std::runtime_error("Please see the Bad File: " + badFileCreator_->FileName() + "."));
    TIterativeConverter::EndConvert();
}

// A complete item of a many-to-one run leaves the writer to the last item;
// one that stopped or failed ends the writer's run at once.
void TGridDataConverter::EndWriterWork() {
    TWorkEnd end = Stopped()           ? TWorkEnd::Stopped
                   : ErrorsExceeded() ? TWorkEnd::Failed
                                      : TWorkEnd::Complete;
    if (end == TWorkEnd::Complete && !EndsWriter()) return;
    try {
        writer_->EndWork(end);
    } catch (const std::exception& e) {
        ReportError(e);
        throw;
    }
}

void TGridDataConverter::EndAfterFailure() {
    if (writer_) writer_->EndWork(TWorkEnd::Failed);
}

void TGridDataConverter::ReportNotice(const std::string& text) {
    Status().ErrorMessage = text;
    Status().FireError();
    Log().Log(TLogLevel::Warn, text);
}

void TGridDataConverter::Finalize() {
    if (writer_) writer_->OnNotice = nullptr;
    if (badFileCreator_) badFileCreator_->FinishCreate();
    if (reader_) reader_->Close();
}

void TGridDataConverter::ReadError(const std::exception& e) {
    ++Status().ErrorRows;
    ReportRowError("Read Data Error, at: " + reader_->GetPositionText(), e);
}

void TGridDataConverter::SetValueError(const std::exception& e, int i, const std::string& value) {
    ++Status().ErrorRows;
    std::string text = "Set Value Error, at " + reader_->GetPositionText() +
                       ", Col: " + std::to_string(i) + " [" + reader_->GetFieldName(i) + "]" +
                       ", Value: " + value;
    badFileCreator_->WriteRow();
    ReportRowError(text, e);
}

void TGridDataConverter::WriteError(const std::exception& e) {
    std::string text;
    if (writer_->IsBatchMode()) {
        Status().ErrorRows += writer_->GetBatchErrorCount();
        text = writer_->GetBatchErrorText();
        badFileCreator_->WriteWholeText(writer_->GetBatchBadRows(), writer_->GetBatchErrorCount());
    } else {
        ++Status().ErrorRows;
        text = "Write Data Error, at: " + reader_->GetPositionText() + "\r\n";
        for (int i = 0; i < fieldCount_; ++i) {
            std::string value = Trim(reader_->GetValue(i));
            text += "Col: " + std::to_string(i) + "  Value: " + value +
                    "  Length: " + std::to_string(Utf8Length(value)) + "\r\n";
        }
        badFileCreator_->WriteRow();
    }
    ReportRowError(text, e);
}

}  // namespace quarlen
