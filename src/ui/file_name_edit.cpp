/*
 * A read-only line edit whose trailing folder action opens a save-file dialog without an overwrite
 * prompt and puts the chosen name into the text.
 */
#include "ui/file_name_edit.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

#include "platform/folders.h"

namespace quarlen {

TFileNameEdit::TFileNameEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    QAction* browse =
        addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setToolTip("Choose a file");
    connect(browse, &QAction::triggered, this, [this] { Browse(); });
}

void TFileNameEdit::SetFileDialog(const QString& caption, const QString& filter,
                                  const QString& defaultExt) {
    caption_ = caption;
    // "Description(*.ext)|*.ext|..." names each filter once, before its pattern.
    QStringList parts = filter.split('|');
    QStringList names;
    // Even parts are descriptions: "Text (*.txt)|*.txt|Log (*.log)|*.log" becomes "Text
    // (*.txt);;Log (*.log)".
    for (qsizetype i = 0; i < parts.size(); i += 2) names.push_back(parts[i]);
    filter_ = names.join(";;");
    defaultExt_ = defaultExt;
}

QString DefaultFileFolder() { return QString::fromStdString(DocumentsQuarlenFolder().string()); }

QString FileDialogStart(const QString& name) {
    // A name with a slash is taken as a path; an empty one starts in the default folder, and
    // "a.csv" as a.csv inside it.
    if (name.contains('/')) return name;
    return name.isEmpty() ? DefaultFileFolder() : DefaultFileFolder() + "/" + name;
}

void TFileNameEdit::Browse() {
    QString start = FileDialogStart(text().isEmpty() ? proposed_ : text());
    QString chosen =
        QFileDialog::getSaveFileName(this, caption_, start, filter_ + ";;All files (*)", nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    // Cancel gives an empty name and leaves the text as it was; with extension csv, "out" becomes
    // "out.csv" while "out.txt" stays.
    if (chosen.isEmpty()) return;
    if (!defaultExt_.isEmpty() && QFileInfo(chosen).suffix().isEmpty()) chosen += "." + defaultExt_;
    setText(chosen);
}

}  // namespace quarlen
