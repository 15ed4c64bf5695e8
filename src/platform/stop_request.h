// The request to end a run early. The signal handlers of an unattended run
// set it (setting it is safe inside a handler), and every wait of a run
// looks at it between short slices, so that no wait outlives a stop by more
// than a slice.
#pragma once

#include <chrono>

namespace quarlen {

bool StopRequested();
// Safe to call from a signal handler.
void RequestStop();
void ClearStopRequest();

// How long a wait sleeps at most before it looks at the request again.
inline constexpr std::chrono::milliseconds kStopPollSlice{100};

}  // namespace quarlen
