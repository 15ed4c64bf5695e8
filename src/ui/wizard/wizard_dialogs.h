// The page windows of the wizards, created by name: the session object
// factory names the window class of a step (item type and window kind),
// the class registry creates it.
#pragma once

#include <memory>
#include <string>

namespace quarlen {

class TConvertSessionObjectFactory;
class TWizardDlg;

// The window of window kind dlgType ("Source", "Dest", "Summary", ...) for
// itemType; fails with "Error ItemType/DlgType: ..." for a pair the factory
// does not know, and with "Can not find class type: ..." for an unregistered window.
std::unique_ptr<TWizardDlg> CreateWizardDialog(const TConvertSessionObjectFactory& factory,
                                               const std::string& itemType,
                                               const std::string& dlgType);

}  // namespace quarlen
