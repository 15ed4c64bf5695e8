#include "ui/wizard/convert_dlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace quarlen {

TConvertDlg::TConvertDlg(const char* name, bool batchProgress) : TWizardDlg(name) {
    NextButton()->hide();
    CancelButton()->hide();
    int row = 0;
    if (batchProgress) {
        AddProgress(row, "pbBatch", "lblBatchMessage", "lblBatchPercent", "lblBatchNotify");
        row += 3;
    }
    AddProgress(row, "pbConvert", "lblMessage", "lblPercent", "lblNotify");
    PageLayout()->addWidget(NewLabel("lblOutput", "Output"), row + 3, 0, 1, 2);
    auto* output = new QPlainTextEdit(this);
    output->setObjectName("memOutput");
    output->setReadOnly(true);
    PageLayout()->addWidget(output, row + 4, 0, 1, 2);
    PageLayout()->setRowStretch(row + 4, 1);
    PageLayout()->setColumnStretch(0, 1);

    btnStop_ = NewButton("btnStop", "Stop");
    btnStop_->setEnabled(false);
    connect(btnStop_, &QPushButton::clicked, this, [this] { Stop(); });
    btnClose_ = NewButton("btnClose", "Close");
    btnClose_->setToolTip("Close wizard and see import results");
    connect(btnClose_, &QPushButton::clicked, this, [this] { CloseWhenAllowed(); });
    btnSaveSession_ = NewButton("btnSaveSession", "Save Session");
    connect(btnSaveSession_, &QPushButton::clicked, this, [this] {
        if (OnSaveSession) OnSaveSession(*this);
    });
    btnView_ = NewButton("btnView", "View");
    btnView_->setEnabled(false);
    connect(btnView_, &QPushButton::clicked, this, [this] {
        if (OnView) OnView(*this);
    });
    for (QPushButton* button : {btnStop_, btnClose_, btnSaveSession_, btnView_})
        ButtonRow()->addWidget(button);
}

// A message with the percent at its right, the bar, and the error line under it.
void TConvertDlg::AddProgress(int row, const char* bar, const char* message, const char* percent,
                              const char* notify) {
    PageLayout()->addWidget(NewLabel(message, ""), row, 0);
    PageLayout()->addWidget(NewLabel(percent, ""), row, 1, Qt::AlignRight);
    auto* progress = new QProgressBar(this);
    progress->setObjectName(bar);
    progress->setTextVisible(false);
    PageLayout()->addWidget(progress, row + 1, 0, 1, 2);
    PageLayout()->addWidget(NewLabel(notify, ""), row + 2, 0, 1, 2);
}

void TConvertDlg::BeforeRun() { SetRunning(true); }

void TConvertDlg::AfterRun() { SetRunning(false); }

void TConvertDlg::SetRunning(bool running) {
    for (QPushButton* button : {BackButton(), btnClose_, btnSaveSession_, btnView_})
        button->setEnabled(!running);
    btnStop_->setEnabled(running);
}

void TConvertDlg::closeEvent(QCloseEvent* event) {
    if (btnStop_->isEnabled()) {
        event->ignore();
        return;
    }
    TWizardDlg::closeEvent(event);
}

void TConvertDlg::Stop() {
    if (OnStop) OnStop(*this);
    findChild<QPlainTextEdit*>("memOutput")->appendPlainText("Stopped");
    btnClose_->setEnabled(true);
}

void TConvertDlg::CloseWhenAllowed() {
    bool canClose = true;
    if (OnCanClose) OnCanClose(*this, canClose);
    if (canClose) close();
}

}  // namespace quarlen
