#include "platform/stop_request.h"

#include <atomic>

namespace quarlen {

namespace {

// A lock-free atomic is what a signal handler may write.
std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

bool StopRequested() { return gStopRequested.load(std::memory_order_relaxed); }

void RequestStop() { gStopRequested.store(true, std::memory_order_relaxed); }

void ClearStopRequest() { gStopRequested.store(false, std::memory_order_relaxed); }

}  // namespace quarlen
