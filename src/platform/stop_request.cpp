#include "platform/stop_request.h"

#include <time.h>

#include <atomic>

namespace quarlen {

namespace {

// When the stop was requested, in nanoseconds of the monotonic clock; 0:
// none. A lock-free atomic is what a signal handler may write, and
// clock_gettime is safe in a handler.
std::atomic<long long> gStopAtNs{0};
static_assert(std::atomic<long long>::is_always_lock_free);

long long MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

bool StopRequested() { return gStopAtNs.load() != 0; }

bool StopGraceOver() {
    long long at = gStopAtNs.load();
    return at != 0 && MonotonicNs() - at >= std::chrono::nanoseconds(kStopGrace).count();
}

void RequestStop() {
    long long none = 0;
    long long now = MonotonicNs();
    gStopAtNs.compare_exchange_strong(none, now == 0 ? 1 : now);
}

void ClearStopRequest() { gStopAtNs.store(0); }

}  // namespace quarlen
