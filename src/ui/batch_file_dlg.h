// The batch-file dialog: it takes a saved session file, a log file and a
// shell-script name, stores the logon settings of both databases into the
// session file and writes the script; from here the script can go straight
// to the new-task wizard of the user's crontab.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;

namespace quarlen {

class TBatchOptions;
class TFileNameEdit;
class TLogonBatchFileCreator;
class TTaskListForm;

// The common frame: the three file edits, the batch options and the result.
class TBatchFileCreateDlg : public QDialog {
public:
    ~TBatchFileCreateDlg() override;
    // Shows the dialog modally; true when it ended through a create button.
    virtual bool Execute() = 0;

    TFileNameEdit& SessionFileEdit() const { return *edtSessionFile_; }
    TFileNameEdit& LogFileEdit() const { return *edtLogFile_; }
    TFileNameEdit& BatchFileEdit() const { return *edtBatchFile_; }
    TBatchOptions& Options() const { return *options_; }

protected:
    TBatchFileCreateDlg(std::unique_ptr<TBatchOptions> options, QWidget* parent);

    TFileNameEdit* edtSessionFile_ = nullptr;
    TFileNameEdit* edtLogFile_ = nullptr;
    TFileNameEdit* edtBatchFile_ = nullptr;
    std::unique_ptr<TBatchOptions> options_;
    bool result_ = false;
};

class TLogonBatchFileCreateDlg : public TBatchFileCreateDlg {
public:
    // The dialog's options hold the creator's two logons.
    explicit TLogonBatchFileCreateDlg(const TLogonBatchFileCreator& creator,
                                      QWidget* parent = nullptr);
    ~TLogonBatchFileCreateDlg() override;

    // The session edit := file; the log and script names follow from it.
    void SetSessionFile(const std::string& file);
    void SetDefaultFileNames();
    // The type names and masked parameter texts of both logons.
    void FillLogonLabels();
    // Fills the logon labels, then shows the dialog modally.
    bool Execute() override;
    // The file names into the options, checked, then the session sections and
    // the script written; false (message shown) when the check refuses.
    bool StoreOptions();
    TTaskListForm& TaskList() const { return *taskList_; }

private:
    void Build();
    void OKClicked();
    void ScheduleTaskClicked();

    QLabel* lblSourceDBType_;
    QLabel* lblSourceDBOptionString_;
    QLabel* lblDestDBType_;
    QLabel* lblDestDBOptionString_;
    std::unique_ptr<TTaskListForm> taskList_;
};

// The desktop's "open" of the written script (its text editor); tests put a
// recorder in its place. An empty opener brings the desktop's back.
void SetScriptOpener(std::function<void(const std::string& file)> opener);

// "Create Batch File" with empty names, over the application's logons.
void ShowBatchFileDialogForNew(QWidget* parent);
// The same for a saved session file, with the log and script names derived from it.
void ShowBatchFileDialogForSession(const TLogonBatchFileCreator& creator,
                                   const std::string& sessionFile, QWidget* parent);

}  // namespace quarlen
