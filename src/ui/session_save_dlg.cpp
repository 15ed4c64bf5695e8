/*
 * Implements the Save Session dialog and the window-side view that the session manager calls for
 * yes/no questions, the save dialog and the batch-file dialog. ExecuteSaveDialog fills the dialog
 * from a request, runs it modally, and copies the chosen file name and batch choice back into the
 * request. WindowSessionManager installs one shared view into the application's session manager,
 * but only when that manager has no view yet.
 */
#include "ui/session_save_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/application.h"
#include "ui/batch_file_dlg.h"
#include "ui/common_control_names.h"
#include "ui/dialog_buttons.h"
#include "ui/file_name_edit.h"
#include "ui/session_file_control_names.h"
#include "ui/ui_messages.h"

namespace quarlen {

TSessionSaveDlg::TSessionSaveDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(session_file_controls::SessionSaveDlg);
    setWindowTitle("Save Session");
    auto* label = new QLabel("Session File", this);
    label->setObjectName(session_file_controls::lblSessionFile);
    edtSessionFile_ = new TFileNameEdit(this);
    edtSessionFile_->setObjectName(session_file_controls::edtSessionFile);
    edtSessionFile_->setReadOnly(false);
    edtSessionFile_->setMinimumWidth(420);
    lblDescription_ = new QLabel(this);
    lblDescription_->setObjectName(session_file_controls::lblDescription);
    lblDescription_->setWordWrap(true);

    QPushButton* ok = NewDialogButton(this, common_controls::btnOK, "OK");
    ok->setDefault(true);
    QPushButton* cancel = NewDialogButton(this, common_controls::btnCancel, "Cancel");
    // The doubled ampersand makes the button show one literal ampersand instead of marking a
    // shortcut key.
    QPushButton* batch = NewDialogButton(this, session_file_controls::btnSaveAndMakeBatch,
                                         "Save && Make Batch File");
    connect(ok, &QPushButton::clicked, this, [this] { Accept(false); });
    connect(batch, &QPushButton::clicked, this, [this] { Accept(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(batch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edtSessionFile_);
    layout->addWidget(lblDescription_);
    layout->addStretch();
    layout->addLayout(buttons);
}

void TSessionSaveDlg::SetRequest(const TSessionSaveRequest& request) {
    edtSessionFile_->setText(QString::fromStdString(request.FileName));
    edtSessionFile_->SetFileDialog("Save Session", QString::fromStdString(request.FileFilter),
                                   QString::fromStdString(request.DefaultExt));
    // The extension is kept for Accept, which checks the typed name against it.
    defaultExt_ = request.DefaultExt;
    lblDescription_->setText(QString::fromStdString(request.Description));
}

bool TSessionSaveDlg::Execute() {
    // Both flags are reset before each run, so a dialog reused after an accepted run reports false
    // when it is then cancelled.
    result_ = false;
    makeBatch_ = false;
    exec();
    return result_;
}

std::string TSessionSaveDlg::FileName() const { return edtSessionFile_->text().toStdString(); }

void TSessionSaveDlg::Accept(bool makeBatch) {
    TSessionFileCheck check = CheckSessionFileName(FileName(), defaultExt_);
    // The checked name may have been adjusted, and it is written back even when the check fails,
    // so the user corrects the adjusted name.
    if (!check.FileName.empty()) edtSessionFile_->setText(QString::fromStdString(check.FileName));
    if (!check.Accepted) {
        ShowUIMessage(check.Error);
        edtSessionFile_->setFocus();
        // A rejected name keeps the dialog open, with focus back in the file name box.
        return;
    }
    result_ = true;
    makeBatch_ = makeBatch;
    accept();
}

bool TSessionSaveView::AskYesNo(const std::string& question) { return AskUIQuestion(question); }

bool TSessionSaveView::ExecuteSaveDialog(TSessionSaveRequest& request) {
    TSessionSaveDlg dialog(QApplication::activeWindow());
    dialog.SetRequest(request);
    if (!dialog.Execute()) return false;
    // The request is changed only when the dialog was accepted.
    request.FileName = dialog.FileName();
    request.MakeBatch = dialog.MakeBatch();
    return true;
}

void TSessionSaveView::ShowBatchFileDialog(TLogonBatchFileCreator& creator,
                                           const std::string& sessionFile) {
    ShowBatchFileDialogForSession(creator, sessionFile, QApplication::activeWindow());
}

TSessionManager& WindowSessionManager() {
    // One view lives for the whole program, because its address is handed to the manager. A view
    // that was set earlier is kept, and this one is installed only when none is set.
    static TSessionSaveView view;
    TSessionManager& manager = TConvertApp::Instance().SessionManager();
    if (!manager.View()) manager.SetView(&view);
    return manager;
}

}  // namespace quarlen
