// The run page: the progress of the run, its output, and the buttons to
// stop it, save the session, see the written data and close the wizard.
#pragma once

#include "ui/wizard/wizard_dlg.h"

namespace quarlen {

class TConvertDlg : public TWizardDlg {
public:
    TNotifyEvent OnStop, OnSaveSession, OnView;

    // While a run goes on, "Stop" is the only button that works.
    virtual void BeforeRun();
    virtual void AfterRun();

    QPushButton* StopButton() const { return btnStop_; }
    QPushButton* CloseButton() const { return btnClose_; }
    QPushButton* SaveSessionButton() const { return btnSaveSession_; }
    QPushButton* ViewButton() const { return btnView_; }

protected:
    // While a run goes on the window stays: the close box and Escape would
    // otherwise end the wizard under the running session.
    void closeEvent(QCloseEvent* event) override;
    // A run over a set of items shows the progress over the items above the
    // progress of the current item.
    TConvertDlg(const char* name, bool batchProgress);

private:
    void AddProgress(int row, const char* bar, const char* message, const char* percent,
                     const char* notify);
    void Stop();
    void SetRunning(bool running);

    QPushButton* btnStop_;
    QPushButton* btnClose_;
    QPushButton* btnSaveSession_;
    QPushButton* btnView_;
};

class TOutputDlg : public TConvertDlg {
public:
    TOutputDlg() : TConvertDlg("OutputDlg", false) {}
    std::string ClassName() const override { return "TOutputDlg"; }
};

class TOutputAllDlg : public TConvertDlg {
public:
    TOutputAllDlg() : TConvertDlg("OutputAllDlg", true) {}
    std::string ClassName() const override { return "TOutputAllDlg"; }
};

}  // namespace quarlen
