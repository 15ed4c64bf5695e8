// Whether the process runs the GUI. The application object sets the flag
// before the main window exists; it stays false in a command-line run.
#pragma once

namespace quarlen {

bool IsGUIMode();
void SetGUIMode(bool on);

}  // namespace quarlen
