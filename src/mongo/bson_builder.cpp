// Literal documents from a flat list of keys and values, the way commands
// are written: "insert", name, "documents", array, ... with "[" ... "]"
// around the items of an embedded document.
#include <stdexcept>

#include "mongo/bson_document.h"

namespace quarlen {

namespace {

// Keys may be texts or integers; an integer key becomes its decimal text, so 3 gives "3".
std::string KeyText(const TVariant& item, std::size_t index) {
    if (item.Type() == VT_BSTR) return item.AsString();
    if (item.IsInteger()) return std::to_string(item.AsInt64());
    throw std::runtime_error("BSON builder: key at index " + std::to_string(index) +
                             " is not a text");
}

bool IsText(const TVariant& item, std::string_view text) {
    return item.Type() == VT_BSTR && item.AsString() == text;
}

}  // namespace

// The stack holds the documents still open, the outermost at the bottom. Items are consumed in
// key-value pairs, except a "]" key, which takes one item.
IBSONDocumentPtr BuildBSONDocument(const std::vector<TVariant>& items) {
    std::vector<IBSONDocumentPtr> stack{NewBSONDocument()};
    std::size_t j = 0;
    while (j < items.size()) {
        std::string key = KeyText(items[j], j);
        if (key == "]") {
            // Closing with only the outermost document open throws, so each "]" needs an earlier
            // "[".
            if (stack.size() == 1)
                throw std::runtime_error("BSON builder: no embedded document to close at index " +
                                         std::to_string(j));
            stack.pop_back();
            j += 1;
        } else if (key == "[") {
            throw std::runtime_error("BSON builder: embedded document needs key at index " +
                                     std::to_string(j));
        } else if (j + 1 < items.size() && IsText(items[j + 1], "[")) {
            IBSONDocumentPtr embedded = NewBSONDocument();
            stack.back()->SetItem(key, TVariant(embedded));
            stack.push_back(std::move(embedded));
            j += 2;
        } else if (j + 1 >= items.size()) {
            throw std::runtime_error("BSON builder: last key is missing value");
        } else {
            stack.back()->SetItem(key, items[j + 1]);
            j += 2;
        }
    }
    // Documents still open at the end are not an error; each is already linked into its parent.
    return stack.front();
}

}  // namespace quarlen
