#include "ui/wizard/summary_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <limits>

#include "session/convert_session.h"
#include "ui/file_name_edit.h"

namespace quarlen {

namespace {

QSpinBox* NewCountEdit(QWidget* parent, const char* name) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(0, std::numeric_limits<int>::max());
    edit->setMinimumWidth(110);
    return edit;
}

}  // namespace

TSummaryDlg::TSummaryDlg(const char* name) : TWizardDlg(name) {
    QGridLayout* layout = PageLayout();
    auto* summary = new QPlainTextEdit(this);
    summary->setObjectName("memSummary");
    summary->setReadOnly(true);
    layout->addWidget(summary, 0, 0, 1, 3);
    layout->setRowStretch(0, 1);

    layout->addWidget(NewLabel("lblConvertRows", "Convert Rows "), 1, 0);
    auto* convertRows = new QComboBox(this);
    convertRows->setObjectName("cbbConvertRows");
    convertRows->addItems({"All", "Part"});
    convertRows->setCurrentIndex(0);
    layout->addWidget(convertRows, 1, 1);
    QSpinBox* rowCount = NewCountEdit(this, "edtConvertRows");
    rowCount->hide();
    layout->addWidget(rowCount, 1, 2, Qt::AlignLeft);

    layout->addWidget(NewLabel("lblSkipRows", "Skip Rows"), 2, 0);
    layout->addWidget(NewCountEdit(this, "edtSkipRows"), 2, 1);
    layout->addWidget(NewLabel("lblErrorsToAllow", "Errors to allow"), 3, 0);
    layout->addWidget(NewCountEdit(this, "edtErrorsToAllow"), 3, 1);

    // The log file is chosen with the file dialog, never typed.
    layout->addWidget(NewLabel("lblLogFile", "Log File"), 4, 0);
    auto* logFile = new TFileNameEdit(this);
    logFile->setObjectName("edtLogFile");
    layout->addWidget(logFile, 4, 1, 1, 2);
    layout->setColumnStretch(2, 1);
}

void TSummaryDlg::ShowSummary(const TConvertSession& session) {
    findChild<QPlainTextEdit*>("memSummary")
        ->setPlainText(QString::fromStdString(session.GetDefaultCaption()));
}

}  // namespace quarlen
