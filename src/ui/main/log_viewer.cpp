/*
 * Builds the log viewer: a read-only, fixed-width, unwrapped memo filled once with the debug
 * memory log and scrolled to its end. ShowLogViewer runs it modally on the stack until it is
 * closed.
 */
#include "ui/main/log_viewer.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/log.h"
#include "ui/main/main_control_names.h"

namespace quarlen {

TLogViewerForm::TLogViewerForm(QWidget* parent) : QDialog(parent), memo_(new QPlainTextEdit) {
    setObjectName(main_controls::LogViewerForm);
    setWindowTitle("Log");
    memo_->setObjectName(main_controls::memLog);
    memo_->setReadOnly(true);
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The log separates its columns with tabs; four blanks keep a line short.
    memo_->setTabStopDistance(memo_->fontMetrics().horizontalAdvance(' ') * 4);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setPlainText(QString::fromStdString(TDebugHelper::GetLog()));
    // The scroll comes after the fill, so the log's last lines are in view when the window opens.
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    resize(760, 480);
}

void ShowLogViewer(QWidget* parent) {
    // Lives on the stack: exec blocks until the dialog closes, and the viewer is destroyed on
    // return.
    TLogViewerForm viewer(parent);
    viewer.exec();
}

}  // namespace quarlen
