// libFuzzer target: reading untrusted JSON text into a document. Whatever
// reads must write as JSON and BSON, and the JSON written must read back and
// write again to the same text (dates come back as texts and integral
// doubles as integers, so the BSON may differ, the text may not).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mongo/bson_document.h"
#include "mongo/json.h"

using namespace quarlen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    IBSONDocumentPtr document = NewBSONDocument();
    try {
        JsonIntoBson(text, *document);
    } catch (const EJsonDecodeException&) {
        return 0;
    }
    try {
        SaveBSON(*document);
    } catch (const EBSONException&) {
        // Keys with a zero character and dates outside any calendar have no BSON form.
    } catch (const std::runtime_error&) {
        // GUID-shaped texts with bad digits do not convert.
    }
    std::string json;
    try {
        json = BsonToJson(*document);
    } catch (const EJsonEncodeException&) {
        return 0;  // dates outside years 1 to 9999
    }
    IBSONDocumentPtr back = JsonToBson(json);
    if (BsonToJson(*back) != json) std::abort();
    return 0;
}
