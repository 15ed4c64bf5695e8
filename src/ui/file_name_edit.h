// A file-name edit: the name is chosen with a file dialog (the button at its
// right end); by default it is never typed (setReadOnly(false) allows typing).
#pragma once

#include <QLineEdit>

namespace quarlen {

// Where the file dialogs of the program start: ~/Documents/Quarlen, the
// folder where a session saved under a bare name goes.
QString DefaultFileFolder();
// The name as a file dialog should start with it: a bare name (or none)
// in DefaultFileFolder, a path as it is.
QString FileDialogStart(const QString& name);

class TFileNameEdit : public QLineEdit {
public:
    explicit TFileNameEdit(QWidget* parent = nullptr);

    // The name the file dialog offers when the edit is empty.
    void SetProposedName(const QString& name) { proposed_ = name; }
    const QString& ProposedName() const { return proposed_; }
    // The file dialog's caption, its filter in the session-file form
    // ("Table To Collection Session(*.uld)|*.uld") and the extension added
    // to a chosen name without one.
    void SetFileDialog(const QString& caption, const QString& filter, const QString& defaultExt);

private:
    void Browse();

    QString proposed_;
    QString caption_ = "Log File";
    QString filter_ = "Log files (*.log)";
    QString defaultExt_;
};

}  // namespace quarlen
