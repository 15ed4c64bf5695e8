/*
 * Runs the MongoDB query text from the editor on the factory's connection and shows each returned
 * document as a line of JSON in the read-only memo, with a count and the elapsed time in the
 * status bar. The toolbar and layout come from the shared query-window helpers. Run is wired to
 * RunQuery, which does nothing until SetFactory has been called. ShowQuery places a form in a
 * modal dialog, runs the given text once and then waits for the dialog to close.
 */
#include "ui/main/mongo_query_form.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/application.h"
#include "base/log.h"
#include "dest/mongo_object_factory.h"
#include "dest/mongo_query_text.h"
#include "ui/main/main_control_names.h"

namespace quarlen {

TMongoQueryForm::TMongoQueryForm(QWidget* parent)
    : QWidget(parent), editor_(new QPlainTextEdit), json_(new QPlainTextEdit) {
    setObjectName(main_controls::MongoQueryForm);
    setWindowTitle("Query");
    // The form is deleted when closed as a child window; ShowQuery turns this off for its embedded
    // form.
    setAttribute(Qt::WA_DeleteOnClose);
    editor_->setObjectName(main_controls::edtQuery);
    json_->setObjectName(main_controls::memJson);
    json_->setReadOnly(true);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    editor_->setFont(fixed);
    json_->setFont(fixed);
    tools_ = BuildQueryToolBar(*this, *editor_,
                               {"mq", "Mongo Query File (*.mq)", "Mongo Query File"}, recent_);
    connect(tools_.Run, &QAction::triggered, this, &TMongoQueryForm::RunQuery);
    status_ = LayOutQueryWindow(*this, tools_, *editor_, *json_);
    resize(720, 560);
}

void TMongoQueryForm::SetFactory(TMongoObjectFactory& factory) { factory_ = &factory; }

void TMongoQueryForm::SetQueryText(const QString& text) { editor_->setPlainText(text); }

void TMongoQueryForm::RunQuery() {
    if (!factory_) return;
    // Earlier output and status are cleared first, so a failure does not leave old results on
    // screen.
    status_->clearMessage();
    json_->clear();
    const std::string text = editor_->toPlainText().toStdString();
    TLog::GetLogger().Debug(text);
    // The wait cursor is restored at the end on both the success and the failure path, because the
    // exception is caught before that point.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        // The parsed query is used only for IsFind; the run takes the raw text, and a parse error
        // goes to ShowFailure without running anything.
        const TMongoQueryText query = ParseMongoQueryText(text);
        const TMongoQueryResult result =
            RunMongoQueryText(factory_->GetConnection(), text, [this](const std::string& json) {
                // Each document is appended as it arrives from the connection.
                json_->appendPlainText(QString::fromStdString(json));
            });
        // A find with no documents shows "Empty" rather than a blank memo.
        if (query.IsFind && result.Count == 0) json_->setPlainText("Empty");
        const QString seconds =
            QString::number(static_cast<double>(elapsed.elapsed()) / 1000.0, 'f', 3);
        // For example, a Count of 20 after 153 ms gives "First 20 records in 0.153 seconds. ",
        // while a Count of 21 drops "First ".
        QString message = (result.Count <= 20 ? "First " : "") + QString::number(result.Count) +
                          " records in " + seconds + " seconds. ";
        if (!result.Note.empty()) message += QString::fromStdString(result.Note);
        status_->showMessage(message);
    } catch (const std::exception& e) {
        ShowFailure(e.what());
    }
    // The memo is scrolled and its cursor moved to the top so the first document is visible.
    json_->verticalScrollBar()->setValue(0);
    json_->moveCursor(QTextCursor::Start);
    QApplication::restoreOverrideCursor();
}

void TMongoQueryForm::ShowFailure(const std::string& message) {
    // A message containing this text is shown as "Executed" rather than as an error.
    if (message.find("Unknown BSON element") != std::string::npos)
        json_->setPlainText("Executed");
    else
        json_->setPlainText(QString::fromStdString(message));
}

void TMongoQueryForm::ShowQuery(TMongoObjectFactory& factory, const QString& text,
                                QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(main_controls::MongoQueryDialog);
    dialog.setWindowTitle("Query");
    auto* form = new TMongoQueryForm;
    // With this off, only the destruction of the stack dialog at the end of ShowQuery deletes the
    // form.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    // The dialog takes the form's 720 by 560 size from the constructor.
    dialog.resize(form->size());
    // The dialog is centred on its screen's available area.
    if (QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    form->SetFactory(factory);
    form->SetQueryText(text);
    // The query runs before exec, so the results are already there when the dialog appears.
    form->RunQuery();
    dialog.exec();
}

}  // namespace quarlen
