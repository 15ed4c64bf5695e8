// The JSON text form of documents. The reader takes the shell-like forms the
// system uses (keys without quotes, ISODate("..."), new Date(...)); the writer
// gives compact JSON in document key order. Both use "." as the decimal
// separator whatever the locale, and texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "mongo/bson_document.h"

namespace quarlen {

// A new document holding the object of the text.
IBSONDocumentPtr JsonToBson(std::string_view text);
// Reads the object at the start of the text into the document (keys already
// there are overwritten, others kept). Throws EJsonDecodeException.
void JsonIntoBson(std::string_view text, IBSONDocument& document);
// Throws EJsonEncodeException for values that have no JSON form.
std::string BsonToJson(const IBSONDocument& document);

}  // namespace quarlen
