/*
 * Holds the process-wide GUI flag as a file-local global behind a getter and a setter.
 */
#include "convert/run_mode.h"

namespace quarlen {

namespace {

bool guiMode = false;

}  // namespace

bool IsGUIMode() { return guiMode; }

void SetGUIMode(bool on) { guiMode = on; }

}  // namespace quarlen
