// "Let the user interface process pending events": the row loop calls this
// after every record so that a stop request of the run page can arrive. The
// GUI installs its event pump; on the command line it does nothing.
#pragma once

#include <functional>

namespace quarlen {

void ProcessPendingEvents();
// An empty handler makes ProcessPendingEvents do nothing.
void SetPendingEventsHandler(std::function<void()> handler);

}  // namespace quarlen
