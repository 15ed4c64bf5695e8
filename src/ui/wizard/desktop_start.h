// The start of the desktop program: the logon of the source and the
// destination, then a wizard of one table into one collection.
#pragma once

namespace quarlen {

class TApp;

// In a running Qt application; answers the exit code (0 also when the user
// cancels the logon). A wizard that cannot be built is reported and gives 1.
int ShowLogonAndWizard(TApp& app);

}  // namespace quarlen
