/*
 * Prepares one conversion item by wiring its source options, destination options and row-window
 * settings into one reader and one writer. Prepare must run first: it checks the partition rules,
 * has the source build its reader, prepares or reuses the destination writer, wraps the reader in
 * a row window when one is set, and gives the writer the source's structure and sample.
 * DoAfterDataReaderOpen then readies the bad-rows file and checks that the writer has enough
 * columns before passing it the field types. SliceCount decides independently how many streams the
 * source is read in.
 */
#include "session/convert_item.h"

#include <cstdio>
#include <stdexcept>

#include "base/log.h"
#include "data/bad_file_creator.h"
#include "data/data_reader.h"
#include "data/data_writer.h"
#include "data/table_struct.h"
#include "session/convert_type_options.h"
#include "session/dest_options.h"
#include "session/misc_options.h"
#include "session/rows_select_options.h"
#include "session/source_options.h"

namespace quarlen {

namespace {

// Each preparation step goes to the debug log, so a failure can be placed.
void Step(const char* text) { TLog::GetLogger().Debug(text); }

}  // namespace

std::vector<TSourceFieldType> FieldTypesOf(TDataReader& reader) {
    std::vector<TSourceFieldType> types;
    for (int i = 0; i < reader.GetFieldCount(); ++i) types.push_back(reader.GetFieldType(i));
    return types;
}

TConvertItem::TConvertItem() : badFileCreator_(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

// Without misc options no errors are allowed.
int TConvertItem::GetErrorsToAllow() const { return MiscOptions ? MiscOptions->ErrorsToAllow : 0; }

int TConvertItem::SliceCount(std::string* why) const {
    // SourceOptions and DestOptions are dereferenced without checks and must be set; without
    // MiscOptions the count is one stream.
    int count = MiscOptions ? MiscOptions->ParallelOf(SourceOptions->GetSourceName()) : 1;
    if (count <= 1) return 1;
    std::string reason;
    // The checks run in this order and the first match wins; its reason goes to why only when the
    // caller passes one, and the count falls back to 1.
    if (!SourceOptions->CanSlice())
        reason = "a query is read as one stream unless SliceBy names its slicing expression";
    else if (RowsSelectOptions && RowsSelectOptions->IsPart())
        reason = "a row window is read as one stream";
    else if (DestOptions->NTo1Mode)
        reason = "the tables of a many-to-one run are read one stream each";
    if (!reason.empty()) {
        if (why) *why = reason;
        return 1;
    }
    return count;
}

void TConvertItem::CheckPartition() const {
    // Zero or one part means no partitioning, so nothing is checked.
    if (Partition.PartCount <= 1) return;
    if (DestOptions->ReplacesTarget())
        throw std::runtime_error(
            "Load type Replace cannot run under partition=: no one process knows that the "
            "others succeeded. Drop the collection first and load with Append, or load into a "
            "fresh collection.");
    if (!SourceOptions->CanSlice())
        throw std::runtime_error(
            "A query is read whole by every partition: name its slicing expression (SliceBy) "
            "or run it without partition=.");
}

void TConvertItem::Prepare() {
    CheckPartition();
    // The slice goes to the source before PrepareConvert so the reader it builds covers only this
    // part; a null Embeds clears any earlier embed list.
    SourceOptions->Slice = Partition;
    SourceOptions->Embeds = Embeds ? *Embeds : std::vector<TEmbedSpec>();
    Step("SourceOptions.PrepareConvert");
    TLog::GetLogger("cmdline").Debug("SourceOptions.PrepareConvert");
    SourceOptions->PrepareConvert();
    Step("SourceOptions.DataReader");
    dataReader_ = SourceOptions->DataReader();
    // The reset comes after dataReader_ is replaced, so dataReader_ never points into a destroyed
    // row window.
    rowWindow_.reset();

    // The destination is prepared before the row window, which then wraps the reader just built.
    PrepareDestination();
    ConfigDataReaderWithConvertRowsSelectOptions();

    if (dataWriter_->NeedInitBySourceTableStruct()) {
        Step("FDataWriter.InitBySourceTableStruct");
        dataWriter_->InitBySourceTableStruct(SourceOptions->TableStruct());
    }
    // A sample of the source is read only for a multi-item run or a Table destination, and only
    // when the writer asks for one.
    if ((MultiItem || ConvertTypeOptions->DestType == "Table") &&
        dataWriter_->NeedReadSourceSample()) {
        Step("FDataWriter.ReadSourceSample");
        dataWriter_->ReadSourceSample(SourceOptions->SampleRows);
    }

    TLogger& log = TLog::GetLogger();
    log.Debug(SourceOptions->GetDescription());
    log.Debug(DestOptions->GetDescription());
    log.Debug(dataReader_->GetDescription());
    log.Debug(dataWriter_->GetDescription());
}

void TConvertItem::PrepareDestination() {
    // The writer is borrowed from DestOptions, not owned here.
    if (!DestOptions->NTo1Mode || DestOptions->IsFirstItem) {
        Step("DestOptions.PrepareConvert");
        DestOptions->PrepareConvert();
        Step("DestOptions.DataWriter");
        dataWriter_ = &DestOptions->Writer();
        return;
    }
    // A later table of a many-to-one run: the first table's writer stays, and
    // every column is written under its own name.
    if (DestOptions->NeedRefreshAfterNTo1First()) {
        Step("SourceOptions.SelectAllColumns");
        SourceOptions->SelectAllColumns();
        Step("DestOptions.RefreshAfterNTo1First");
        DestOptions->RefreshAfterNTo1First(SourceOptions->OriginColumns);
        Step("DestOptions.DataWriter");
        dataWriter_ = &DestOptions->Writer();
    }
}

void TConvertItem::ConfigDataReaderWithConvertRowsSelectOptions() {
    Step("ConfigDataReaderWithConvertRowsSelectOptions");
    // Without a row window the reader is used as built.
    if (!RowsSelectOptions->IsPart()) return;
    std::int64_t count = dataReader_->GetRecordCount();
    int skip = RowsSelectOptions->SkipRows;
    // A count of zero or less skips the check. Otherwise skip must be below count: with 10 rows,
    // skip 10 throws and skip 9 leaves row 10.
    if (count > 0 && count < static_cast<std::int64_t>(skip) + 1)
        throw std::runtime_error("Error: Skip rows (" + std::to_string(skip) + ") >= Total rows (" +
                                 std::to_string(count) + ")");
    rowWindow_ =
        std::make_unique<TPartRowDataReader>(dataReader_, skip + 1, RowsSelectOptions->LoadRows);
    // The window is owned by rowWindow_; the reader it wraps stays where it was.
    dataReader_ = rowWindow_.get();
}

void TConvertItem::DoAfterDataReaderOpen() {
    badFileCreator_->Init(dataReader_);
    // The column check comes before the field types are passed to the writer.
    CheckColumnCount();
    Step("FDataWriter.SetSourceFieldTypes");
    dataWriter_->SetSourceFieldTypes(FieldTypesOf(*dataReader_));
}

void TConvertItem::CheckColumnCount() {
    int readCount = dataReader_->GetFieldCount();
    int writeCount = dataWriter_->GetFieldCount();
    // A writer with as many columns as the reader, or more, is accepted; fewer throws.
    if (writeCount >= readCount) return;
    char text[256];
    // snprintf cuts the message to fit the 256-byte buffer.
    std::snprintf(
        text, sizeof text,
        "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: %d, "
        "SourceOptions.OriginColumnCount: %d. ",
        readCount, writeCount, SourceOptions->SelectedColumnCount(),
        SourceOptions->OriginColumnCount());
    throw std::runtime_error(text);
}

}  // namespace quarlen
