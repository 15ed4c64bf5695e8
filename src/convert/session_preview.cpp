/*
 * Previews a session by running each of its items for at most rows_ rows. Documents the writer
 * produces go to onDocument and failure texts go to onFailure, instead of a real run. Run
 * configures each item as a run would and calls PreviewItem. PreviewItem prepares the item, routes
 * the writer's documents to the sink, opens the reader and copies field values record by record.
 * Scope objects clear the sink and close the reader on every exit. A failed row or item is
 * reported and the preview goes on; only a stop request ends it early.
 */
#include "convert/session_preview.h"

#include <stdexcept>

#include "convert/embed_binding.h"
#include "data/data_reader.h"
#include "data/data_writer.h"
#include "data/document_writer.h"
#include "platform/stop_request.h"
#include "session/convert_item.h"
#include "session/convert_session.h"
#include "session/dest_options.h"

namespace quarlen {

namespace {

// The writer hands its documents to the sink for as long as the preview of
// one item lasts, also when it fails: the session's next run must write.
class TPreviewScope {
public:
    TPreviewScope(TDataWriter& writer, const TSessionPreview::TSink& sink)
        : writer_(dynamic_cast<IDocumentWriter*>(&writer)) {
        if (!writer_) throw std::runtime_error(writer.ClassName() + " has no preview");
        writer_->SetPreviewSink(sink);
    }
    // The empty sink restores normal writing for the session's next run.
    ~TPreviewScope() { writer_->SetPreviewSink({}); }
    TPreviewScope(const TPreviewScope&) = delete;
    TPreviewScope& operator=(const TPreviewScope&) = delete;

private:
    IDocumentWriter* writer_;
};

// The reader is closed however the preview of its item ends.
class TOpenReader {
public:
    explicit TOpenReader(TDataReader& reader) : reader_(reader) { reader_.Open(); }
    ~TOpenReader() { reader_.Close(); }
    TOpenReader(const TOpenReader&) = delete;
    TOpenReader& operator=(const TOpenReader&) = delete;

private:
    TDataReader& reader_;
};

// A many-to-one session starts its writer with the first item only, as a run does.
bool StartsWriter(const TConvertItem& item) {
    const TDestOptions* dest = item.DestOptions;
    // No destination options, or no many-to-one mode, means every item starts its writer.
    return !dest || !dest->NTo1Mode || dest->IsFirstItem;
}

}  // namespace

TSessionPreview::TSessionPreview(TConvertSession& session, std::int64_t rows)
    : session_(session), rows_(rows) {
    // rows below 1 are rejected here, so Run always reads at least one row per item.
    if (rows < 1) throw std::invalid_argument("A preview reads at least one row");
}

bool TSessionPreview::Run(const TSink& onDocument, const TSink& onFailure) {
    bool ok = true;
    for (int i = 0; i < session_.ItemCount(); ++i) {
        // Set before ConfigOne, so a configuration failure can still be named by its index.
        std::string name = "Item on index: " + std::to_string(i);
        try {
            session_.ConfigOne(i);
            name = session_.GetSourceName();
            if (name.empty()) name = session_.GetItemDescription();
            if (!session_.ShouldConvertItem()) continue;
            // PreviewItem comes first in the && so it runs even after an earlier item failed.
            ok = PreviewItem(name, onDocument, onFailure) && ok;
        } catch (const std::exception& e) {
            onFailure(name + ": " + e.what());
            ok = false;
        }
        // Checked after every item, skipped ones included.
        if (StopRequested()) {
            onFailure("Stopped");
            return false;
        }
    }
    return ok;
}

bool TSessionPreview::PreviewItem(const std::string& name, const TSink& onDocument,
                                  const TSink& onFailure) {
    TConvertItem& item = session_.ConvertItem();
    item.Prepare();
    TDataReader& reader = *item.DataReader();
    TDataWriter& writer = *item.DataWriter();
    // Declared before the open reader, so on exit the reader closes before the sink is cleared;
    // the value limit is set before Open.
    TPreviewScope preview(writer, onDocument);
    reader.SetMaxValueBytes(writer.MaxValueBytes());
    TOpenReader open(reader);
    item.DoAfterDataReaderOpen();
    TEmbedBinding embeds;
    embeds.Bind(reader, writer);
    if (StartsWriter(item)) writer.BeforeWork();
    // The reader is moved to index 1 only when its record count is known.
    if (!reader.IsRecordCountUnknown()) reader.GotoIndex(1);
    const std::int64_t limit = reader.GetRowLimit();
    bool ok = true;
    for (std::int64_t row = 0; row < rows_ && reader.HasNext() && !StopRequested(); ++row) {
        // A negative limit means no limit; otherwise rows past the reader's limit end the item.
        if (limit >= 0 && reader.GetRecordIndex() > limit) break;
        try {
            writer.BeginRecord();
            // As the run does: typed values without a text.
            TTypedValue typed;
            for (int i = 0; i < reader.GetFieldCount(); ++i) {
                // A typed value is passed as it is; only a field without one goes through its
                // filtered text.
                if (reader.GetTypedValue(i, typed))
                    writer.SetTypedValue(i, typed);
                else
                    writer.SetValue(i, reader.FilteredValue(i));
            }
            embeds.GiveRecord();
            writer.Write();
        } catch (const std::exception& e) {
            onFailure(name + "," + reader.GetPositionText() + ": " + e.what());
            ok = false;
        }
        // Outside the try, so a row that failed still advances the reader.
        reader.Next();
    }
    return ok;
}

}  // namespace quarlen
