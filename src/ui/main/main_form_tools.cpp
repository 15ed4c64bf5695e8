// The main window's actions that open query windows, reach the tools and
// show the start dialog.
#include "app/application.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_object_factory.h"
#include "ui/batch_file_dlg.h"
#include "ui/main/db_object_view.h"
#include "ui/main/form_managers.h"
#include "ui/main/main_control_names.h"
#include "ui/main/main_form.h"
#include "ui/main/mongo_object_view.h"
#include "ui/main/start_task_dlg.h"
#include "ui/ui_messages.h"

namespace quarlen {

// Builds the main window's actions for the query windows, SQL files, batch files, scheduled tasks,
// the log, the start dialog and viewing the selected table or collection, each made by NewAction
// with a callback bound to this window. SQL windows open through dbManager_ with the "Source
// <provider>:" caption prefix, and MongoDB windows open through mongoManager_. The actions passed
// a trailing true go to NewAction with its loggedOn flag set; the others leave it false. The start
// dialog receives callbacks that lead back to RunWizard and OpenSessionWithDialog.
void TMainForm::CreateToolActions() {
    NewAction(
        main_controls::actQuerySource, "Source DB Sql Query",
        [this] { dbManager_->OpenSqlQuery(SourceCaptionPrefix()); }, true);
    NewAction(
        main_controls::actQueryTarget, "Mongo Query",
        [this] { mongoManager_->OpenMongoQuery("MongoDB: "); }, true);
    NewAction(
        main_controls::actOpenSql, "Open Sql File",
        [this] {
            // ChooseFile answers an empty string when the dialog is cancelled, so nothing opens
            // then; "sql" is the default suffix handed to the dialog.
            const QString file = ChooseFile(kSqlFileFilter, "sql");
            if (!file.isEmpty()) dbManager_->OpenSqlFile(file, SourceCaptionPrefix());
        },
        true);
    NewAction(
        main_controls::actCreateBatchFile, "Create Batch File",
        [this] { ShowBatchFileDialogForNew(this); }, true);
    // Unlike the query actions above, this action and the ones after it (except Select Task) are
    // made without the loggedOn flag.
    NewAction(main_controls::actScheduledTasks, "Scheduled Tasks",
              [this] { TConvertFormManager::ShowScheduledTasks(this); });
    NewAction(main_controls::actShowLog, "Show Log",
              [this] { TConvertFormManager::ShowLog(this); });
    NewAction(main_controls::actSelectTask, "Select Task", [this] { ShowStartDialog(); }, true);
    NewAction(main_controls::actViewTableData, "View Table Data", [this] { ViewTableData(); });
    NewAction(main_controls::actViewCollectionData, "View Collection",
              [this] { ViewCollectionData(); });
}

QString TMainForm::SourceCaptionPrefix() const {
    // For example, a provider name of "Oracle" gives "Source Oracle:".
    return QString::fromStdString("Source " + ProviderName() + ":");
}

void TMainForm::ViewTableData() {
    const std::string object = sourceView_->GetSelectedObject();
    // An empty name means no table or view is selected in the source tree; the message names the
    // provider.
    if (object.empty()) {
        ShowUIMessage("Please select a " + ProviderName() + " table or view.");
        return;
    }
    // The dictionary builds the select-all statement from the schema currently shown in the source
    // view and the selected object's name.
    const std::string sql =
        app_.DBObjectFactory()->GetDictionary().GetSelectAllSql(sourceView_->GetSchema(), object);
    dbManager_->OpenTableData(QString::fromStdString(sql), SourceCaptionPrefix());
}

void TMainForm::ViewCollectionData() {
    const std::string collection = targetView_->GetSelectedCollection();
    if (collection.empty()) {
        ShowUIMessage("Please select a collection.");
        return;
    }
    // For a collection named "orders" the text is "db.orders.find().limit(20)"; the caption prefix
    // is left empty.
    mongoManager_->OpenMongoData(QString::fromStdString("db." + collection + ".find().limit(20)"),
                                 "");
}

void TMainForm::ShowStartDialog() {
    TStartTaskActions actions;
    // RunWizard is called without a session file or table, so the wizard starts a new session.
    actions.StartWizard = [this](const std::string& kind) { RunWizard(kind); };
    actions.OpenSessionWithDialog = [this](const std::string& kind) {
        OpenSessionWithDialog(kind);
    };
    // A recent session file is reopened by running the kind's wizard on that file.
    actions.OpenSessionFile = [this](const std::string& kind, const std::string& file) {
        RunWizard(kind, file);
    };
    ShowStartTaskDialog(actions, this);
}

}  // namespace quarlen
