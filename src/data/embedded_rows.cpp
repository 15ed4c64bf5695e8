/*
 * Counts the rows of a set together with every row nested below them, at any depth.
 */
#include "data/embedded_rows.h"

namespace quarlen {

std::int64_t TEmbeddedSet::RowCount() const {
    std::int64_t count = 0;
    for (const TEmbeddedRow& row : Rows) {
        ++count;
        for (const TEmbeddedSet& nested : row.Nested) count += nested.RowCount();
    }
    return count;
}

}  // namespace quarlen
