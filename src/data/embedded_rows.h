// What a reader of an item with embeds hands the writer beside the record's
// own values: for each embed of the item, the related rows of the current
// record (a parent's children, or the one row its foreign key refers to),
// each with the values of the embed's chosen columns and, in turn, its own
// embeds. The engine asks a reader and a writer for it with dynamic_cast,
// as for the preview (document_writer.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/data_reader.h"

namespace quarlen {

// The shape of one embed as the writer builds it: the field that holds it
// (the embed's Field, or the related table's name in lower case), whether it
// is an array of children or one sub-document, what an empty set becomes,
// and the fields of each related row with their source types: the columns
// the embed's field map includes, under its field names, or else every
// column of the related table under its own name (children leave out their
// foreign-key columns, which repeat the parent's key).
struct TEmbedLayout {
    std::string Field;
    bool Array = true;
    bool OmitEmpty = false;
    std::vector<std::string> FieldNames;
    std::vector<TSourceFieldType> FieldTypes;
    std::vector<TEmbedLayout> Nested;
};

struct TEmbeddedSet;

// One related row: its values in the order of the layout's field names.
struct TEmbeddedRow {
    std::vector<std::string> Values;
    // A null value; Values holds "" there.
    std::vector<bool> Nulls;
    // One set per nested embed of the layout.
    std::vector<TEmbeddedSet> Nested;
};

// The related rows of one embed for one record: a parent's children, or
// the row a foreign key refers to (none when the key is null or refers to
// no row).
struct TEmbeddedSet {
    std::vector<TEmbeddedRow> Rows;
    // The sub-document kind: the record's key was null.
    bool KeyNull = false;
    // Children and grandchildren together, for the message of a document
    // too large to store.
    std::int64_t RowCount() const;
};

class IEmbeddingReader {
public:
    virtual ~IEmbeddingReader() = default;
    // The embeds of the item in order; empty when it embeds nothing.
    virtual const std::vector<TEmbedLayout>& EmbedLayouts() const = 0;
    // The related rows of the current record, one set per embed.
    virtual const std::vector<TEmbeddedSet>& CurrentEmbedded() = 0;
};

class IEmbeddingWriter {
public:
    virtual ~IEmbeddingWriter() = default;
    // Given once the reader of an item is open, before its first record.
    virtual void SetEmbedLayouts(const std::vector<TEmbedLayout>& layouts) = 0;
    // Given for each record between BeginRecord and Write.
    virtual void SetEmbedded(const std::vector<TEmbeddedSet>& sets) = 0;
};

}  // namespace quarlen
