#include "ui/gui_application.h"

#include <QMessageBox>
#include <exception>

#include "app/application.h"
#include "base/log.h"
#include "ui/frame_registration.h"

namespace quarlen {

namespace {

bool gShowMessages = true;

// Qt keeps the argument count by reference for the life of the application.
int gArgc = 1;
char gProgramName[] = "quarlen";
char* gArgv[] = {gProgramName, nullptr};

}  // namespace

TGUIApplication::TGUIApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Quarlen");
}

bool TGUIApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        // A silent end of what was under way.
    } catch (const std::exception& e) {
        ReportException(QString::fromStdString(e.what()));
    }
    return false;
}

void TGUIApplication::ReportException(const QString& message) {
    if (TApp::Exists())
        TApp::GetInstance().HandleException(message.toStdString());
    else
        TLog::GetLogger().Error(message.toStdString());
    if (gShowMessages) QMessageBox::critical(QApplication::activeWindow(), "Quarlen", message);
}

void TGUIApplication::SetShowMessages(bool show) { gShowMessages = show; }

int RunDesktop(TApp&) {
    TGUIApplication application(gArgc, gArgv);
    RegisterFrameClasses();
    return TGUIApplication::exec();
}

}  // namespace quarlen
