/*
 * Builds the run page: one or two progress blocks (message, percent, bar, error line), an output
 * memo, and the Stop, Close, Save Session and View buttons, which forward to the OnStop,
 * OnSaveSession and OnView events. BeforeRun and AfterRun flip the buttons through SetRunning.
 * closeEvent treats an enabled Stop button as a run in progress, so the page refuses to close
 * while it stays enabled.
 */
#include "ui/wizard/convert_dlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolTip>

#include "ui/common_control_names.h"
#include "ui/execute_control_names.h"

namespace quarlen {

namespace {

// A status line that never widens the window: a text longer than the line
// (a whole SQL query, a long error) is shown on one line, cut with "..." at
// the right, and read in full from its tool tip and the output memo.
class TElidedLabel : public QLabel {
public:
    TElidedLabel(const char* name, QWidget* parent) : QLabel(parent) {
        setObjectName(name);
        // An ignored width lets the layout shrink the label below its text; with the zero-width
        // size hints, the text never pushes the window wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    bool event(QEvent* event) override {
        // The full text is shown as a tool tip only when no tool tip was set; an explicit tool tip
        // keeps the default handling.
        if (event->type() != QEvent::ToolTip || !toolTip().isEmpty()) return QLabel::event(event);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // simplified() turns line breaks and runs of spaces into single spaces, so a multi-line
        // query still draws on one line before it is elided.
        const QString line = text().simplified();
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width()));
    }
};

}  // namespace

TConvertDlg::TConvertDlg(const char* name, bool batchProgress) : TWizardDlg(name) {
    NextButton()->hide();
    CancelButton()->hide();
    int row = 0;
    if (batchProgress) {
        AddProgress(row, execute_controls::pbBatch, execute_controls::lblBatchMessage,
                    execute_controls::lblBatchPercent, execute_controls::lblBatchNotify);
        // The batch block takes grid rows 0 to 2, so the item block starts at row 3.
        row += 3;
    }
    AddProgress(row, execute_controls::pbConvert, execute_controls::lblMessage,
                execute_controls::lblPercent, execute_controls::lblNotify);
    // The output label and memo sit below the last block: rows 3 and 4 without the batch block,
    // rows 6 and 7 with it.
    PageLayout()->addWidget(NewLabel(execute_controls::lblOutput, "Output"), row + 3, 0, 1, 2);
    auto* output = new QPlainTextEdit(this);
    output->setObjectName(execute_controls::memOutput);
    output->setReadOnly(true);
    PageLayout()->addWidget(output, row + 4, 0, 1, 2);
    // The memo takes all spare height and column 0 all spare width, keeping the percent column as
    // narrow as its text.
    PageLayout()->setRowStretch(row + 4, 1);
    PageLayout()->setColumnStretch(0, 1);

    btnStop_ = NewButton(execute_controls::btnStop, "Stop");
    btnStop_->setEnabled(false);
    connect(btnStop_, &QPushButton::clicked, this, [this] { Stop(); });
    btnClose_ = NewButton(common_controls::btnClose, "Close");
    btnClose_->setToolTip("Close wizard and see import results");
    connect(btnClose_, &QPushButton::clicked, this, &QWidget::close);
    btnSaveSession_ = NewButton(execute_controls::btnSaveSession, "Save Session");
    connect(btnSaveSession_, &QPushButton::clicked, this, [this] {
        if (OnSaveSession) OnSaveSession(*this);
    });
    btnView_ = NewButton(execute_controls::btnView, "View");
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
    PageLayout()->addWidget(new TElidedLabel(message, this), row, 0);
    PageLayout()->addWidget(NewLabel(percent, ""), row, 1, Qt::AlignRight);
    auto* progress = new QProgressBar(this);
    progress->setObjectName(bar);
    progress->setTextVisible(false);
    PageLayout()->addWidget(progress, row + 1, 0, 1, 2);
    PageLayout()->addWidget(new TElidedLabel(notify, this), row + 2, 0, 1, 2);
}

void TConvertDlg::BeforeRun() { SetRunning(true); }

void TConvertDlg::AfterRun() { SetRunning(false); }

void TConvertDlg::SetRunning(bool running) {
    // View starts disabled and is first enabled here, when a run ends.
    for (QPushButton* button : {BackButton(), btnClose_, btnSaveSession_, btnView_})
        button->setEnabled(!running);
    btnStop_->setEnabled(running);
}

void TConvertDlg::closeEvent(QCloseEvent* event) {
    // The Stop button's enabled state stands for a run in progress; ignoring the event keeps the
    // page open.
    if (btnStop_->isEnabled()) {
        event->ignore();
        return;
    }
    TWizardDlg::closeEvent(event);
}

void TConvertDlg::Stop() {
    // The executor writes "Stopped" into the output itself.
    if (OnStop) OnStop(*this);
    btnClose_->setEnabled(true);
}

}  // namespace quarlen
