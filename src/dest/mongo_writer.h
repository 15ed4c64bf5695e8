// The writer of the row loop into MongoDB: each row of texts becomes one
// document, inserted into the target collection. With a batch size above 1
// (the connection's) the documents are buffered and sent as unordered batch
// inserts, each on the sender's thread while the next batch is read and
// encoded; a row the server refuses, or whose fate a lost connection leaves
// unknown, is reported as a failed row of its batch. With batch size 1 each
// row is one insert command, answered before the next row is read.
// A batch is also cut when its documents reach a byte budget, so that the
// memory a run holds does not grow with the size of its values.
// "Replace" loads into a scratch collection that takes the target's place
// only when the run ends complete (mongo_replace_load.h).
// Each text becomes its value as field_typing.h decides, by the column's type
// or by the field's first value. An item that embeds related tables gets
// their rows with each record, as arrays or sub-documents after the record's
// own fields (embedded_document.h); a document larger than the server stores
// fails its row, saying how many related rows it holds.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/data_writer.h"
#include "data/document_writer.h"
#include "data/embedded_rows.h"
#include "data/table_struct.h"
#include "dest/embedded_document.h"
#include "dest/field_type_tally.h"
#include "dest/field_typing.h"
#include "dest/mongo_batch_sender.h"
#include "dest/mongo_replace_load.h"
#include "mongo/bson_document.h"

namespace quarlen {

class TMongoConnection;
class TMongoWire;

// How a lost connection's failure begins.
inline constexpr const char* kLostMessage = "The connection to MongoDB was lost";

class TMongoWriter : public TDataWriter, public IDocumentWriter, public IEmbeddingWriter {
public:
    TMongoWriter();
    ~TMongoWriter() override;

    std::string Collection;
    // "Replace" in any letter case: the run's rows take the place of the
    // collection's documents when the run ends complete.
    std::string LoadType;
    // A batch is sent once its documents take this many bytes (never more
    // than the server takes in one message).
    std::size_t BatchByteBudget = kDefaultBatchBytes;
    static constexpr std::size_t kDefaultBatchBytes = 16 * 1024 * 1024;
    // A preview without a server takes the usual maxBsonObjectSize.
    static constexpr std::size_t kDefaultMaxDocumentBytes = 16 * 1024 * 1024;

    std::string ClassName() const override { return "TMongoWriter"; }

    std::vector<std::string> GetFieldNames() override { return fieldNames_; }
    void BeforeWork() override;
    void AfterWork() override {}
    // Complete: a Replace's scratch collection takes the target's place
    // (raising when it cannot); Stopped or Failed: it is dropped, and the
    // rows of later items of the same run are refused.
    void EndWork(TWorkEnd end) override;
    void BeginRecord() override;
    void SetValue(int i, const std::string& text) override;
    // A typed number or date of a typed column is stored without a text
    // (field_typing.h, TypedColumnValue); its text is made only for a
    // batch's bad-rows line. Anything else goes through SetValue as text.
    void SetTypedValue(int i, const TTypedValue& value) override;
    void Write() override;
    bool IsBatchMode() override { return !preview_ && BatchSize() > 1; }
    // Sends the rows still buffered and waits until the server answered for
    // every batch; a failed row raises, as Write does.
    void FlushBatch() override;
    // The failed rows that the last raising Write or FlushBatch reported.
    int GetBatchErrorCount() override { return static_cast<int>(failedRows_); }
    std::string GetBatchErrorText() override { return failedText_; }
    // Lines of the bad-rows file, the last one without its line end.
    std::string GetBatchBadRows() override { return failedLines_; }
    std::string GetDestDesc() override { return "To Collection: " + Collection; }
    // Rows the server acknowledged, and rows lost with the connection, since BeforeWork.
    std::optional<TWriteReckoning> GetReckoning() override { return reckoning_; }
    // Logs, once per typed field, the kind its column type gives it.
    void SetSourceFieldTypes(const std::vector<TSourceFieldType>& types) override;
    // The server's maxBsonObjectSize: no value of a document can be larger.
    std::uint64_t MaxValueBytes() override;
    // While previewing, Write hands each document to the sink as relaxed
    // extended JSON and neither dials nor sends (nor drops, for "Replace");
    // a document larger than a server takes fails its row.
    void SetPreviewSink(std::function<void(const std::string& text)> sink) override;
    // The BSON types of the fields of the documents the server acknowledged
    // since the last call (a field a document left out counts as null), the
    // embedded ones under their dotted paths.
    std::vector<TFieldTypeCounts> TakeFieldTypes() override;
    // The embeds of the item; SetFieldNames forgets them.
    void SetEmbedLayouts(const std::vector<TEmbedLayout>& layouts) override;
    void SetEmbedded(const std::vector<TEmbeddedSet>& sets) override;

    void SetConnection(TMongoConnection* connection) { connection_ = connection; }
    // A writer for one slice of the run begun by BeforeWork: on a new
    // connection with this one's logon, writing into this writer's
    // destination (a Replace's scratch collection) as plain inserts, with
    // this one's embeds. The kinds of plain fields are decided once for all
    // slices of the item.
    std::unique_ptr<TMongoWriter> NewSliceWriter();
    // The connection's batch size; 1 without a connection.
    int BatchSize() const;
    // Every "/" of a name becomes "_"; a "." stays (no nesting is made).
    // The item embeds nothing until SetEmbedLayouts says otherwise.
    void SetFieldNames(const std::vector<std::string>& names);
    // A new current document (a many-to-one run moving to its next table).
    void NewDocument();
    // The collection the rows of the run go to (a Replace's scratch collection).
    const std::string& Destination() const { return destination_; }

    const IBSONDocumentPtr& CurrentDocument() const { return document_; }
    // The kinds decided for a field name (letter case ignored); nullptr when none.
    const TFieldKinds* KindsOf(const std::string& fieldName) const;

private:
    // The kinds the slices of one item decide together, the first decision
    // of a field holding for all of them.
    struct TSharedKinds {
        std::mutex Mutex;
        std::map<std::string, TFieldKinds, TLessNoCase> Kinds;
    };

    const TSourceFieldType& ColumnType(std::size_t i) const;
    // Stores the value of a text of the field `name` (a dotted path for an
    // embedded field) in place, decided with the other slices of the item
    // while its kinds are not.
    void StoreFieldValue(TVariant& value, const std::string& text, const TSourceFieldType& type,
                         TFieldKinds& kinds, const std::string& name);
    // The value of a plain field not yet decided, decided under the lock of
    // the item's slices from what they decided before.
    TVariant SharedValue(const std::string& text, const TSourceFieldType& type,
                         TFieldKinds& kinds, const std::string& name);
    // The connection's wire while it is open; never dials again.
    TMongoWire* LiveWire() const;
    // Adds the current document and its row to the batch being filled.
    void AddToBatch();
    // Hands the filled batch to the sender, after the one under way was answered.
    void Dispatch();
    // One insert command for the current document, answered before it returns.
    void InsertOne();
    // The preview's Write: the document as the server would receive it.
    void WritePreview();
    // Fails the row of an encoded document larger than the server stores.
    void CheckDocumentSize(std::size_t bytes);
    // Waits for the batch under way and adds its failed rows to the report.
    void CollectSent();
    void AddFailedRow(std::string_view line, const std::string& message);
    // Counts the rows of the batch under way by what the server answered.
    void ReckonSent(const TMongoBatchResult& result);
    // Adds the documents of the batch under way that the server stored to
    // the type report's counts.
    void TallyAcknowledged(const TMongoInsertOutcome& outcome);
    // Adds row i of the batch under way as a row of unknown fate.
    void AddUnknownRow(std::size_t i, const std::string& message);
    // The bytes a batch may hold before it is sent.
    std::size_t BatchBytes() const;
    void ClearReport();
    // Raises the report's summary when it holds failed rows.
    void ThrowIfFailed() const;

    // A slice writer's own connection; first, so that it goes last.
    std::unique_ptr<TMongoConnection> ownConnection_;
    TMongoConnection* connection_ = nullptr;
    std::shared_ptr<TSharedKinds> sharedKinds_;
    std::vector<std::string> fieldNames_;
    // Per position, the kinds of the field's name; the entries live in kinds_.
    std::vector<TFieldKinds*> fieldKinds_;
    std::map<std::string, TFieldKinds, TLessNoCase> kinds_;
    // Per position, the source's type of the column (none past the end).
    std::vector<TSourceFieldType> columnTypes_;
    IBSONDocumentPtr document_;
    TFieldTyping typing_;
    TEmbeddedDocument embedded_;

    TMongoBatch filling_;
    TMongoBatch sending_;  // the batch under way; untouched until the sender answered
    TMongoBatchSender sender_;
    // The failed rows of the batches answered since the last report.
    std::size_t failedRows_ = 0;
    std::size_t unknownRows_ = 0;
    std::size_t lostRows_ = 0;  // of the unknown rows, those of a lost connection
    std::string failedText_;
    std::string failedLines_;
    std::string lostMessage_;
    TWriteReckoning reckoning_;
    std::string untrustedMessage_;

    TMongoReplaceLoad replace_;
    std::string destination_;
    // A Replace that was given up: rows of the run's later items are refused.
    bool givenUp_ = false;

    std::function<void(const std::string&)> preview_;
    TFieldTypeTally fieldTypes_;
    // The encoded document of a preview or of a single insert's type count.
    std::string encoded_;
};

}  // namespace quarlen
