/*
 * Converts one item's rows from its reader to its writer, either in one loop or as slices run side
 * by side on threads. Init prepares the item, binds the reader, writer and bad-rows file, and
 * opens the reader. StartConvert, ConvertOneRecord, Next, DoAfterConvertAll and EndConvert are
 * hooks of the TIterativeConverter base, whose RunLoop is used when there is one slice; Finalize
 * releases what was bound. Row failures go to the Status counters, to error notifications and to
 * the bad-rows file. In a many-to-one run, only the first item starts the writer and only the last
 * ends it.
 */
#include "convert/grid_data_converter.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "base/log.h"
#include "convert/export_settings.h"
#include "convert/slice_converter.h"
#include "convert/type_report.h"
#include "data/bad_file_creator.h"
#include "data/data_reader.h"
#include "data/data_writer.h"
#include "platform/stop_request.h"
#include "platform/text_codec.h"
#include "session/convert_item.h"
#include "session/dest_options.h"
#include "session/source_options.h"

namespace quarlen {

namespace {

TLogger& Log() { return TLog::GetLogger(); }

// What a writer counted for the type report; nothing from a writer that
// does not count.
std::vector<TFieldTypeCounts> TakeFieldTypesOf(TDataWriter* writer) {
    auto* documents = dynamic_cast<IDocumentWriter*>(writer);
    // A writer that is not an IDocumentWriter gives an empty list.
    return documents ? documents->TakeFieldTypes() : std::vector<TFieldTypeCounts>{};
}

// The threads of an item's slices, joined however the item's thread leaves
// them: on the way out by a failure the slices are told to stop first.
class TSliceThreads {
public:
    explicit TSliceThreads(TSliceBoard& board) : board_(board) {}
    ~TSliceThreads() {
        // The threads are still here only if the item's thread left RunSlices by an exception. In
        // that case the slices are told to stop and then joined, because destroying a joinable
        // std::thread calls std::terminate.
        if (threads_.empty()) return;
        board_.RequestStop();
        Join();
    }
    TSliceThreads(const TSliceThreads&) = delete;
    TSliceThreads& operator=(const TSliceThreads&) = delete;

    void Start(TSliceConverter& slice) {
        // The lambda holds a reference, so each slice must outlive its thread. In RunSlices,
        // slices is declared before the thread owner and so is destroyed after it.
        threads_.emplace_back([&slice] { slice.Run(); });
    }
    void Join() {
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

private:
    TSliceBoard& board_;
    std::vector<std::thread> threads_;
};

}  // namespace

void TGridDataConverter::Init() {
    // Nothing of the previous item may be touched if this one fails early.
    reader_ = nullptr;
    writer_ = nullptr;
    badFileCreator_ = nullptr;
    embeds_.Clear();
    fieldCount_ = 0;
    sliceCount_ = 1;
    sliceFieldTypes_.clear();
    if (!convertItem_) throw std::logic_error("TGridDataConverter.Init: no convert item");

    Log().Debug("TGridDataConverter.Init ConvertItem.Prepare");
    convertItem_->Prepare();
    Log().Debug("TGridDataConverter.Init DataReader");
    Log().Debug("TGridDataConverter.Init DataWriter");
    Log().Debug("TGridDataConverter.Init BadFileCreator");
    Bind(convertItem_->DataReader(), convertItem_->DataWriter(), &convertItem_->BadFileCreator());
    ErrorsToAllow = convertItem_->GetErrorsToAllow();
    OpenReader();
    std::string why;
    // Whatever reason SliceCount gives for reading by one stream is logged to the "cmdline"
    // logger.
    sliceCount_ = convertItem_->SliceCount(&why);
    if (!why.empty()) TLog::GetLogger("cmdline").Info("Read by one stream: " + why + ".");
}

void TGridDataConverter::Bind(TDataReader* reader, TDataWriter* writer,
                              TBadFileCreator* badFileCreator) {
    if (!reader || !writer)
        throw std::logic_error("TGridDataConverter.Init: the convert item has no reader or writer");
    reader_ = reader;
    writer_ = writer;
    badFileCreator_ = badFileCreator;
    // Writer notices become status errors and warnings in the log. Finalize removes this handler,
    // so the writer does not call back into this converter after the item.
    writer_->OnNotice = [this](const std::string& text) { ReportNotice(text); };
    Status().SourceDesc = reader_->GetSourceDesc();
    Status().DestDesc = writer_->GetDestDesc();
    NeedDebugOnRecordLevel = true;
}

void TGridDataConverter::OpenReader() {
    Log().Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    // The reader learns the writer's value-size limit before it opens.
    reader_->SetMaxValueBytes(writer_->MaxValueBytes());
    Log().Debug("TGridDataConverter.Init DataReader.Open");
    reader_->Open();
    AfterReaderOpen();
    // Bind throws when the item has embeds and the writer cannot take them; the bad-rows file has
    // then not been started.
    embeds_.Bind(*reader_, *writer_);
    Log().Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
    badFileCreator_->StartCreate();
    fieldCount_ = reader_->GetFieldCount();
}

void TGridDataConverter::AfterReaderOpen() {
    Log().Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    convertItem_->DoAfterDataReaderOpen();
}

void TGridDataConverter::RunLoop() {
    if (sliceCount_ <= 1) return TIterativeConverter::RunLoop();
    RunSlices();
}

// Every slice logs on to both databases here, one after the other, so that
// a refused logon fails the item before any slice has written a row.
void TGridDataConverter::RunSlices() {
    TLog::GetLogger("cmdline").Info("Reading " + std::to_string(sliceCount_) +
                                    " slices side by side");
    TSliceBoard board(sliceCount_);
    std::vector<std::unique_ptr<TSliceConverter>> slices;
    const TSlice partition = convertItem_->Partition;
    for (int k = 0; k < sliceCount_; ++k) {
        // Each slice gets its own writer, and its own reader over part k of sliceCount_ of the
        // item's partition. Its bad rows go to a file named like the main one, plus ".slice" and
        // k.
        std::unique_ptr<TDataWriter> writer = convertItem_->DestOptions->CreateSliceWriter();
        if (!writer) throw std::logic_error("The destination does not take slices");
        std::unique_ptr<TDataReader> reader =
            convertItem_->SourceOptions->CreateSliceReader(partition.Part(k, sliceCount_));
        slices.push_back(std::make_unique<TSliceConverter>(
            *convertItem_, board, k, std::move(reader), std::move(writer),
            badFileCreator_->FileName() + ".slice" + std::to_string(k)));
    }
    {
        TSliceThreads threads(board);
        for (const auto& slice : slices) threads.Start(*slice);
        while (!board.WaitAllFinished(kStopPollSlice)) ReportSlices(board);
        // Joining inside the scope leaves the owner empty, so its destructor does not request a
        // stop on the normal path.
        threads.Join();
    }
    // One more report after the join catches messages posted after the last poll.
    ReportSlices(board);
    GatherSlices(slices);
}

void TGridDataConverter::ReportSlices(TSliceBoard& board) {
    for (const std::string& text : board.TakeMessages()) {
        // Each message is set and fired in turn, so an OnError handler sees every one.
        Status().ErrorMessage = text;
        Status().FireError();
    }
    Status().ConvertedRows = board.ConvertedRows();
    Status().ErrorRows = board.ErrorRows();
    Status().FireProgress();
    LetEventsIn();
    if (Stopped()) board.RequestStop();
}

void TGridDataConverter::GatherSlices(
    const std::vector<std::unique_ptr<TSliceConverter>>& slices) {
    TRowReckoning& total = Status().Reckoning;
    total.Clear();
    total.Taken = true;
    std::int64_t read = 0, converted = 0, errors = 0;
    std::exception_ptr failure;
    std::string stopMessage;
    bool lost = false;
    for (const auto& slice : slices) {
        const TRowReckoning& part = slice->Status().Reckoning;
        total.Read += part.Read;
        total.Acknowledged += part.Acknowledged;
        total.Rejected += part.Rejected;
        total.UnknownFate += part.UnknownFate;
        read += slice->RowsRead();
        converted += slice->Status().ConvertedRows;
        errors += slice->Status().ErrorRows;
        badFileCreator_->TakeRowsOf(slice->BadRows());
        AddFieldTypes(sliceFieldTypes_, TakeFieldTypesOf(slice->Writer()));
        // The first failure is kept and rethrown only after every slice's counts, bad rows and
        // field types have been gathered.
        if (!failure) failure = slice->Failure;
        if (stopMessage.empty() && !slice->Status().StopMessage.empty()) {
            stopMessage = slice->Status().StopMessage;
            // lost comes from the same slice whose stop message is kept: the first one that has a
            // message.
            lost = slice->DestinationLost();
        }
    }
    SetRowsRead(read);
    Status().ConvertedRows = converted;
    Status().ErrorRows = errors;
    if (failure) std::rethrow_exception(failure);
    // A slice's stop message is not reported when the user requested the stop.
    if (stopMessage.empty() || Stopped()) return;
    if (lost) return EndForLostDestination(std::runtime_error(stopMessage));
    Status().StopMessage = stopMessage;
    Status().FireStopMessage();
}

std::vector<TFieldTypeCounts> TGridDataConverter::TakeFieldTypes() {
    std::vector<TFieldTypeCounts> fields =
        TakeFieldTypesOf(convertItem_ ? convertItem_->DataWriter() : nullptr);
    // Adds the slices' counts to the main writer's counts. Clearing them afterwards means a second
    // call does not count them again.
    AddFieldTypes(fields, sliceFieldTypes_);
    sliceFieldTypes_.clear();
    return fields;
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
    // Without dest options every item starts its own writer; in NTo1Mode only the first item does.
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
        // Taken after BeforeWork, so TakeReckoning counts only this item's rows even when the
        // writer has counted earlier items of a many-to-one run.
        writerAtStart_ = WriterCounts();
        // A row window skips its first rows here, whatever the count says.
        Log().Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        // With an unknown record count, the reader is not positioned here.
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
        // A number or date the reader typed reaches the writer without a text.
        bool typed = false;
        try {
            typed = reader_->GetTypedValue(i, typedValue_);
            if (!typed) value_ = reader_->FilteredValue(i);
        } catch (const std::exception& e) {
            Log().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                        std::to_string(i) + ")");
            ReadError(e);
            // A read failure abandons the record: it counts as an error row but writes no bad row,
            // and the record begun at BeginRecord is never written.
            return;
        }
        try {
            if (typed)
                writer_->SetTypedValue(i, typedValue_);
            else
                writer_->SetValue(i, value_);
        } catch (const std::exception& e) {
            Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" +
                        std::to_string(i) + ")");
            // The text given for a typed value is the reader's text of it, not the writer's.
            SetValueError(e, i, typed ? TypedValueText(typedValue_) : value_);
            return;
        }
    }
    try {
        embeds_.GiveRecord();
        writer_->Write();
    } catch (const EDestinationLost& e) {
        WriteFailedRecord(e);
        // A lost destination is first counted and reported as a failed row, then ends the item.
        EndForLostDestination(e);
    } catch (const std::exception& e) {
        WriteFailedRecord(e);
    }
}

void TGridDataConverter::WriteFailedRecord(const std::exception& e) {
    std::int64_t errors = Status().ErrorRows;
    // The first kLoggedWriteErrors failures are logged with their position. At exactly that count,
    // a single line notes that there are more; after that nothing is logged. errors is read before
    // WriteError adds this row.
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
        // Counts since the item's start, taken from the writer: 100 acknowledged at start and 350
        // now gives 250.
        reckoning.Acknowledged = now.Acknowledged - writerAtStart_.Acknowledged;
        reckoning.UnknownFate = now.UnknownFate - writerAtStart_.UnknownFate;
    } else {
        reckoning.Acknowledged = RowsRead() - Status().ErrorRows;
        reckoning.UnknownFate = 0;
    }
    // Rows of unknown fate are removed from the bad-rows count, with 0 as the floor: 12 bad rows
    // with 3 of unknown fate gives 9 rejected.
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
        // When AfterWork fails, the error is reported, and EndWriterWork, the bad-file report and
        // the base EndConvert are all skipped.
        return;
    }
    EndWriterWork();
    ReportBadFile();
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::ReportBadFile() {
    if (badFileCreator_->HasRows())
        ReportError(
            std::runtime_error("Please see the Bad File: " + badFileCreator_->FileName() + "."));
}

// A complete item of a many-to-one run leaves the writer to the last item;
// one that stopped or failed ends the writer's run at once.
void TGridDataConverter::EndWriterWork() {
    // A stop takes precedence over exceeded errors.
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
    // writer_ is null when Init failed before Bind, so nothing is ended then.
    if (writer_) writer_->EndWork(TWorkEnd::Failed);
}

void TGridDataConverter::ReportNotice(const std::string& text) {
    Status().ErrorMessage = text;
    Status().FireError();
    Log().Log(TLogLevel::Warn, text);
}

void TGridDataConverter::Finalize() {
    // Each part is released only if it was bound, so Finalize also works after a partial Init.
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
    // A set-value failure writes the current row to the bad-rows file; a read failure does not.
    badFileCreator_->WriteRow();
    ReportRowError(text, e);
}

void TGridDataConverter::WriteError(const std::exception& e) {
    std::string text;
    if (writer_->IsBatchMode()) {
        // In batch mode, the whole batch's error count is added, and its bad rows are written in
        // one piece.
        Status().ErrorRows += writer_->GetBatchErrorCount();
        text = writer_->GetBatchErrorText();
        badFileCreator_->WriteWholeText(writer_->GetBatchBadRows(), writer_->GetBatchErrorCount());
    } else {
        ++Status().ErrorRows;
        text = "Write Data Error, at: " + reader_->GetPositionText() + "\r\n";
        for (int i = 0; i < fieldCount_; ++i) {
            // Each column's value is trimmed before its text and length go into the message.
            std::string value = Trim(reader_->GetValue(i));
            text += "Col: " + std::to_string(i) + "  Value: " + value +
                    "  Length: " + std::to_string(Utf8Length(value)) + "\r\n";
        }
        badFileCreator_->WriteRow();
    }
    ReportRowError(text, e);
}

}  // namespace quarlen
