// The WHERE conditions that tell the slices of a source apart (data/slice.h
// numbers them as buckets). Every row falls in exactly one bucket:
// - by hash: bucket ORA_HASH(expression, B-1); a NULL hashes to NULL, so
//   rows whose expression is NULL go to bucket 0;
// - by key range: the MIN and MAX of a numeric key, read once, are cut into
//   B contiguous ranges. The first range is open below and the last open
//   above, so that a key outside the bounds read still lands in one, and
//   the NULL keys go to bucket 0.
#pragma once

#include <string>
#include <vector>

#include "data/slice.h"

namespace quarlen {

// " where ..." for `slice` hashed by `expression`; "" for the whole source.
// `nullable`: the expression may be NULL (any expression but ROWID).
std::string HashSliceCondition(const std::string& expression, const TSlice& slice, bool nullable);

// The B-1 inner bounds that cut [min, max] into `parts` ranges, as number
// literals, in rising order; empty when the texts are not numbers or
// `parts` is below 2. Integer keys get integer bounds, exactly.
std::vector<std::string> CutKeyRange(const std::string& min, const std::string& max,
                                     long long parts);

// " where ..." for `slice` of the key `expression` cut at `bounds`
// (CutKeyRange of slice.Buckets() parts); "" for the whole source.
std::string RangeSliceCondition(const std::string& expression,
                                const std::vector<std::string>& bounds, const TSlice& slice);

}  // namespace quarlen
