/*
 * Builds the one-line text of an item's row account and appends how many rows fail to add up.
 */
#include "convert/row_reckoning.h"

namespace quarlen {

namespace {

std::string Rows(std::int64_t count) {
    // 1 gives "1 row"; any other count, 0 included, gives "N rows".
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

}  // namespace

std::string TRowReckoning::Line(const std::string& item) const {
    std::string line = "Reckoning " + item + ": read " + std::to_string(Read) + ", acknowledged " +
                       std::to_string(Acknowledged) + ", rejected " + std::to_string(Rejected) +
                       ", unknown " + std::to_string(UnknownFate);
    std::int64_t missing = Unaccounted();
    if (missing > 0) line += ": " + Rows(missing) + " unaccounted for";
    // A negative count is flipped, so 3 extra rows read as "3 rows more than read".
    if (missing < 0) line += ": " + Rows(-missing) + " more than read";
    return line;
}

}  // namespace quarlen
