// The text viewer (caption "Text"): a read-only memo memLog that shows one
// text, modally; the SQL window shows long cell values in it.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>

namespace quarlen {

class TTextViewerForm : public QDialog {
    Q_OBJECT

public:
    explicit TTextViewerForm(QWidget* parent = nullptr);
    void SetText(const QString& text);
    QString Text() const { return memo_->toPlainText(); }

    // Shows the text modally.
    static void ShowText(const QString& text, QWidget* parent);

private:
    QPlainTextEdit* memo_;
};

}  // namespace quarlen
