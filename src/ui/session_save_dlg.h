// The save dialog of a session ("Save Session") and the windows' side of
// saving: the question, the dialog and the batch-file dialog that the
// session manager asks for.
#pragma once

#include <QDialog>

#include "session/session_saver.h"

class QLabel;

namespace quarlen {

class TFileNameEdit;

class TSessionSaveDlg : public QDialog {
public:
    explicit TSessionSaveDlg(QWidget* parent = nullptr);

    // The file name, its dialog's filter and extension, and the description.
    void SetRequest(const TSessionSaveRequest& request);
    // Modal; true when "OK" or the batch button accepted the file name.
    bool Execute();
    bool Result() const { return result_; }
    bool MakeBatch() const { return makeBatch_; }
    std::string FileName() const;

private:
    void Accept(bool makeBatch);

    TFileNameEdit* edtSessionFile_;
    QLabel* lblDescription_;
    std::string defaultExt_;
    bool result_ = false;
    bool makeBatch_ = false;
};

// Questions in message boxes, the save dialog and the batch-file dialog.
class TSessionSaveView : public ISessionSaveView {
public:
    bool AskYesNo(const std::string& question) override;
    bool ExecuteSaveDialog(TSessionSaveRequest& request) override;
    void ShowBatchFileDialog(TLogonBatchFileCreator& creator,
                             const std::string& sessionFile) override;
};

// The manager of the application with the windows' view installed.
TSessionManager& WindowSessionManager();

}  // namespace quarlen
