/*
 * Subclasses QApplication so that an exception escaping an event handler is caught in notify. It
 * is then logged through the application object, or the logger when there is none, and shown in a
 * message box unless messages are switched off. The file also holds the logon entry point and
 * RunDesktop, which builds the Qt application on its own stack and runs the first-window function
 * while that application exists.
 */
#include "ui/gui_application.h"

#include <QMessageBox>
#include <exception>

#include "app/application.h"
#include "base/log.h"
#include "dest/mongo_object_factory.h"
#include "oracle/db_object_factory.h"
#include "ui/quarlen_logon_form.h"

namespace quarlen {

TGUIApplication::TGUIApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Quarlen");
}

// Wraps every event dispatch. EAbort ends the event quietly; any other std::exception is reported.
// In both cases the event is answered as not handled (false).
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
    // Falls back to the logger when no application object exists yet, so reporting also works
    // during startup.
    if (TApp::Exists())
        TApp::GetInstance().HandleException(message.toStdString());
    else
        TLog::GetLogger().Error(message.toStdString());
    // The show flag lives on the running instance. When the running application is not a
    // TGUIApplication the cast gives null, and the box is shown anyway.
    auto* application = dynamic_cast<TGUIApplication*>(QCoreApplication::instance());
    if (!application || application->showMessages_)
        QMessageBox::critical(QApplication::activeWindow(), "Quarlen", message);
}

void TGUIApplication::SetShowMessages(bool show) {
    if (auto* application = dynamic_cast<TGUIApplication*>(QCoreApplication::instance()))
        application->showMessages_ = show;
}

bool LogOn(TApp& app) {
    // A dynamic_cast on a reference throws std::bad_cast when app is not a TRARiRezez.
    auto& product = dynamic_cast<TRARiRezez&>(app);
    TRARiRezezLogonForm logon(product.DBObjectFactory()->GetLogon(),
                              product.MongoObjectFactory()->GetLogon());
    return logon.ShowLogon();
}

int ShowFirstWindow(TApp& app) {
    LogOn(app);
    return 0;
}

int RunDesktop(TApp& app, const std::function<int(TApp&)>& firstWindow) {
    // Qt keeps the argument count by reference for the life of the
    // application: both outlive it here.
    int argc = 1;
    // QApplication takes writable char**, so the program name is a char array rather than a string
    // literal, and the argument list ends with nullptr.
    char programName[] = "quarlen";
    char* argv[] = {programName, nullptr};
    // Created here only: the command line runs without a display.
    TGUIApplication application(argc, argv);
    return firstWindow(app);
}

}  // namespace quarlen
