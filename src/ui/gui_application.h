// The Qt application object of the desktop program. Every exception that
// reaches the event loop is handed to the application object's
// HandleException (logged) and shown in a message box, so that a failure in
// a window never ends the program silently.
#pragma once

#include <QApplication>
#include <functional>

namespace quarlen {

class TApp;

class TGUIApplication : public QApplication {
public:
    TGUIApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Logs the message through the application object (when one exists) and
    // shows it; used for exceptions caught inside windows as well.
    static void ReportException(const QString& message);
    // Off in tests, which read the log instead of closing message boxes;
    // applies to the running application.
    static void SetShowMessages(bool show);

private:
    bool showMessages_ = true;
};

// The combined logon of the source and the destination, modal; true when
// both connections are open afterwards.
bool LogOn(TApp& app);
// The combined logon alone, in a running Qt application. Answers the exit code.
int ShowFirstWindow(TApp& app);
// Runs the desktop program: the Qt application, then firstWindow, which
// shows the program's windows and answers the exit code. Installed as the
// application object's GUI runner by the program.
int RunDesktop(TApp& app, const std::function<int(TApp&)>& firstWindow = ShowFirstWindow);

}  // namespace quarlen
