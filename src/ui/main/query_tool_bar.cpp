/*
 * Builds the toolbar shared by the query windows and lays such a window out around it.
 * BuildQueryToolBar creates the five actions and wires Clear and Word Wrap straight to the editor.
 * It wires Open and Save to file helpers that take filter, extension and message from the window's
 * TQueryFileKind. Run gets only its F8 shortcut and is left for the caller to connect.
 * LayOutQueryWindow places tools.Bar, so it comes after BuildQueryToolBar; files are read and
 * written as UTF-8, and each file opened or saved enters the window's recent list.
 */
#include "ui/main/query_tool_bar.h"

#include <QFile>
#include <QFileDialog>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/file_name_edit.h"
#include "ui/main/main_control_names.h"
#include "ui/ui_messages.h"

namespace quarlen {

namespace {

QAction* AddAction(QToolBar& bar, const char* name, const QString& text, const QString& hint) {
    QAction* action = bar.addAction(text);
    action->setObjectName(name);
    action->setToolTip(hint);
    return action;
}

void OpenFile(QWidget& window, QPlainTextEdit& editor, const TQueryFileKind& kind,
              TMruList& recent) {
    const QString file = QFileDialog::getOpenFileName(&window, "Open", DefaultFileFolder(), kind.Filter);
    // A cancelled dialog gives an empty name; neither that nor a failed read enters the recent
    // list.
    if (file.isEmpty() || !LoadQueryFile(editor, file)) return;
    recent.Add(file.toStdString());
}

void SaveFile(QWidget& window, QPlainTextEdit& editor, const TQueryFileKind& kind,
              TMruList& recent) {
    // An empty editor is never saved; the dialog does not even open.
    if (editor.toPlainText().isEmpty()) return;
    QFileDialog dialog(&window, "Save", DefaultFileFolder(), kind.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets kind.DefaultExt: "query" becomes "query.sql".
    dialog.setDefaultSuffix(kind.DefaultExt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString file = dialog.selectedFiles().front();
    QFile out(file);
    // Truncate replaces an existing file entirely rather than overwriting its start.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowUIMessage("Cannot write \"" + file.toStdString() +
                      "\": " + out.errorString().toStdString());
        return;
    }
    // Written as UTF-8, the same encoding LoadQueryFile reads.
    out.write(editor.toPlainText().toUtf8());
    out.close();
    recent.Add(file.toStdString());
    // The message reads, for example, Sql File "a.sql" Saved.
    ShowUIMessage(kind.SavedTitle.toStdString() + " \"" + file.toStdString() + "\" Saved");
}

}  // namespace

bool LoadQueryFile(QPlainTextEdit& editor, const QString& fileName) {
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowUIMessage("Cannot read \"" + fileName.toStdString() +
                      "\": " + in.errorString().toStdString());
        return false;
    }
    // Replaces the whole editor text, decoding the file as UTF-8.
    editor.setPlainText(QString::fromUtf8(in.readAll()));
    return true;
}

QStatusBar* LayOutQueryWindow(QWidget& window, const TQueryToolBar& tools, QWidget& editor,
                              QWidget& output) {
    // The splitter has no parent yet; adding it to the layout below reparents it to the window.
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(&editor);
    splitter->addWidget(&output);
    splitter->setStretchFactor(0, 1);
    // Stretch 1 to 2: extra height goes one third to the editor and two thirds to the output.
    splitter->setStretchFactor(1, 2);
    auto* status = new QStatusBar;
    status->setObjectName(main_controls::StatusBar);
    status->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools.Bar);
    // Only the splitter stretches; the toolbar and status bar keep their natural heights.
    layout->addWidget(splitter, 1);
    layout->addWidget(status);
    return status;
}

TQueryToolBar BuildQueryToolBar(QWidget& window, QPlainTextEdit& editor, const TQueryFileKind& kind,
                                TMruList& recent) {
    TQueryToolBar tools;
    tools.Bar = new QToolBar(&window);
    tools.Bar->setObjectName(main_controls::ToolBar);
    tools.Open =
        AddAction(*tools.Bar, main_controls::OpenSqlFile, "Open Sql File", "Open Sql File");
    tools.Save = AddAction(*tools.Bar, main_controls::SaveSql, "Save Sql", "Save Sql");
    tools.Clear = AddAction(*tools.Bar, main_controls::Clear, "Clear", "Clear Text");
    tools.Run = AddAction(*tools.Bar, main_controls::Run, "Run", "Execute");
    tools.Run->setShortcut(Qt::Key_F8);
    // With this context, and the action added to the window below, F8 works while focus is
    // anywhere inside the window.
    tools.Run->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    window.addAction(tools.Run);
    tools.WordWrap = AddAction(*tools.Bar, main_controls::WordWrap, "Word Wrap", "Word Wrap");
    tools.WordWrap->setCheckable(true);
    // Wrapping starts off, matching the unchecked Word Wrap action.
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    QObject::connect(tools.Clear, &QAction::triggered, &editor, &QPlainTextEdit::clear);
    QObject::connect(tools.WordWrap, &QAction::toggled, &editor, [&editor](bool on) {
        editor.setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    QObject::connect(tools.Open, &QAction::triggered, &window,
                     [&window, &editor, kind, &recent] { OpenFile(window, editor, kind, recent); });
    QObject::connect(tools.Save, &QAction::triggered, &window,
                     [&window, &editor, kind, &recent] { SaveFile(window, editor, kind, recent); });
    return tools;
}

}  // namespace quarlen
