// The embedded fields of the MongoDB writer's documents. For each embed of an
// item (data/embedded_rows.h) a record's document gets, after its own fields,
// either an array with one sub-document per child row or the one sub-document
// of the row its foreign key refers to, built from the related rows the
// reader hands over with the record and nested as deep as the embeds go.
//
// What an empty set becomes: children give an empty array; a parent that a
// null key or a key without a row does not find gives a BSON null (the one
// null a document keeps, see TVariant::KeptNull); with OmitEmpty the field is
// left out. A null value of a related row is left out of its sub-document, as
// at the top level.
//
// Values are typed by the rules of the top-level fields (field_typing.h),
// each related column by its source type. The kinds a character column
// decides by its first value are kept under the field's dotted path: the
// "SAL" of the children of "emp" is "emp.SAL", of their "notes"
// "emp.notes.SAL", so that a related table's columns never decide for the
// item's own columns of the same name. The type report counts them under
// the same paths (field_type_tally.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/embedded_rows.h"
#include "dest/field_typing.h"
#include "mongo/bson_document.h"

namespace quarlen {

// The key a field name becomes in a document: every "/" becomes "_"; a "."
// stays (it makes no nesting).
std::string DocumentFieldName(std::string name);

// The message a row fails with when its document is larger than the server
// stores; with embeds it says how many related rows the document holds.
std::string DocumentTooLargeText(std::size_t bytes, std::uint64_t limit, bool embeds,
                                 std::int64_t embeddedRows);

class TEmbeddedDocument {
public:
    // The kinds of the field at a dotted path; the reference must stay valid
    // while the layouts are in use.
    using TKindsOf = std::function<TFieldKinds&(const std::string& path)>;
    // Stores the value of a related column's text in place, typed as a
    // top-level field's.
    using TValueOf = std::function<void(TVariant& value, const std::string& text,
                                        const TSourceFieldType& type, TFieldKinds& kinds,
                                        const std::string& path)>;

    // Sub-documents kept for reuse per embed, so that records of a few
    // children each allocate no documents; a larger set takes new ones for
    // the rest, and they go with the record.
    static constexpr std::size_t kReusedDocuments = 256;

    // The embeds of the item from now on (none: the writer writes flat
    // documents). The kinds of their fields are looked up once, here.
    void SetLayouts(const std::vector<TEmbedLayout>& layouts, const TKindsOf& kindsOf,
                    TValueOf valueOf);
    const std::vector<TEmbedLayout>& Layouts() const { return layouts_; }
    bool Embeds() const { return !layouts_.empty(); }

    // A new record: the related rows of the last one are forgotten.
    void BeginRecord();
    // Builds the embedded values of the record from its related rows, one
    // set per embed. A value that cannot be read, a set count that does not
    // match the embeds or a parent key that finds more than one row throws,
    // with the message the record fails with.
    void SetRows(const std::vector<TEmbeddedSet>& sets);
    // Sets the embedded fields into the record's document, after the fields
    // set so far. Throws when the item embeds and the record's rows were not
    // given: a document without them would be written as if it had none.
    void AddTo(IBSONDocument& document) const;
    // The related rows of the record, at every depth.
    std::int64_t RowCount() const { return rowCount_; }
    // The dotted paths of the embedded fields and their fields, depth first
    // in layout order ("emp", "emp.EMPNO", ..., "emp.notes", ...).
    std::vector<std::string> FieldPaths() const;
    // The dotted paths of the embedded fields alone ("emp", "emp.notes").
    std::vector<std::string> EmbedPaths() const;

private:
    // An embed as it is built: its layout's shape, the paths and kinds of
    // its fields, and its documents kept for reuse.
    struct TNode {
        std::string Field;
        std::string Path;
        bool Array = true;
        bool OmitEmpty = false;
        std::vector<std::string> FieldNames;
        std::vector<TSourceFieldType> FieldTypes;
        std::vector<std::string> FieldPaths;
        std::vector<TFieldKinds*> Kinds;
        std::vector<TNode> Nested;
        std::vector<IBSONDocumentPtr> Reused;
        // Documents of the reused ones taken for the current record.
        std::size_t Taken = 0;
    };

    static TNode NodeOf(const TEmbedLayout& layout, const std::string& parentPath,
                        const TKindsOf& kindsOf);
    // Empties the documents the node and its nested nodes took for the last record.
    static void ResetTaken(TNode& node);
    // Adds the node's path, its fields' paths when `fields`, then its nested nodes'.
    static void AddPaths(const TNode& node, bool fields, std::vector<std::string>& paths);
    // The value of an embed's field for one set: an array, a sub-document,
    // a kept null, or a plain null (left out) when OmitEmpty.
    TVariant ValueOf(TNode& node, const TEmbeddedSet& set);
    IBSONDocumentPtr DocumentOf(TNode& node, const TEmbeddedRow& row);
    // An empty document of the node's reused ones, or a new one past them.
    static IBSONDocumentPtr TakeDocument(TNode& node);

    std::vector<TEmbedLayout> layouts_;
    std::vector<TNode> nodes_;
    TValueOf valueOf_;
    // The value of each embed's field for the current record.
    std::vector<TVariant> values_;
    bool given_ = false;
    std::int64_t rowCount_ = 0;
};

}  // namespace quarlen
