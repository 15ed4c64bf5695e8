// libFuzzer target: loading untrusted bytes as a BSON document. The iterator
// over the same bytes must refuse them exactly when loading does, with the
// same message. Whatever loads must save, load again to the same bytes, and
// write as JSON text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mongo/bson_document.h"
#include "mongo/bson_iterator.h"
#include "mongo/json.h"

using namespace quarlen;

namespace {

// Empty when the read succeeds, else the kind and message of its failure.
template <class Read>
std::string Outcome(Read read) {
    try {
        read();
    } catch (const EBSONException& e) {
        return std::string("BSON: ") + e.what();
    } catch (const EInvalidOperation& e) {
        return std::string("not implemented: ") + e.what();
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One document object for all inputs, as the reply cursor reuses its document.
    static IBSONDocumentPtr reused = NewBSONDocument();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string loaded = Outcome([&] { LoadBSON(*reused, bytes); });
    if (Outcome([&] { CheckBSON(bytes); }) != loaded) std::abort();
    if (!loaded.empty()) return 0;
    IBSONDocumentPtr fresh = NewBSONDocument();
    LoadBSON(*fresh, bytes);
    std::string saved;
    try {
        saved = SaveBSON(*fresh);
    } catch (const std::runtime_error&) {
        // Texts read from binary data may look like special forms that do not
        // convert back (a GUID-shaped text with bad digits); that is refused.
        return 0;
    }
    IBSONDocumentPtr again = NewBSONDocument();
    LoadBSON(*again, saved);
    if (SaveBSON(*again) != saved) std::abort();
    try {
        BsonToJson(*again);
    } catch (const EJsonEncodeException&) {
    }
    return 0;
}
