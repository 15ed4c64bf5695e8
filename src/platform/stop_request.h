// The request to end a run early. The signal handlers of an unattended run
// set it (setting it is safe inside a handler), and every wait of a run
// looks at it between short slices. A wait gives the peer a short grace
// after the request, so that a healthy server still answers the batch
// under way and the run ends with exact counts, while a silent one holds
// the run no longer than the grace and a slice.
#pragma once

#include <chrono>

namespace quarlen {

bool StopRequested();
// A stop was requested at least kStopGrace ago: waits end now.
bool StopGraceOver();
// Safe to call from a signal handler; a second request keeps the first's time.
void RequestStop();
void ClearStopRequest();

// How long a wait sleeps at most before it looks at the request again.
inline constexpr std::chrono::milliseconds kStopPollSlice{100};
inline constexpr std::chrono::milliseconds kStopGrace{1000};

}  // namespace quarlen
