#include "ui/wizard/wizard_dlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "ui/common_control_names.h"
#include "ui/wizard/wizard_control_names.h"

namespace quarlen {

namespace {

constexpr int kStepListWidth = 170;

}  // namespace

TWizardDlg::TWizardDlg(const char* name, bool hasBack, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    lstSteps_ = new QListWidget(this);
    lstSteps_->setObjectName(wizard_controls::lstSteps);
    lstSteps_->setFixedWidth(kStepListWidth);
    lstSteps_->setSelectionMode(QAbstractItemView::NoSelection);
    lstSteps_->setFocusPolicy(Qt::NoFocus);
    lstSteps_->setSpacing(4);
    lstSteps_->setWordWrap(true);
    lstSteps_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    pageLayout_ = new QGridLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(lstSteps_);
    top->addLayout(pageLayout_, 1);

    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch(1);
    if (hasBack) {
        btnBack_ = NewButton(wizard_controls::btnBack, "Back");
        connect(btnBack_, &QPushButton::clicked, this, [this] {
            if (OnBack) OnBack(*this);
        });
        buttonRow_->addWidget(btnBack_);
    }
    btnNext_ = NewButton(wizard_controls::btnNext, "Next");
    btnNext_->setDefault(true);
    connect(btnNext_, &QPushButton::clicked, this, [this] {
        if (OnNext) OnNext(*this);
    });
    buttonRow_->addWidget(btnNext_);
    btnCancel_ = NewButton(common_controls::btnCancel, "Cancel");
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttonRow_->addWidget(btnCancel_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttonRow_);
    resize(760, 520);
}

void TWizardDlg::SetSteps(const std::vector<TStep>& steps) {
    lstSteps_->clear();
    for (const auto& [caption, comment] : steps)
        lstSteps_->addItem(QString::fromStdString(caption) + "\n    " +
                           QString::fromStdString(comment));
}

void TWizardDlg::SelectStep(int index) {
    for (int i = 0; i < lstSteps_->count(); ++i) {
        QListWidgetItem* item = lstSteps_->item(i);
        QFont font = item->font();
        font.setBold(i == index);
        item->setFont(font);
    }
    lstSteps_->setCurrentRow(index);
}

int TWizardDlg::SelectedStep() const { return lstSteps_->currentRow(); }

void TWizardDlg::reject() { close(); }

void TWizardDlg::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    if (OnCanClose) OnCanClose(*this, canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    if (OnClose) OnClose(*this);
    event->accept();
    // Ends a modal loop running on this window as well.
    QDialog::done(QDialog::Rejected);
}

QLabel* TWizardDlg::NewLabel(const char* name, const QString& caption) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    return label;
}

QPushButton* TWizardDlg::NewButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QTableWidget* TWizardDlg::NewGrid(const char* name, const QStringList& headers) {
    auto* grid = new QTableWidget(0, static_cast<int>(headers.size()), this);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

QHBoxLayout* TWizardDlg::NewSelectButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewButton(common_controls::btnSelectAll, "Select All"));
    buttons->addWidget(NewButton(common_controls::btnSelectNone, "Select None"));
    buttons->addStretch(1);
    return buttons;
}

}  // namespace quarlen
