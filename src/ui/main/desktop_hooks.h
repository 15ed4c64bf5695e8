// The one place where the desktop program wires itself together before its
// first window opens: the classes the wizards create by name, and the hooks
// through which lower layers open windows or ask the user. The table of every
// hook and registry, with who installs it, is in docs/architecture.md.
#pragma once

namespace quarlen {

// Registers the wizard classes and installs the desktop's hooks: the wizard's
// "View" opens the MongoDB query window, the item map's table names open the
// data viewer, and an SSH server key that is not yet accepted is asked about
// in a message box. Idempotent; main's GUI runner calls it once.
void InstallDesktopHooks();

}  // namespace quarlen
