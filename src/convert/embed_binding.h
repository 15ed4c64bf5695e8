// The related rows an item's reader reads, handed to the item's writer: the
// layouts once the reader is open, each record's sets before it is written.
// The run's row loop and the preview both go through it, so that a preview
// builds the documents a run writes.
#pragma once

#include <vector>

#include "data/embedded_rows.h"

namespace quarlen {

class TDataReader;
class TDataWriter;

class TEmbedBinding {
public:
    // Right after the reader opened. The reader may be wrapped in a row
    // window or a column picker. A writer that embeds learns of an item
    // without embeds too (no layouts); an item with embeds whose writer
    // cannot take them fails.
    void Bind(TDataReader& reader, TDataWriter& writer);
    void Clear();
    // Between BeginRecord and Write of each record.
    void GiveRecord() const {
        if (reader_) writer_->SetEmbedded(reader_->CurrentEmbedded());
    }

private:
    IEmbeddingReader* reader_ = nullptr;
    IEmbeddingWriter* writer_ = nullptr;
};

}  // namespace quarlen
