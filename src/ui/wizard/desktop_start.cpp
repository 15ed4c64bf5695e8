#include "ui/wizard/desktop_start.h"

#include <exception>

#include "session/convert_type_options.h"
#include "ui/gui_application.h"
#include "ui/wizard/convert_wizard.h"

namespace quarlen {

int ShowLogonAndWizard(TApp& app) {
    if (!LogOn(app)) return 0;
    // The main window will offer every kind of session; until it exists the
    // program starts the most common one.
    const TConvertTypeOptions type = TConvertTypeOptions::FromKind("TableToMongoCollection");
    try {
        T1To1Wizard wizard(type);
        wizard.Run();
    } catch (const std::exception& e) {
        // Outside the event loop: reported here, never a silent end.
        TGUIApplication::ReportException(QString::fromStdString(e.what()));
        return 1;
    }
    return 0;
}

}  // namespace quarlen
