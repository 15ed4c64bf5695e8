// The toolbar the SQL and MongoDB query windows share ("Open Sql File",
// "Save Sql", "Clear", "Run" on F8, "Word Wrap"), and their text files: each
// window opens and saves its editor's text with its own extension, filter
// and save message, and records the file in its recent list.
#pragma once

#include <QAction>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QString>
#include <QToolBar>

#include "session/task_session.h"

namespace quarlen {

struct TQueryFileKind {
    QString DefaultExt;  // "sql"
    QString Filter;      // "Sql file (*.sql)"
    QString SavedTitle;  // "Sql File": the save message begins with it
};

struct TQueryToolBar {
    QToolBar* Bar = nullptr;
    QAction* Open = nullptr;
    QAction* Save = nullptr;
    QAction* Clear = nullptr;
    QAction* Run = nullptr;
    QAction* WordWrap = nullptr;
};

// Builds the toolbar of the window; Clear and Word Wrap act on the editor
// already, Open and Save on its files; Run is left to the window.
TQueryToolBar BuildQueryToolBar(QWidget& window, QPlainTextEdit& editor, const TQueryFileKind& kind,
                                TMruList& recent);

// Lays the window out: the toolbar, the editor above the output (in a
// splitter the user can move), and a status bar, which it answers.
QStatusBar* LayOutQueryWindow(QWidget& window, const TQueryToolBar& tools, QWidget& editor,
                              QWidget& output);

// Loads the file into the editor; false (with a message) when it cannot be read.
bool LoadQueryFile(QPlainTextEdit& editor, const QString& fileName);

}  // namespace quarlen
