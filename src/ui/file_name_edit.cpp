#include "ui/file_name_edit.h"

#include <QAction>
#include <QFileDialog>
#include <QStyle>

namespace quarlen {

TFileNameEdit::TFileNameEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    QAction* browse =
        addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setToolTip("Choose a file");
    connect(browse, &QAction::triggered, this, [this] { Browse(); });
}

void TFileNameEdit::Browse() {
    QString start = text().isEmpty() ? proposed_ : text();
    QString chosen =
        QFileDialog::getSaveFileName(this, "Log File", start, "Log files (*.log);;All files (*)",
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty()) setText(chosen);
}

}  // namespace quarlen
