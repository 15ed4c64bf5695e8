#include "base/run_settings.h"

#include <atomic>

namespace quarlen {

namespace {

// Atomic because a run's worker thread reads what the start-up thread wrote.
std::atomic<bool> guiMode{false};
std::atomic<int> progressStepCeiling{1000};
std::atomic<bool> canonicalDateTimeText{false};

}  // namespace

bool IsGUIMode() { return guiMode; }
void SetGUIMode(bool on) { guiMode = on; }

int ProgressStepCeiling() { return progressStepCeiling; }
void SetProgressStepCeiling(int rows) { progressStepCeiling = rows; }

bool UseCanonicalDateTimeText() { return canonicalDateTimeText; }
void SetUseCanonicalDateTimeText(bool on) { canonicalDateTimeText = on; }

}  // namespace quarlen
