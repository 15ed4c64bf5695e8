/*
 * Builds the embedded fields of a record's document from the related rows handed over with it.
 * SetLayouts turns the layouts into a tree of nodes holding each field's key, dotted path and
 * kinds, which are looked up once. For each record, BeginRecord forgets the last values, SetRows
 * builds one value per top-level embed, and AddTo sets those values into the document.
 * Sub-documents come from a per-node pool of at most kReusedDocuments, which ResetTaken empties
 * before each build. FieldPaths and EmbedPaths walk the same tree depth first.
 */
#include "dest/embedded_document.h"

#include <stdexcept>
#include <utility>

namespace quarlen {

// Only "/" is replaced, so "a/b.c" becomes "a_b.c".
std::string DocumentFieldName(std::string name) {
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

std::string DocumentTooLargeText(std::size_t bytes, std::uint64_t limit, bool embeds,
                                 std::int64_t embeddedRows) {
    // With 20 bytes, embeds, 3 rows and a limit of 16, the text reads "The document takes 20 bytes
    // with 3 embedded rows; MongoDB stores documents of at most 16 bytes".
    std::string text = "The document takes " + std::to_string(bytes) + " bytes";
    if (embeds) text += " with " + std::to_string(embeddedRows) + " embedded rows";
    return text + "; MongoDB stores documents of at most " + std::to_string(limit) + " bytes";
}

void TEmbeddedDocument::SetLayouts(const std::vector<TEmbedLayout>& layouts,
                                   const TKindsOf& kindsOf, TValueOf valueOf) {
    layouts_ = layouts;
    valueOf_ = std::move(valueOf);
    nodes_.clear();
    for (const TEmbedLayout& layout : layouts_) nodes_.push_back(NodeOf(layout, "", kindsOf));
    // There is one value slot per top-level embed, matching the set count SetRows requires;
    // BeginRecord then clears given_, so AddTo throws until rows are given.
    values_.assign(nodes_.size(), TVariant());
    BeginRecord();
}

TEmbeddedDocument::TNode TEmbeddedDocument::NodeOf(const TEmbedLayout& layout,
                                                   const std::string& parentPath,
                                                   const TKindsOf& kindsOf) {
    TNode node;
    node.Field = DocumentFieldName(layout.Field);
    // A top-level embed's path is its key; a nested "notes" under "emp" gets "emp.notes".
    node.Path = parentPath.empty() ? node.Field : parentPath + "." + node.Field;
    node.Array = layout.Array;
    node.OmitEmpty = layout.OmitEmpty;
    node.FieldTypes = layout.FieldTypes;
    // One type per field name: a missing type takes the default, and extras are dropped, so that
    // DocumentOf can index FieldTypes by field.
    node.FieldTypes.resize(layout.FieldNames.size());
    for (const std::string& name : layout.FieldNames) {
        node.FieldNames.push_back(DocumentFieldName(name));
        node.FieldPaths.push_back(node.Path + "." + node.FieldNames.back());
        // The kinds are held by pointer, so the reference TKindsOf returns must outlive these
        // nodes.
        node.Kinds.push_back(&kindsOf(node.FieldPaths.back()));
    }
    for (const TEmbedLayout& nested : layout.Nested)
        node.Nested.push_back(NodeOf(nested, node.Path, kindsOf));
    return node;
}

// The values of the last record go, so that a large set of children is
// not held on to while the next record is read.
void TEmbeddedDocument::BeginRecord() {
    given_ = false;
    rowCount_ = 0;
    for (TVariant& value : values_) value.SetEmpty();
}

// The documents the last record took are emptied before any is filled
// again: emptying one empties the sub-documents it holds in place, which may
// by now belong to another row.
void TEmbeddedDocument::ResetTaken(TNode& node) {
    // Only the first Taken documents were filled; documents taken past the pool were never kept,
    // so there is nothing to clear for them.
    for (std::size_t i = 0; i < node.Taken; ++i) node.Reused[i]->Clear();
    node.Taken = 0;
    for (TNode& nested : node.Nested) ResetTaken(nested);
}

void TEmbeddedDocument::SetRows(const std::vector<TEmbeddedSet>& sets) {
    if (sets.size() != nodes_.size())
        throw std::logic_error("The record has " + std::to_string(sets.size()) +
                               " sets of embedded rows for " + std::to_string(nodes_.size()) +
                               " embeds");
    rowCount_ = 0;
    // Every node is reset before any set is built, so each pool is filled again from its first
    // document.
    for (TNode& node : nodes_) ResetTaken(node);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        values_[i] = ValueOf(nodes_[i], sets[i]);
        rowCount_ += sets[i].RowCount();
    }
    // given_ is set only after every set is built, so a throw partway through does not mark the
    // rows as given.
    given_ = true;
}

TVariant TEmbeddedDocument::ValueOf(TNode& node, const TEmbeddedSet& set) {
    // An empty set gives a plain null (left out) under OmitEmpty, an empty array for children, and
    // a kept null for a parent.
    if (set.Rows.empty()) {
        if (node.OmitEmpty) return TVariant::Null();
        return node.Array ? TVariant(TVariantArray(VT_UNKNOWN, {})) : TVariant::KeptNull();
    }
    if (!node.Array) {
        // A parent embed must find at most one row; exactly one gives a single sub-document.
        if (set.Rows.size() > 1)
            throw std::runtime_error("The key of field " + node.Path + " finds " +
                                     std::to_string(set.Rows.size()) +
                                     " rows of the related table, where it refers to one");
        return TVariant(DocumentOf(node, set.Rows.front()));
    }
    std::vector<TVariant> items;
    items.reserve(set.Rows.size());
    // Three rows give an array of three documents, taken from the pool in row order.
    for (const TEmbeddedRow& row : set.Rows) items.emplace_back(DocumentOf(node, row));
    return TVariant(TVariantArray(VT_UNKNOWN, std::move(items)));
}

IBSONDocumentPtr TEmbeddedDocument::DocumentOf(TNode& node, const TEmbeddedRow& row) {
    // A row must match the node's shape, or the indexing below would go out of range.
    if (row.Values.size() != node.FieldNames.size() || row.Nested.size() != node.Nested.size())
        throw std::logic_error("A related row of field " + node.Path + " has " +
                               std::to_string(row.Values.size()) + " values and " +
                               std::to_string(row.Nested.size()) + " nested sets for " +
                               std::to_string(node.FieldNames.size()) + " fields and " +
                               std::to_string(node.Nested.size()) + " nested embeds");
    IBSONDocumentPtr document = TakeDocument(node);
    for (std::size_t i = 0; i < node.FieldNames.size(); ++i) {
        // Every key is set, a null as a plain null that the document leaves
        // out: a reused document still holds the keys of its last row. In
        // place, so that a text keeps the buffer of that row.
        TVariant& value = document->ItemRef(node.FieldNames[i]);
        // Nulls may be shorter than Values; a position it lacks counts as not null.
        if (i < row.Nulls.size() && row.Nulls[i])
            value.SetNull();
        else
            valueOf_(value, row.Values[i], node.FieldTypes[i], *node.Kinds[i], node.FieldPaths[i]);
    }
    for (std::size_t j = 0; j < node.Nested.size(); ++j)
        document->SetItem(node.Nested[j].Field, ValueOf(node.Nested[j], row.Nested[j]));
    return document;
}

IBSONDocumentPtr TEmbeddedDocument::TakeDocument(TNode& node) {
    // Once the pool is full, the 257th and later rows get new documents that are not kept.
    if (node.Taken == kReusedDocuments) return NewBSONDocument();
    // The pool grows lazily, by one document each time every kept document is taken.
    if (node.Taken == node.Reused.size()) node.Reused.push_back(NewBSONDocument());
    return node.Reused[node.Taken++];
}

void TEmbeddedDocument::AddTo(IBSONDocument& document) const {
    // Without embeds the check on given_ is skipped, and documents stay flat.
    if (nodes_.empty()) return;
    if (!given_)
        throw std::logic_error("The record's embedded rows were not given to the writer");
    for (std::size_t i = 0; i < nodes_.size(); ++i) document.SetItem(nodes_[i].Field, values_[i]);
}

void TEmbeddedDocument::AddPaths(const TNode& node, bool fields,
                                 std::vector<std::string>& paths) {
    paths.push_back(node.Path);
    // The order is node path, its fields, then nested nodes: "emp", "emp.EMPNO", "emp.notes",
    // "emp.notes.X".
    if (fields) paths.insert(paths.end(), node.FieldPaths.begin(), node.FieldPaths.end());
    for (const TNode& nested : node.Nested) AddPaths(nested, fields, paths);
}

std::vector<std::string> TEmbeddedDocument::FieldPaths() const {
    std::vector<std::string> paths;
    for (const TNode& node : nodes_) AddPaths(node, true, paths);
    return paths;
}

std::vector<std::string> TEmbeddedDocument::EmbedPaths() const {
    std::vector<std::string> paths;
    for (const TNode& node : nodes_) AddPaths(node, false, paths);
    return paths;
}

}  // namespace quarlen
