// Process-wide settings of a run that the application object installs at
// start-up and the layers below it read: whether the GUI runs, the largest
// progress step, and whether database readers pass date-times on as
// canonical text. Their defaults are those of a command-line run.
#pragma once

namespace quarlen {

// False in a command-line run; the application sets it before the main window exists.
bool IsGUIMode();
void SetGUIMode(bool on);

// The largest number of rows between two progress steps; 0 or less means no ceiling.
int ProgressStepCeiling();
void SetProgressStepCeiling(int rows);

bool UseCanonicalDateTimeText();
void SetUseCanonicalDateTimeText(bool on);

}  // namespace quarlen
