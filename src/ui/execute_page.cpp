/*
 * Binds the run page's widgets into packages and runs a conversion session from the page.
 * BindControls finds each widget by its fixed name, and a window holding the item grid puts the
 * many-item package in grid mode. CreateView wraps the widgets in views for the progress outputer
 * the executor writes through; the many-item controller first adds a grid or progress batch
 * outputer. Execute refuses a second run, checks the connection, then holds event processing, the
 * running flag and the title for the length of the run.
 */
#include "ui/execute_page.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "app/application.h"
#include "convert/pending_events.h"
#include "oracle/db_logon.h"
#include "oracle/db_object_factory.h"
#include "session/convert_session.h"
#include "ui/execute_control_names.h"
#include "ui/map_control_names.h"

namespace quarlen {

namespace {

// Both the status set at the start of a run and the test after it use this text, so a status still
// equal to it means no row replaced it.
constexpr const char* kConvertingText = "Converting...";

// The Oracle logon's check, which reopens a lost connection and shows why it
// could not; without an application or an Oracle factory there is nothing to check.
bool CheckOracleConnection() {
    // Without an application object, or when it is not a TRARiRezez with an object factory, the
    // check passes and the run goes ahead.
    if (!TApp::Exists()) return true;
    auto* app = dynamic_cast<TRARiRezez*>(&TApp::GetInstance());
    if (!app || !app->DBObjectFactory()) return true;
    return app->DBObjectFactory()->GetLogon().CheckConnection();
}

// The window's events are processed after every row while a run is under way.
class TEventsDuringRun {
public:
    TEventsDuringRun() {
        // Each row of a run calls the pending-events handler; processing events there lets the
        // page repaint and a Stop click arrive.
        SetPendingEventsHandler([] { QCoreApplication::processEvents(); });
    }
    // Emptied so nothing processes events outside a run.
    ~TEventsDuringRun() { SetPendingEventsHandler({}); }
    TEventsDuringRun(const TEventsDuringRun&) = delete;
    TEventsDuringRun& operator=(const TEventsDuringRun&) = delete;
};

// Clears the running flag also when the run raises.
class TRunningFlag {
public:
    explicit TRunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~TRunningFlag() { flag_ = false; }
    TRunningFlag(const TRunningFlag&) = delete;
    TRunningFlag& operator=(const TRunningFlag&) = delete;

private:
    bool& flag_;
};

// The application title says "QuarlenConvert Stop" from a Stop until the
// run it stopped has ended; then every window gets its own title back.
class TStopTitleDuringRun {
public:
    // The title is taken at the start of the run, before Stop can change it.
    TStopTitleDuringRun() : title_(QGuiApplication::applicationDisplayName()) {}
    ~TStopTitleDuringRun() { QGuiApplication::setApplicationDisplayName(title_); }
    TStopTitleDuringRun(const TStopTitleDuringRun&) = delete;
    TStopTitleDuringRun& operator=(const TStopTitleDuringRun&) = delete;

private:
    QString title_;
};

}  // namespace

void TOutputUIPackage::BindControls(QWidget* form) {
    ProgressBar = FindRequired<QProgressBar>(form, execute_controls::pbConvert);
    MessageLabel = FindRequired<QLabel>(form, execute_controls::lblMessage);
    NotifyLabel = FindRequired<QLabel>(form, execute_controls::lblNotify);
    PercentLabel = FindRequired<QLabel>(form, execute_controls::lblPercent);
    OutputMemo = FindRequired<QPlainTextEdit>(form, execute_controls::memOutput);
}

void TConvertExecuteUIPackage::BindControls(QWidget* form) {
    output_.BindControls(form);
    ViewButton = FindRequired<QAbstractButton>(form, execute_controls::btnView);
}

void TGridBatchOutputUIPackage::BindControls(QWidget* form) {
    Grid = FindRequired<QTableWidget>(form, map_controls::grdTables);
}

void TProgressBatchOutputUIPackage::BindControls(QWidget* form) {
    ProgressBar = FindRequired<QProgressBar>(form, execute_controls::pbBatch);
    MessageLabel = FindRequired<QLabel>(form, execute_controls::lblBatchMessage);
    NotifyLabel = FindRequired<QLabel>(form, execute_controls::lblBatchNotify);
    PercentLabel = FindRequired<QLabel>(form, execute_controls::lblBatchPercent);
}

void TNItemConvertExecuteUIPackage::BindControls(QWidget* form) {
    TConvertExecuteUIPackage::BindControls(form);
    // Without grdTables on the window the item progress bar widgets are bound instead.
    gridMode_ = FindOptional<QTableWidget>(form, map_controls::grdTables) != nullptr;
    if (gridMode_)
        gridBatchOutput_.BindControls(form);
    else
        progressBatchOutput_.BindControls(form);
}

TConvertSessionExecuteController::TConvertSessionExecuteController()
    : CheckSourceConnection(CheckOracleConnection),
      executor_(std::make_unique<TConvertSessionExecutor>()) {
    // outputer_ is declared before executor_, so the executor is destroyed first and never
    // outlives the outputer it points to.
    executor_->SetOutputer(&outputer_);
}

TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

TConvertExecuteUIPackage& TConvertSessionExecuteController::ExecutePackage() const {
    return PackageAs<TConvertExecuteUIPackage>("TConvertExecuteUIPackage");
}

void TConvertSessionExecuteController::CreateView() {
    TOutputUIPackage& output = ExecutePackage().Output();
    progressBar_ = std::make_unique<TQtProgressBarView>(output.ProgressBar);
    messageLabel_ = std::make_unique<TQtLabelView>(output.MessageLabel);
    outputMemo_ = std::make_unique<TQtMessageListView>(output.OutputMemo);
    percentLabel_ = std::make_unique<TQtLabelView>(output.PercentLabel);
    notifyLabel_ = std::make_unique<TQtLabelView>(output.NotifyLabel);
    // The outputer gets raw pointers to views this controller owns; PackageAs needs the package
    // InitUI stores before calling CreateView.
    outputer_.Setup(progressBar_.get(), messageLabel_.get(), outputMemo_.get(), percentLabel_.get(),
                    notifyLabel_.get());
}

void TConvertSessionExecuteController::SetSession(TConvertSession* session) {
    session_ = session;
    executor_->SetSession(session);
}

bool TConvertSessionExecuteController::Execute() {
    // Events are processed during a run, so a second Run click can arrive here while running_ is
    // true; it is refused.
    if (running_ || !session_) return false;
    if (CheckSourceConnection && !CheckSourceConnection()) return false;
    // Set only after both checks, so a refused run leaves the flag alone; the guards below end in
    // reverse order: title, event processing, then the flag.
    TRunningFlag running(running_);
    outputer_.LogFile = session_->MiscOptions().LogFile;
    outputer_.Reset();
    outputer_.Monitor().SetStatusText(kConvertingText);
    TEventsDuringRun events;
    TStopTitleDuringRun title;
    const bool done = executor_->Execute();
    // A run that failed before its first row never replaced the status: the
    // page must not go on saying it converts.
    if (messageLabel_ && messageLabel_->Text() == kConvertingText)
        messageLabel_->SetText("Nothing converted, see the output below.");
    return done;
}

void TConvertSessionExecuteController::Stop() {
    executor_->Stop();
    // This title lasts until the running Execute's TStopTitleDuringRun restores the title it took
    // at the start.
    QGuiApplication::setApplicationDisplayName("QuarlenConvert Stop");
}

void TNItemConvertSessionExecuteController::CreateView() {
    auto& package = PackageAs<TNItemConvertExecuteUIPackage>("TNItemConvertExecuteUIPackage");
    if (package.GridMode()) {
        TGridBatchOutputUIPackage& gridPackage = package.GridBatchOutput();
        grid_ = std::make_unique<TQtBatchGridView>(gridPackage.Grid, gridPackage.ColumnConfig);
        auto outputer = std::make_unique<TGridBatchOutputer>();
        outputer->SetGrid(grid_.get());
        batchOutputer_ = std::move(outputer);
    } else {
        TProgressBatchOutputUIPackage& bar = package.ProgressBatchOutput();
        batchBar_ = std::make_unique<TQtProgressBarView>(bar.ProgressBar);
        batchMessage_ = std::make_unique<TQtLabelView>(bar.MessageLabel);
        batchPercent_ = std::make_unique<TQtLabelView>(bar.PercentLabel);
        batchNotify_ = std::make_unique<TQtLabelView>(bar.NotifyLabel);
        auto outputer = std::make_unique<TProgressBatchOutputer>();
        // The noun follows the session's source type, so SetSession must come before InitUI;
        // without a session the bar speaks of tables.
        std::string noun =
            Session() ? TConvertTypeOptions::ItemNoun(Session()->ConvertTypeOptions().SourceType)
                      : std::string("tables");
        outputer->Setup(batchBar_.get(), batchMessage_.get(), noun, batchPercent_.get(),
                        batchNotify_.get());
        batchOutputer_ = std::move(outputer);
    }
    // The executor gets the batch outputer before the base CreateView sets up the item outputs;
    // this controller keeps ownership.
    Executor().SetBatchOutputer(batchOutputer_.get());
    TConvertSessionExecuteController::CreateView();
}

}  // namespace quarlen
