// The log viewer (caption "Log"): the debug memory log in the memo memLog.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>

namespace quarlen {

class TLogViewerForm : public QDialog {
    Q_OBJECT

public:
    // The memo holds the debug memory log as it is when the window opens.
    explicit TLogViewerForm(QWidget* parent = nullptr);
    QString Text() const { return memo_->toPlainText(); }

private:
    QPlainTextEdit* memo_;
};

// "Show Log": the debug memory log, modally.
void ShowLogViewer(QWidget* parent);

}  // namespace quarlen
