/*
 * Connects an item's reader to its writer for embedded related rows. Bind finds the embedding
 * reader, hands its layouts to an embedding writer, and keeps both pointers for GiveRecord only
 * when layouts exist.
 */
#include "convert/embed_binding.h"

#include <stdexcept>

#include "data/data_reader.h"
#include "data/data_writer.h"

namespace quarlen {

namespace {

IEmbeddingReader* EmbeddingReaderOf(TDataReader* reader) {
    while (reader) {
        // Walks inward through filter readers. A reader that neither embeds nor filters ends the
        // search with null.
        if (auto* embedding = dynamic_cast<IEmbeddingReader*>(reader)) return embedding;
        auto* filter = dynamic_cast<TFilterDataReader*>(reader);
        reader = filter ? filter->Inner() : nullptr;
    }
    return nullptr;
}

}  // namespace

void TEmbedBinding::Bind(TDataReader& reader, TDataWriter& writer) {
    // Clearing first means a Bind that throws keeps no pointers from the previous item.
    Clear();
    static const std::vector<TEmbedLayout> none;
    IEmbeddingReader* embedding = EmbeddingReaderOf(&reader);
    const std::vector<TEmbedLayout>& layouts = embedding ? embedding->EmbedLayouts() : none;
    writer_ = dynamic_cast<IEmbeddingWriter*>(&writer);
    if (!layouts.empty() && !writer_)
        throw std::runtime_error("The destination " + writer.GetDestDesc() +
                                 " cannot embed related rows");
    if (writer_) writer_->SetEmbedLayouts(layouts);
    // Only set when there are layouts, so GiveRecord does nothing for an item without embeds, even
    // with an embedding writer.
    if (!layouts.empty()) reader_ = embedding;
}

void TEmbedBinding::Clear() {
    reader_ = nullptr;
    writer_ = nullptr;
}

}  // namespace quarlen
