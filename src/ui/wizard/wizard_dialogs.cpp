#include "ui/wizard/wizard_dialogs.h"

#include "base/rtti_util.h"
#include "session/session_object_factory.h"
#include "ui/wizard/wizard_dlg.h"

namespace quarlen {

namespace {

// The registry names a class without its leading "T".
std::string RegistryName(const std::string& className) {
    return className.rfind('T', 0) == 0 ? className.substr(1) : className;
}

}  // namespace

std::unique_ptr<TWizardDlg> CreateWizardDialog(const TConvertSessionObjectFactory& factory,
                                               const std::string& itemType,
                                               const std::string& dlgType) {
    const std::string className = factory.WizardDialogClass(itemType, dlgType);
    return TRttiUtil::CreateByNameAs<TWizardDlg>(TRttiUtil::QualifiedName(RegistryName(className)),
                                                 className);
}

}  // namespace quarlen
