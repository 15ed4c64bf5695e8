// The account of an item's rows once its loop ended: every row read is
// stored (acknowledged by the destination), in the bad-rows file (rejected),
// or of unknown fate (lost with the connection on its way). An item whose
// account does not balance, or that leaves rows of unknown fate, did not end
// well, whatever else it counted.
#pragma once

#include <cstdint>
#include <string>

namespace quarlen {

struct TRowReckoning {
    // The item's loop ran (a skipped item or one that failed before reading has no account).
    bool Taken = false;
    std::int64_t Read = 0;
    std::int64_t Acknowledged = 0;
    std::int64_t Rejected = 0;
    std::int64_t UnknownFate = 0;

    // Rows read that none of the three counts holds (negative: more held than read).
    std::int64_t Unaccounted() const { return Read - Acknowledged - Rejected - UnknownFate; }
    // True when every row read is stored or rejected.
    bool Balanced() const { return !Taken || (Unaccounted() == 0 && UnknownFate == 0); }
    // "Reckoning EMP: read 14, acknowledged 13, rejected 1, unknown 0", and
    // when it does not balance, ": 2 rows unaccounted for" (or "2 rows more
    // than read") after it.
    std::string Line(const std::string& item) const;
    void Clear() { *this = TRowReckoning(); }
};

}  // namespace quarlen
