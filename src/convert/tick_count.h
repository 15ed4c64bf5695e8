// A monotonic millisecond clock for run timings. Tests may put a clock of
// their own in its place.
#pragma once

#include <functional>

namespace quarlen {

// Milliseconds since an arbitrary fixed point.
double TickCountMs();
// An empty source restores the system's steady clock.
void SetTickCountSource(std::function<double()> source);

}  // namespace quarlen
