// libFuzzer target: reading untrusted JSON text into a document. Whatever
// reads must write as JSON and BSON; the JSON written must read back to the
// same BSON.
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
    std::string json;
    std::string bson;
    try {
        json = BsonToJson(*document);
        bson = SaveBSON(*document);
    } catch (const std::runtime_error&) {
        // Keys with a zero character, GUID-shaped texts with bad digits and
        // dates past year 9999 have no BSON or JSON form; they are refused.
        return 0;
    }
    IBSONDocumentPtr back = JsonToBson(json);
    if (SaveBSON(*back) != bson) std::abort();
    return 0;
}
