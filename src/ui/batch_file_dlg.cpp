/*
 * Builds and runs the dialog that turns a saved session file into a shell script, along with the
 * free functions that open it. Build lays out two logon panels, the session, log and script edits
 * and three buttons. Execute fills the logon labels from the options and then runs the dialog
 * modally. Both create buttons go through StoreOptions, which copies the edit texts into the
 * options, checks them and saves. result_ records whether a create button ended the dialog, and
 * Execute returns it.
 */
#include "ui/batch_file_dlg.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/application.h"
#include "session/batch_file.h"
#include "ui/common_control_names.h"
#include "ui/dialog_buttons.h"
#include "ui/file_name_edit.h"
#include "ui/session_file_control_names.h"
#include "ui/task_list_form.h"
#include "ui/ui_messages.h"

namespace quarlen {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A function-local static, so one opener serves every dialog in the process; it stays empty until
// SetScriptOpener fills it.
std::function<void(const std::string&)>& ScriptOpener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}

// The editor is a convenience: when the desktop cannot open the script the
// script is still written, so the failure is not reported.
void OpenScript(const std::string& file) {
    // A set opener replaces the desktop call entirely, which lets a recorder see the file without
    // any editor starting.
    if (ScriptOpener()) {
        ScriptOpener()(file);
        return;
    }
    // QUrl::fromLocalFile expects an absolute path, so a relative script name is first resolved
    // against the current working folder.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(Q(file)).absoluteFilePath()));
}

// The object name lets the control be found by name; wraps is turned on only for the long logon
// parameter texts.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, bool wraps = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(wraps);
    return label;
}

// A titled panel of the type label over the wrapping parameter label.
QGroupBox* LogonPanel(QWidget* parent, const char* name, QLabel* type, QLabel* params) {
    auto* panel = new QGroupBox(parent);
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(type);
    layout->addWidget(params);
    // The dialog is fixed to its layout's size hint, so this width floor keeps the wrapped
    // parameter text from being squeezed into a narrow column.
    params->setMinimumWidth(440);
    // The parameter text can be selected and copied, but it cannot be edited.
    params->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return panel;
}

}  // namespace

TBatchFileCreateDlg::TBatchFileCreateDlg(std::unique_ptr<TBatchOptions> options, QWidget* parent)
    : QDialog(parent), options_(std::move(options)) {}

TBatchFileCreateDlg::~TBatchFileCreateDlg() = default;

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(const TLogonBatchFileCreator& creator,
                                                   QWidget* parent)
    : TBatchFileCreateDlg(creator.NewBatchOptions(), parent),
      taskList_(std::make_unique<TTaskListForm>(this)) {
    setObjectName(session_file_controls::LogonBatchFileCreateDlg);
    setWindowTitle("Create Batch File");
    Build();
}

TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

void TLogonBatchFileCreateDlg::Build() {
    // The labels start empty and FillLogonLabels fills them only when Execute runs, so a dialog
    // that is built but never executed shows blank panels.
    lblSourceDBType_ = NewLabel(this, session_file_controls::lblSourceDBType, "");
    lblSourceDBOptionString_ =
        NewLabel(this, session_file_controls::lblSourceDBOptionString, "", true);
    lblDestDBType_ = NewLabel(this, session_file_controls::lblDestDBType, "");
    lblDestDBOptionString_ = NewLabel(this, session_file_controls::lblDestDBOptionString, "", true);

    edtSessionFile_ = new TFileNameEdit(this);
    edtSessionFile_->setObjectName(session_file_controls::edtSessionFile);
    // The default extension is left empty because four session extensions are accepted; the log
    // and script edits default to "log" and "sh".
    edtSessionFile_->SetFileDialog(
        "Session File", "Sessions (*.uld *.ulq *.ula *.uls)|*.uld;*.ulq;*.ula;*.uls", "");
    edtLogFile_ = new TFileNameEdit(this);
    edtLogFile_->setObjectName(common_controls::edtLogFile);
    edtLogFile_->SetFileDialog("Log File", "Log files (*.log)|*.log", "log");
    edtBatchFile_ = new TFileNameEdit(this);
    edtBatchFile_->setObjectName(session_file_controls::edtBatchFile);
    edtBatchFile_->SetFileDialog("Batch File", "Shell scripts (*.sh)|*.sh", "sh");
    auto* files = new QGridLayout;
    // Each entry holds a label name, a caption and an edit; the array order gives the grid rows:
    // session 0, log 1, script 2.
    const std::tuple<const char*, const char*, TFileNameEdit*> kFiles[] = {
        {session_file_controls::lblSessionFile, "Session File", edtSessionFile_},
        {common_controls::lblLogFile, "Log File", edtLogFile_},
        {session_file_controls::lblBatchFile, "Batch File", edtBatchFile_}};
    int row = 0;
    for (const auto& [name, caption, edit] : kFiles) {
        // The names can be typed in as well as picked through the file dialog.
        edit->setReadOnly(false);
        files->addWidget(NewLabel(this, name, caption), row, 0);
        files->addWidget(edit, row++, 1);
    }

    QPushButton* btnOK = NewDialogButton(this, common_controls::btnOK, "OK");
    btnOK->setDefault(true);
    // "&&" shows a literal ampersand; a single "&" would mark the next letter as a keyboard
    // mnemonic.
    QPushButton* btnScheduleTask =
        NewDialogButton(this, session_file_controls::btnScheduleTask, "Create && Schedule Task");
    QPushButton* btnCancel = NewDialogButton(this, common_controls::btnCancel, "Cancel");
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClicked(); });
    connect(btnScheduleTask, &QPushButton::clicked, this, [this] { ScheduleTaskClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Cancel clears result_, so Execute returns false.
        result_ = false;
        reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnScheduleTask);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LogonPanel(this, session_file_controls::pnlSourceDB, lblSourceDBType_,
                                 lblSourceDBOptionString_));
    layout->addWidget(
        LogonPanel(this, session_file_controls::pnlDestDB, lblDestDBType_, lblDestDBOptionString_));
    layout->addLayout(files);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TLogonBatchFileCreateDlg::SetSessionFile(const std::string& file) {
    edtSessionFile_->setText(Q(file));
    // The log and script names are overwritten on every call, so any names typed in before are
    // lost.
    SetDefaultFileNames();
}

void TLogonBatchFileCreateDlg::SetDefaultFileNames() {
    std::string session = edtSessionFile_->text().toStdString();
    edtLogFile_->setText(Q(DefaultLogFileName(session)));
    edtBatchFile_->setText(Q(DefaultBatchFileName(session)));
}

void TLogonBatchFileCreateDlg::FillLogonLabels() {
    // Only logon options carry type names and parameter texts; any other option kind leaves the
    // labels as Build made them.
    auto* options = dynamic_cast<TLogonBatchOptions*>(options_.get());
    if (!options) return;
    // An empty type name leaves the label unchanged, so it never shows " (Source DB)" on its own.
    if (std::string type = options->GetSourceTypeName(); !type.empty())
        lblSourceDBType_->setText(Q(type + " (Source DB)"));
    if (std::string type = options->GetTargetTypeName(); !type.empty())
        lblDestDBType_->setText(Q(type + " (Target DB)"));
    lblSourceDBOptionString_->setText(Q(options->GetSourceParamsText()));
    lblDestDBOptionString_->setText(Q(options->GetTargetParamsText()));
}

bool TLogonBatchFileCreateDlg::Execute() {
    FillLogonLabels();
    // Reset before exec, so a second Execute does not return true left over from an earlier run.
    result_ = false;
    exec();
    return result_;
}

bool TLogonBatchFileCreateDlg::StoreOptions() {
    // The texts are copied as typed, even when empty; Validate alone decides whether they can be
    // used.
    options_->SessionFile = edtSessionFile_->text().toStdString();
    options_->LogFile = edtLogFile_->text().toStdString();
    options_->BatchFile = edtBatchFile_->text().toStdString();
    // On refusal nothing is saved, and the caller returns before accept, so the dialog stays open
    // for a correction.
    if (!options_->Validate()) {
        ShowUIMessage(options_->ErrorMessage);
        return false;
    }
    options_->Save();
    return true;
}

void TLogonBatchFileCreateDlg::OKClicked() {
    if (!StoreOptions()) return;
    // The edit text named here is the same value StoreOptions just put into BatchFile.
    ShowUIMessage("File " + edtBatchFile_->text().toStdString() + " Created.");
    result_ = true;
    // The script is opened after the message and before the dialog closes; a failure to open it
    // does not change the result.
    OpenScript(options_->BatchFile);
    accept();
}

// Without crontab nothing can be scheduled: the user is told what to install
// and stays in the dialog, where "OK" still writes the script.
void TLogonBatchFileCreateDlg::ScheduleTaskClicked() {
    // The check comes before StoreOptions, so nothing is saved when no task can be scheduled.
    if (!CrontabInstalled()) {
        ShowUIMessage(kCrontabMissingText);
        return;
    }
    if (!StoreOptions()) return;
    // The task list receives an absolute path, because a relative one would depend on the dialog's
    // working folder.
    taskList_->NewTask(QFileInfo(Q(options_->BatchFile)).absoluteFilePath().toStdString());
    taskList_->exec();
    // The result is true however the task list window was closed.
    result_ = true;
    accept();
}

void SetScriptOpener(std::function<void(const std::string& file)> opener) {
    // An empty function restores the desktop call, because OpenScript tests the opener for
    // emptiness.
    ScriptOpener() = std::move(opener);
}

void ShowBatchFileDialogForNew(QWidget* parent) {
    // The dialog lives on the stack and its result is ignored; the session edit starts empty, so
    // all three names start empty.
    TLogonBatchFileCreateDlg dialog(TConvertApp::Instance().BatchFileCreator(), parent);
    dialog.Execute();
}

void ShowBatchFileDialogForSession(const TLogonBatchFileCreator& creator,
                                   const std::string& sessionFile, QWidget* parent) {
    TLogonBatchFileCreateDlg dialog(creator, parent);
    // Set before Execute, so the derived log and script names are already shown when the dialog
    // opens.
    dialog.SetSessionFile(sessionFile);
    dialog.Execute();
}

}  // namespace quarlen
