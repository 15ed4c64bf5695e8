// "Database Information": the application's system information (system,
// language, decimal separator, the server versions when connected), to read
// or copy.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>

namespace quarlen {

class TRARiRezezInfoDlg : public QDialog {
public:
    explicit TRARiRezezInfoDlg(QWidget* parent = nullptr);
    // Puts the memo's whole text on the clipboard.
    void Copy();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* memInfo_;
};

}  // namespace quarlen
