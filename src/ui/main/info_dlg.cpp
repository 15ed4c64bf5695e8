/*
 * Builds the information dialog: a text-only tool bar with Close and Copy above one tab holding a
 * read-only memo. The memo is refilled from the application on every showing, and Copy puts its
 * whole text on the clipboard.
 */
#include "ui/main/info_dlg.h"

#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/application.h"
#include "ui/main/main_control_names.h"

namespace quarlen {

TRARiRezezInfoDlg::TRARiRezezInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(main_controls::RARiRezezInfoDlg);
    setWindowTitle("Database Information");
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addAction("Close", this, &QDialog::accept)->setObjectName(main_controls::actClose);
    toolbar->addAction("Copy", this, [this] { Copy(); })->setObjectName(main_controls::actCopy);
    layout->addWidget(toolbar);
    auto* tabs = new QTabWidget(this);
    memInfo_ = new QPlainTextEdit(this);
    memInfo_->setObjectName(main_controls::memInfo);
    memInfo_->setReadOnly(true);
    tabs->addTab(memInfo_, " Info");
    layout->addWidget(tabs);
    resize(520, 320);
}

void TRARiRezezInfoDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Clearing first means that when no application instance exists, the memo is left empty rather
    // than keeping the text from an earlier showing.
    memInfo_->clear();
    if (!TApp::Exists()) return;
    QString info = QString::fromStdString(TApp::GetInstance().GetSystemInfo());
    // Windows line ends become plain newlines before the text reaches the memo. Note that replace
    // alters info in place.
    memInfo_->setPlainText(info.replace("\r\n", "\n"));
}

void TRARiRezezInfoDlg::Copy() { QApplication::clipboard()->setText(memInfo_->toPlainText()); }

}  // namespace quarlen
