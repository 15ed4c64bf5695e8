/*
 * Reads the steady clock in milliseconds unless a test source has been set.
 */
#include "convert/tick_count.h"

#include <chrono>

namespace quarlen {

namespace {

std::function<double()>& TickSource() {
    // Function-local, so it is ready whenever first called.
    static std::function<double()> source;
    return source;
}

}  // namespace

double TickCountMs() {
    if (TickSource()) return TickSource()();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

void SetTickCountSource(std::function<double()> source) { TickSource() = std::move(source); }

}  // namespace quarlen
