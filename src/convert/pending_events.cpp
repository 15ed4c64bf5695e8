/*
 * Holds one process-wide hook that the row loop calls per record; if none is installed, nothing
 * happens.
 */
#include "convert/pending_events.h"

namespace quarlen {

namespace {

std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void ProcessPendingEvents() {
    if (Handler()) Handler()();
}

void SetPendingEventsHandler(std::function<void()> handler) { Handler() = std::move(handler); }

}  // namespace quarlen
