/*
 * Shows one text in a read-only plain-text box inside a modal dialog. ShowText builds the viewer
 * on the stack, fills it and blocks in exec until the user closes it, and the viewer is destroyed
 * on return.
 */
#include "ui/main/text_viewer.h"

#include <QVBoxLayout>

#include "ui/main/main_control_names.h"

namespace quarlen {

TTextViewerForm::TTextViewerForm(QWidget* parent) : QDialog(parent), memo_(new QPlainTextEdit) {
    setObjectName(main_controls::TextViewerForm);
    setWindowTitle("Text");
    memo_->setObjectName(main_controls::memLog);
    memo_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    resize(640, 420);
}

void TTextViewerForm::SetText(const QString& text) { memo_->setPlainText(text); }

void TTextViewerForm::ShowText(const QString& text, QWidget* parent) {
    TTextViewerForm viewer(parent);
    viewer.SetText(text);
    viewer.exec();
}

}  // namespace quarlen
