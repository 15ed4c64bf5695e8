// What a writer of documents offers beyond the row loop's contract
// (data_writer.h): a preview, which builds each record's document and hands
// its text over instead of storing it, and the count of the types each field
// was stored as, for the type report after an item. The engine asks a writer
// for it with dynamic_cast; the in-memory writers of the tests have neither.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quarlen {

// How many documents of an item stored a field as each type: type names with
// their counts, most frequent first.
struct TFieldTypeCounts {
    std::string Field;
    std::vector<std::pair<std::string, std::int64_t>> Types;
};

class IDocumentWriter {
public:
    virtual ~IDocumentWriter() = default;
    // While a sink is set, each record given to Write is handed to it as the
    // text of the document the destination would store, and nothing reaches
    // the destination. An empty sink ends the preview.
    virtual void SetPreviewSink(std::function<void(const std::string& text)> sink) = 0;
    // The types the destination was sent for each field since the last call,
    // and starts counting anew.
    virtual std::vector<TFieldTypeCounts> TakeFieldTypes() = 0;
};

}  // namespace quarlen
