/*
 * Shows the Oracle source logon form and the MongoDB target logon form as two tabs of one modal
 * dialog. Ok closes the dialog only when both logons report a connection. Each form is embedded as
 * a plain child widget of its tab, and Ok switches to the tab whose connection is still missing.
 */
#include "ui/quarlen_logon_form.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "dest/mongo_logon.h"
#include "oracle/db_logon.h"
#include "session/logon_control_names.h"
#include "ui/help_pages.h"
#include "ui/mongo_logon_form.h"
#include "ui/oracle_logon_form.h"

namespace quarlen {

namespace {

// An embedded form fills its tab and has no frame of its own.
QWidget* Embedded(QDialog* form, const char* tabName) {
    // The tab has no margins so the form fills it. Changing the window flags to Qt::Widget makes
    // the dialog an ordinary child widget instead of a separate window.
    auto* tab = new QWidget;
    tab->setObjectName(tabName);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    form->setWindowFlags(Qt::Widget);
    layout->addWidget(form);
    return tab;
}

}  // namespace

TRARiRezezLogonForm::TRARiRezezLogonForm(TDBLogon& source, TMongoLogon& dest, QWidget* parent)
    : QDialog(parent), source_(source), dest_(dest) {
    setObjectName(logon_controls::RARiRezezLogonForm);
    setWindowTitle("Quarlen Logon");
    sourceForm_ = new TOracleLogonForm(source, this);
    destForm_ = new TMongoLogonForm(dest, this);
    tabs_ = new QTabWidget(this);
    // The source tab is added first and the target tab second. Ok switches tabs by these indices,
    // 0 and 1.
    tabs_->addTab(Embedded(sourceForm_, logon_controls::tsSource),
                  QString::fromStdString(source.Kind()) + " (Source)");
    tabs_->addTab(Embedded(destForm_, logon_controls::tsDest), "Mongo (Target)");

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("Ok", QDialogButtonBox::AcceptRole);
    ok->setObjectName(logon_controls::Ok);
    // None of the three buttons becomes the default button when it gets focus, so Enter inside an
    // embedded logon form does not press Ok, Cancel or Help.
    ok->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName(logon_controls::Cancel);
    cancel->setAutoDefault(false);
    QPushButton* help = buttons->addButton("Help", QDialogButtonBox::HelpRole);
    help->setObjectName(logon_controls::Help);
    help->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { RunReported([this] { Ok(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { RunReported([] { OpenHelpPage(kLogonHelpPage); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

void TRARiRezezLogonForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Both statuses are refreshed each time the dialog is shown, since the connections may have
    // changed while it was hidden.
    sourceForm_->RefreshStatus();
    destForm_->RefreshStatus();
}

void TRARiRezezLogonForm::Ok() {
    // The source is checked first, so when both logons are missing the user is sent to the source
    // tab.
    if (!source_.IsConnected()) {
        tabs_->setCurrentIndex(0);
        QMessageBox::information(
            this, windowTitle(),
            "Please log on to source " + QString::fromStdString(source_.Kind()));
        return;
    }
    if (!dest_.IsConnected()) {
        tabs_->setCurrentIndex(1);
        QMessageBox::information(this, windowTitle(), "Please log on to MongoDB");
        return;
    }
    accept();
}

bool TRARiRezezLogonForm::ShowLogon() {
    // The result of exec is not used: the answer depends only on the two connections, so closing
    // with Cancel still gives true when both are open.
    exec();
    return source_.IsConnected() && dest_.IsConnected();
}

}  // namespace quarlen
