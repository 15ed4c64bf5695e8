// The type report's counts: for each field of the documents a writer had
// acknowledged, how many stored it as each BSON type. Read from the encoded
// documents, so it tells what the server received, not what the writer meant.
//
// The fields of embedded documents (embedded_document.h) are counted under
// their dotted paths: "emp" counts the arrays (or sub-documents) themselves,
// one per document, and "emp.SAL" the "SAL" of every sub-document of them,
// one per related row, its nulls counted against the number of those
// sub-documents. Other documents and arrays (a JSON column's) are counted as
// one field, as ever.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/document_writer.h"
#include "mongo/bson_elements.h"

namespace quarlen {

class TFieldTypeTally {
public:
    // Counts the types of the fields of one encoded document.
    void Add(std::string_view document);
    // The dotted paths of the fields that hold embedded documents, whose
    // fields are counted too; kept across Clear and Take.
    void SetEmbeddedFields(const std::vector<std::string>& paths);
    // The counts of each of `fields` (a field a document did not hold was
    // null there: null fields are left out of documents; a field of
    // embedded documents none of which came is left out of the report),
    // then of any other field, types by falling count; and starts counting
    // anew.
    std::vector<TFieldTypeCounts> Take(const std::vector<std::string>& fields);
    void Clear();

private:
    using TCounts = std::array<std::int64_t, 256>;
    void Count(std::string_view path, TBSONType type);
    // The sub-documents of the embedded field at `path`: its document, or
    // each document of its array.
    void AddEmbedded(std::string_view bytes, const TBSONElementView& element,
                     const std::string& path);
    void AddSubDocument(std::string_view bytes, std::size_t offset, const std::string& path);
    // How many documents could have held the field: the documents, or the
    // sub-documents of the embedded field it belongs to.
    std::int64_t Holders(const std::string& field) const;
    TFieldTypeCounts CountsOf(const std::string& field, const TCounts* counts) const;

    std::int64_t documents_ = 0;
    std::map<std::string, TCounts, std::less<>> counts_;
    std::set<std::string, std::less<>> embedded_;
    // Per embedded field, the sub-documents counted.
    std::map<std::string, std::int64_t, std::less<>> subDocuments_;
};

}  // namespace quarlen
