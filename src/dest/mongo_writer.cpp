#include "dest/mongo_writer.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "base/log.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_errors.h"
#include "mongo/relaxed_json.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

std::string LostText(const std::string& why) { return kLostMessage + (" (" + why + ")."); }

// A second connection with the logon of `connection`, dialled at once.
std::unique_ptr<TMongoConnection> NewConnectionLike(const TMongoConnection& connection) {
    auto copy = std::make_unique<TMongoConnection>();
    copy->Host = connection.Host;
    copy->Port = connection.Port;
    copy->Database = connection.Database;
    copy->Username = connection.Username;
    copy->Password = connection.Password;
    copy->BatchSize = connection.BatchSize;
    copy->MoreHosts = connection.MoreHosts;
    copy->AuthSource = connection.AuthSource;
    copy->AuthMechanism = connection.AuthMechanism;
    copy->ReplicaSet = connection.ReplicaSet;
    copy->Uri = connection.Uri;
    copy->Resolver = connection.Resolver;
    copy->WireOptions = connection.WireOptions;
    copy->Connect();
    return copy;
}

bool Decided(const TFieldKinds& kinds) {
    return kinds.DateDecided && kinds.Number != TNumberKind::Undecided;
}

// Takes the parts `from` has decided that `to` has not.
void TakeDecided(const TFieldKinds& from, TFieldKinds& to) {
    if (from.DateDecided && !to.DateDecided) {
        to.DateDecided = true;
        to.DateFormat = from.DateFormat;
    }
    if (from.Number != TNumberKind::Undecided && to.Number == TNumberKind::Undecided)
        to.Number = from.Number;
}

}  // namespace

TMongoWriter::TMongoWriter() : document_(NewBSONDocument()) {}

TMongoWriter::~TMongoWriter() = default;

void TMongoWriter::SetFieldNames(const std::vector<std::string>& names) {
    fieldNames_.clear();
    fieldKinds_.clear();
    columnTypes_.clear();
    for (const std::string& given : names) {
        std::string name = DocumentFieldName(given);
        fieldKinds_.push_back(&kinds_[name]);
        fieldNames_.push_back(std::move(name));
    }
    SetEmbedLayouts({});
}

void TMongoWriter::SetEmbedLayouts(const std::vector<TEmbedLayout>& layouts) {
    embedded_.SetLayouts(
        layouts, [this](const std::string& path) -> TFieldKinds& { return kinds_[path]; },
        [this](TVariant& value, const std::string& text, const TSourceFieldType& type,
               TFieldKinds& kinds, const std::string& path) {
            StoreFieldValue(value, text, type, kinds, path);
        });
    fieldTypes_.SetEmbeddedFields(embedded_.EmbedPaths());
}

void TMongoWriter::SetEmbedded(const std::vector<TEmbeddedSet>& sets) { embedded_.SetRows(sets); }

const TFieldKinds* TMongoWriter::KindsOf(const std::string& fieldName) const {
    auto found = kinds_.find(fieldName);
    return found == kinds_.end() ? nullptr : &found->second;
}

void TMongoWriter::NewDocument() { document_ = NewBSONDocument(); }

void TMongoWriter::SetSourceFieldTypes(const std::vector<TSourceFieldType>& types) {
    columnTypes_ = types;
    TLogger& log = TLog::GetLogger();
    for (std::size_t i = 0; i < columnTypes_.size() && i < fieldNames_.size(); ++i)
        if (const char* kind = TypedKindName(columnTypes_[i].Kind))
            log.Debug("TMongoWriter field " + fieldNames_[i] + ": " + kind + " (column type " +
                      columnTypes_[i].TypeName + ")");
}

std::unique_ptr<TMongoWriter> TMongoWriter::NewSliceWriter() {
    if (!connection_) throw EMongoNotConnected("MongoWire: not connected");
    if (!sharedKinds_) {
        sharedKinds_ = std::make_shared<TSharedKinds>();
        sharedKinds_->Kinds = kinds_;
    }
    auto writer = std::make_unique<TMongoWriter>();
    writer->ownConnection_ = NewConnectionLike(*connection_);
    writer->connection_ = writer->ownConnection_.get();
    writer->Collection = destination_;
    writer->BatchByteBudget = BatchByteBudget;
    writer->SetFieldNames(fieldNames_);
    writer->sharedKinds_ = sharedKinds_;
    writer->SetEmbedLayouts(embedded_.Layouts());
    return writer;
}

TVariant TMongoWriter::SharedValue(const std::string& text, const TSourceFieldType& type,
                                   TFieldKinds& kinds, const std::string& name) {
    std::lock_guard<std::mutex> lock(sharedKinds_->Mutex);
    TFieldKinds& shared = sharedKinds_->Kinds[name];
    TakeDecided(shared, kinds);
    TVariant value = typing_.Value(text, type, kinds, name);
    TakeDecided(kinds, shared);
    return value;
}

void TMongoWriter::StoreFieldValue(TVariant& value, const std::string& text,
                                   const TSourceFieldType& type, TFieldKinds& kinds,
                                   const std::string& name) {
    // A typed column's kind follows its type in every slice alike.
    if (sharedKinds_ && !TypedKindName(type.Kind) && !Decided(kinds))
        value = SharedValue(text, type, kinds, name);
    else
        typing_.StoreValue(value, text, type, kinds, name);
}

const TSourceFieldType& TMongoWriter::ColumnType(std::size_t i) const {
    static const TSourceFieldType kUntyped;
    return i < columnTypes_.size() ? columnTypes_[i] : kUntyped;
}

int TMongoWriter::BatchSize() const { return connection_ ? connection_->BatchSize : 1; }

// Rows left over from a run that ended before its last flush are dropped.
// A Replace that cannot start (a refused drop) fails before any row.
void TMongoWriter::BeforeWork() {
    if (sender_.HasSent()) sender_.Wait();
    filling_.Clear();
    ClearReport();
    reckoning_.Clear();
    givenUp_ = false;
    // The slices of a new item decide their kinds afresh; a slice writer
    // keeps the decisions it shares with the other slices of its item.
    if (!ownConnection_) sharedKinds_.reset();
    destination_ = Collection;
    fieldTypes_.Clear();
    if (preview_) {
        NewDocument();
        return;
    }
    // A connection lost in an earlier run is dialled again here, once per
    // item; a loss during the item ends it instead (see Write).
    if (connection_) connection_->RedialIfClosed();
    if (LowerAscii(LoadType) == "replace") {
        if (!connection_) throw EMongoNotConnected("MongoWire: not connected");
        replace_.Begin(*connection_, Collection, OnNotice);
        destination_ = replace_.Destination();
    }
    NewDocument();
}

void TMongoWriter::EndWork(TWorkEnd end) {
    if (preview_) return;
    // The scratch collection is dropped only once no batch is under way.
    if (sender_.HasSent()) sender_.Wait();
    if (end == TWorkEnd::Complete) {
        replace_.Commit();
        return;
    }
    filling_.Clear();
    if (replace_.UsesScratch()) givenUp_ = true;
    replace_.Abandon();
}

// The keys stay in place with empty values, so every document's keys come
// in field order and no row allocates a new document structure.
void TMongoWriter::BeginRecord() {
    document_->Clear();
    filling_.DropPendingValues();
    embedded_.BeginRecord();
}

void TMongoWriter::SetValue(int i, const std::string& text) {
    if (i < 0 || static_cast<std::size_t>(i) >= fieldNames_.size())
        throw std::out_of_range("TMongoWriter.SetValue: column #" + std::to_string(i + 1) +
                                " has no field name (" + std::to_string(fieldNames_.size()) +
                                " fields)");
    const auto position = static_cast<std::size_t>(i);
    const std::string& name = fieldNames_[position];
    // A batch's row may fail long after the reader moved on: its line of the
    // bad-rows file is kept with it.
    if (IsBatchMode()) filling_.AddValue(text);
    const TSourceFieldType& type = ColumnType(position);
    TFieldKinds& kinds = *fieldKinds_[position];
    // Set in place, so that a text keeps the buffer of the row before.
    // A null at the top level is not saved: the document has no such key.
    StoreFieldValue(document_->ItemRef(name), text, type, kinds, name);
}

void TMongoWriter::SetTypedValue(int i, const TTypedValue& value) {
    const auto position = static_cast<std::size_t>(i);
    std::optional<TVariant> stored;
    if (i >= 0 && position < fieldNames_.size())
        stored = TypedColumnValue(value, ColumnType(position).Kind);
    if (!stored) return SetValue(i, TypedValueText(value));
    if (IsBatchMode()) {
        char text[TTypedValue::kMaxText];
        filling_.AddValue(std::string_view(text, WriteTypedValueText(value, text)));
    }
    document_->ItemRef(fieldNames_[position]) = std::move(*stored);
}

void TMongoWriter::Write() {
    embedded_.AddTo(*document_);
    if (preview_) return WritePreview();
    if (!connection_) throw EMongoNotConnected("MongoWire: not connected");
    if (givenUp_)
        throw EMongoException("The Replace of collection " + Collection +
                              " was given up after a failure; the row is not written");
    if (!IsBatchMode()) {
        // An insert command would carry a document too large for the
        // server, which some servers store anyway.
        if (embedded_.Embeds()) {
            encoded_.clear();
            SaveBSON(*document_, encoded_, false);
            CheckDocumentSize(encoded_.size());
        }
        InsertOne();
        return;
    }
    ClearReport();
    // Only the pointer: the sender's thread may be using the wire.
    if (!connection_->Wire()) {
        // Reported as the batch's failed row, so that the row loop counts it.
        AddFailedRow(filling_.PendingLine(), "MongoWire: not connected");
        throw EDestinationLost(LostText("MongoWire: not connected"));
    }
    AddToBatch();
    if (filling_.Count() >= static_cast<std::size_t>(BatchSize()) ||
        filling_.Documents.size() >= BatchBytes())
        Dispatch();
    ThrowIfFailed();
}

TMongoWire* TMongoWriter::LiveWire() const {
    TMongoWire* wire = connection_ ? connection_->Wire() : nullptr;
    return wire && wire->Connected() ? wire : nullptr;
}

// A refused row is a failed row. Any other failure came while the insert
// was on its way, and a reply that does not add up tells nothing, so the
// row may or may not be stored; a failure that closed the connection ends
// the item.
void TMongoWriter::InsertOne() {
    TMongoWire* wire = LiveWire();
    if (!wire) throw EDestinationLost(LostText("MongoWire: not connected"));
    try {
        wire->Insert(destination_, document_);
    } catch (const EMongoUnknownWrite&) {
        reckoning_.MarkUnknownFate(1);
        throw;
    } catch (const EMongoCommandError&) {
        throw;
    } catch (const EMongoQueryError&) {
        throw;
    } catch (const std::exception& e) {
        reckoning_.MarkUnknownFate(1);
        if (wire->Connected()) throw;
        throw EDestinationLost(kLostMessage + std::string(" while a row was written (") +
                               e.what() + "): the row may or may not have been written.");
    }
    reckoning_.MarkAcknowledged(1);
    encoded_.clear();
    SaveBSON(*document_, encoded_, false);
    fieldTypes_.Add(encoded_);
}

void TMongoWriter::WritePreview() {
    encoded_.clear();
    SaveBSON(*document_, encoded_, false);
    CheckDocumentSize(encoded_.size());
    preview_(RelaxedJsonOfBSON(encoded_));
}

void TMongoWriter::CheckDocumentSize(std::size_t bytes) {
    std::uint64_t limit = MaxValueBytes();
    if (limit == 0) limit = kDefaultMaxDocumentBytes;
    if (bytes > limit)
        throw EMongoException(
            DocumentTooLargeText(bytes, limit, embedded_.Embeds(), embedded_.RowCount()));
}

void TMongoWriter::SetPreviewSink(std::function<void(const std::string&)> sink) {
    preview_ = std::move(sink);
}

std::vector<TFieldTypeCounts> TMongoWriter::TakeFieldTypes() {
    std::vector<std::string> fields = fieldNames_;
    std::vector<std::string> embedded = embedded_.FieldPaths();
    fields.insert(fields.end(), embedded.begin(), embedded.end());
    return fieldTypes_.Take(fields);
}

void TMongoWriter::FlushBatch() {
    ClearReport();
    if (filling_.Count() > 0) Dispatch();
    CollectSent();
    ThrowIfFailed();
}

// A document that cannot be encoded, or is larger than the server stores,
// fails its row at once.
void TMongoWriter::AddToBatch() {
    std::size_t before = filling_.Documents.size();
    try {
        SaveBSON(*document_, filling_.Documents, false);
        CheckDocumentSize(filling_.Documents.size() - before);
    } catch (const std::exception& e) {
        filling_.Documents.resize(before);
        AddFailedRow(filling_.PendingLine(), e.what());
        return;
    }
    filling_.AddRow();
}

// Two batches at most are held: the one under way and the one being filled.
void TMongoWriter::Dispatch() {
    CollectSent();
    std::swap(filling_, sending_);
    filling_.Clear();
    sender_.Send(*connection_, destination_, sending_);
}

std::uint64_t TMongoWriter::MaxValueBytes() {
    const TMongoWire* wire = connection_ ? connection_->Wire() : nullptr;
    return wire ? static_cast<std::uint64_t>(wire->Limits().MaxBsonObjectSize) : 0;
}

std::size_t TMongoWriter::BatchBytes() const {
    const TMongoWire* wire = connection_ ? connection_->Wire() : nullptr;
    if (!wire) return BatchByteBudget;
    return std::min(BatchByteBudget, static_cast<std::size_t>(wire->Limits().MaxMessageSizeBytes));
}

void TMongoWriter::CollectSent() {
    if (!sender_.HasSent()) return;
    const TMongoBatchResult& result = sender_.Wait();
    ReckonSent(result);
    for (const TMongoWriteError& error : result.Outcome.Errors) {
        if (!error.Unknown) {
            AddFailedRow(sending_.Line(error.Index), error.Message);
            continue;
        }
        if (untrustedMessage_.empty()) untrustedMessage_ = error.Message;
        AddUnknownRow(error.Index, error.Message);
    }
    if (result.NotSent) {
        lostMessage_ = result.Failure;
        for (std::size_t i = 0; i < sending_.Count(); ++i)
            AddFailedRow(sending_.Line(i), result.Failure);
    }
    if (result.Lost) {
        lostMessage_ = result.Failure;
        for (std::size_t i = result.Outcome.Answered; i < sending_.Count(); ++i) {
            ++lostRows_;
            AddUnknownRow(i, "not known whether written, the connection was lost: " +
                                 result.Failure);
        }
    }
}

void TMongoWriter::ReckonSent(const TMongoBatchResult& result) {
    if (result.NotSent) return;
    const TMongoInsertOutcome& outcome = result.Outcome;
    TallyAcknowledged(outcome);
    reckoning_.MarkAcknowledged(static_cast<std::int64_t>(outcome.Answered) -
                                static_cast<std::int64_t>(outcome.Errors.size()));
    if (result.Lost)
        reckoning_.MarkUnknownFate(static_cast<std::int64_t>(sending_.Count() - outcome.Answered));
    reckoning_.MarkUnknownFate(
        std::count_if(outcome.Errors.begin(), outcome.Errors.end(),
                      [](const TMongoWriteError& error) { return error.Unknown; }));
}

// The type report counts what the server stored: the documents it answered
// for without an error (its errors come in the order of their documents).
void TMongoWriter::TallyAcknowledged(const TMongoInsertOutcome& outcome) {
    auto error = outcome.Errors.begin();
    std::size_t begin = 0;
    const std::string_view documents(sending_.Documents);
    for (std::size_t i = 0; i < outcome.Answered && i < sending_.Count(); ++i) {
        const std::size_t end = sending_.Ends[i];
        while (error != outcome.Errors.end() && error->Index < i) ++error;
        if (error == outcome.Errors.end() || error->Index != i)
            fieldTypes_.Add(documents.substr(begin, end - begin));
        begin = end;
    }
}

void TMongoWriter::AddUnknownRow(std::size_t i, const std::string& message) {
    ++unknownRows_;
    AddFailedRow(sending_.Line(i), message);
}

namespace {

// The failed rows whose server message reaches the run log, per report.
constexpr std::size_t kDetailedRows = 20;

}  // namespace

void TMongoWriter::AddFailedRow(std::string_view line, const std::string& message) {
    ++failedRows_;
    if (failedRows_ > 1) failedLines_.append("\r\n");
    failedLines_.append(line);
    if (failedRows_ <= kDetailedRows)
        failedText_.append("Write Data Error, row ")
            .append(line)
            .append(": ")
            .append(message)
            .append("\r\n");
    else if (failedRows_ == kDetailedRows + 1)
        failedText_.append("(the server's messages of more failed rows are left out)\r\n");
}

void TMongoWriter::ClearReport() {
    if (failedRows_ == 0) return;
    failedRows_ = unknownRows_ = lostRows_ = 0;
    failedText_.clear();
    failedLines_.clear();
    lostMessage_.clear();
    untrustedMessage_.clear();
}

void TMongoWriter::ThrowIfFailed() const {
    if (failedRows_ == 0) return;
    std::string text;
    if (lostRows_ > 0)
        text = kLostMessage + std::string(" while a batch was written (") + lostMessage_ +
               "): " + std::to_string(lostRows_) +
               " rows may or may not have been written; they are in the bad-rows file. ";
    else if (!lostMessage_.empty())
        text = LostText(lostMessage_) + " ";
    if (unknownRows_ > lostRows_)
        text += "The server's reply to a batch does not add up (" + untrustedMessage_ + "): " +
                std::to_string(unknownRows_ - lostRows_) +
                " rows may or may not have been written; they are in the bad-rows file. ";
    std::size_t others = failedRows_ - unknownRows_;
    if (others > 0)
        text += std::to_string(others) +
                " rows of a batch were not written; they are in the "
                "bad-rows file.";
    if (!lostMessage_.empty()) throw EDestinationLost(text);
    throw EMongoException(text);
}

}  // namespace quarlen
