// Short builders of embed layouts and related rows for the tests of writers
// that embed: a layout per embed, rows whose null values are written as
// kNullValue, sets of them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/embedded_rows.h"

namespace quarlen::test {

// A related row's value that stands for a null.
inline const std::string kNullValue = "\x01null";

struct TEmbedColumn {
    std::string Name;
    TSourceFieldKind Kind = TSourceFieldKind::Unknown;
};

inline TEmbedLayout ChildrenLayout(std::string field, const std::vector<TEmbedColumn>& columns,
                                   std::vector<TEmbedLayout> nested = {}, bool omitEmpty = false) {
    TEmbedLayout layout;
    layout.Field = std::move(field);
    layout.Array = true;
    layout.OmitEmpty = omitEmpty;
    for (const TEmbedColumn& column : columns) {
        layout.FieldNames.push_back(column.Name);
        layout.FieldTypes.push_back({column.Kind, "T"});
    }
    layout.Nested = std::move(nested);
    return layout;
}

inline TEmbedLayout ParentLayout(std::string field, const std::vector<TEmbedColumn>& columns,
                                 std::vector<TEmbedLayout> nested = {}, bool omitEmpty = false) {
    TEmbedLayout layout = ChildrenLayout(std::move(field), columns, std::move(nested), omitEmpty);
    layout.Array = false;
    return layout;
}

inline TEmbeddedRow EmbeddedRow(const std::vector<std::string>& values,
                                std::vector<TEmbeddedSet> nested = {}) {
    TEmbeddedRow row;
    for (const std::string& value : values) {
        bool null = value == kNullValue;
        row.Values.push_back(null ? std::string() : value);
        row.Nulls.push_back(null);
    }
    row.Nested = std::move(nested);
    return row;
}

inline TEmbeddedSet EmbeddedSet(std::vector<TEmbeddedRow> rows) {
    TEmbeddedSet set;
    set.Rows = std::move(rows);
    return set;
}

// The set of a sub-document embed whose key is null.
inline TEmbeddedSet NullKeySet() {
    TEmbeddedSet set;
    set.KeyNull = true;
    return set;
}

}  // namespace quarlen::test
