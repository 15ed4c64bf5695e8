// Which part of a source's rows one reader reads. A run can be split twice:
// into the partitions of several processes (partition=K/N), and each of
// them into the slices read side by side by one process (parallel=N). Rows
// fall into buckets by a hash; slice k of partition K of P with N slices
// reads bucket K + P*k of P*N, so that the slices of a partition read
// exactly the rows the partition would read alone, whatever N is.
#pragma once

#include <string>

namespace quarlen {

struct TSlice {
    int PartIndex = 0;
    int PartCount = 1;
    int Index = 0;
    int Count = 1;

    // The whole source: no condition on its rows.
    bool Whole() const { return PartCount <= 1 && Count <= 1; }
    // How many buckets the rows are hashed into, and the one this slice reads.
    long long Buckets() const { return static_cast<long long>(PartCount) * Count; }
    long long Bucket() const { return PartIndex + static_cast<long long>(PartCount) * Index; }
    // Slice `index` of `count` of this one's partition.
    TSlice Part(int index, int count) const { return {PartIndex, PartCount, index, count}; }
    // "2/4" for a log line; "" for the whole source.
    std::string Text() const {
        return Whole() ? "" : std::to_string(Bucket()) + "/" + std::to_string(Buckets());
    }
};

}  // namespace quarlen
