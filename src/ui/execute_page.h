// The run page: its packages (progress bar, labels and memo of the run; the
// item progress or item grid of a many-item run) and the controllers that
// run the session with the outputers drawing into those widgets.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <functional>
#include <memory>

#include "convert/batch_outputer.h"
#include "convert/progress_outputer.h"
#include "convert/session_executor.h"
#include "ui/data_convert_controller.h"
#include "ui/map_packages.h"
#include "ui/widget_views.h"

namespace quarlen {

class TConvertSession;

class TOutputUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TOutputUIPackage"; }
    void BindControls(QWidget* form) override;

    QProgressBar* ProgressBar = nullptr;
    QLabel* MessageLabel = nullptr;
    QLabel* NotifyLabel = nullptr;
    QLabel* PercentLabel = nullptr;
    QPlainTextEdit* OutputMemo = nullptr;
};

class TConvertExecuteUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TConvertExecuteUIPackage"; }
    void BindControls(QWidget* form) override;

    TOutputUIPackage& Output() { return output_; }
    QAbstractButton* ViewButton = nullptr;

private:
    TOutputUIPackage output_;
};

class TGridBatchOutputUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TGridBatchOutputUIPackage"; }
    void BindControls(QWidget* form) override;

    QTableWidget* Grid = nullptr;
    // The item map package's, handed over by the session's package (not owned).
    const TItemMapColumnConfig* ColumnConfig = nullptr;
};

class TProgressBatchOutputUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TProgressBatchOutputUIPackage"; }
    void BindControls(QWidget* form) override;

    QProgressBar* ProgressBar = nullptr;
    QLabel* MessageLabel = nullptr;
    QLabel* NotifyLabel = nullptr;
    QLabel* PercentLabel = nullptr;
};

// A window with the item grid grdTables follows the items in that grid,
// any other in the item progress bar.
class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
public:
    std::string ClassName() const override { return "TNItemConvertExecuteUIPackage"; }
    void BindControls(QWidget* form) override;

    bool GridMode() const { return gridMode_; }
    TGridBatchOutputUIPackage& GridBatchOutput() { return gridBatchOutput_; }
    TProgressBatchOutputUIPackage& ProgressBatchOutput() { return progressBatchOutput_; }

private:
    bool gridMode_ = false;
    TGridBatchOutputUIPackage gridBatchOutput_;
    TProgressBatchOutputUIPackage progressBatchOutput_;
};

// Runs the session with the progress outputer on the run page. The row loop
// lets the window process its events after every row, so that the window
// repaints and Stop reaches the loop while the run goes on.
class TConvertSessionExecuteController : public TDataConvertController {
public:
    TConvertSessionExecuteController();
    ~TConvertSessionExecuteController() override;
    std::string ClassName() const override { return "TConvertSessionExecuteController"; }

    void CreateView() override;
    void SetSession(TConvertSession* session);
    // False, running nothing, when the source connection is gone (the check
    // shows why) or a run is already under way.
    virtual bool Execute();
    void Stop();
    bool Running() const { return running_; }

    // The source connection check before a run; by default the Oracle logon's.
    std::function<bool()> CheckSourceConnection;

    TProgressConvertOutputer& Outputer() { return outputer_; }
    TConvertSessionExecutor& Executor() { return *executor_; }
    TConvertSession* Session() const { return session_; }

protected:
    TConvertExecuteUIPackage& ExecutePackage() const;

private:
    TProgressConvertOutputer outputer_;
    std::unique_ptr<TConvertSessionExecutor> executor_;
    TConvertSession* session_ = nullptr;
    bool running_ = false;
    std::unique_ptr<TQtProgressBarView> progressBar_;
    std::unique_ptr<TQtLabelView> messageLabel_, percentLabel_, notifyLabel_;
    std::unique_ptr<TQtMessageListView> outputMemo_;
};

class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
public:
    std::string ClassName() const override { return "TNItemConvertSessionExecuteController"; }
    void CreateView() override;

    TBatchOutputer* BatchOutputer() const { return batchOutputer_.get(); }

private:
    std::unique_ptr<TBatchOutputer> batchOutputer_;
    std::unique_ptr<TQtBatchGridView> grid_;
    std::unique_ptr<TQtProgressBarView> batchBar_;
    std::unique_ptr<TQtLabelView> batchMessage_, batchPercent_, batchNotify_;
};

}  // namespace quarlen
