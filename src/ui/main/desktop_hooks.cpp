/*
 * Connects lower layers to desktop windows by installing callbacks. These open the MongoDB query
 * window, open the table data viewer, and ask the user to accept an SSH server key. Wizard classes
 * are registered first. The helpers defined here run only when a lower layer calls its hook, and
 * each one uses the active window as its parent.
 */
#include "ui/main/desktop_hooks.h"

#include <QApplication>
#include <QMessageBox>

#include "app/application.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_source_options.h"
#include "oracle/ssh_server_key.h"
#include "ui/main/mongo_query_form.h"
#include "ui/main/view_data_form.h"
#include "ui/wizard/dest/dest_controllers.h"
#include "ui/wizard/maps/item_map_page.h"
#include "ui/wizard/wizard_registration.h"

namespace quarlen {

namespace {

void OpenCollectionQuery(const std::string& query) {
    TMongoObjectFactory* factory = TRARiRezez::Instance().MongoObjectFactory();
    // Without a MongoDB factory nothing opens and no message is shown.
    if (factory)
        TMongoQueryForm::ShowQuery(*factory, QString::fromStdString(query),
                                   QApplication::activeWindow());
}

void OpenTableDataViewer(const std::string& schema, const std::string& table) {
    TDBObjectFactory& factory = ApplicationDBObjectFactory();
    TViewDataForm form(QApplication::activeWindow());
    // The factory is set before ShowData, and the statement is the dictionary's select-all for
    // that schema and table. The form lives only until this function returns.
    form.SetFactory(factory);
    form.ShowData(factory.GetDictionary().GetSelectAllSql(schema, table));
}

// OK stores the key and connects; Cancel, the default, refuses the server.
bool ConfirmSSHServerKey(const std::string& question) {
    return QMessageBox::question(QApplication::activeWindow(), "Quarlen",
                                 QString::fromStdString(question),
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace

void InstallDesktopHooks() {
    // Wizard classes are registered before the hooks are installed.
    RegisterWizardClasses();
    SetMongoQueryOpener(OpenCollectionQuery);
    SetTableDataOpener(OpenTableDataViewer);
    SetSSHServerKeyConfirm(ConfirmSSHServerKey);
}

}  // namespace quarlen
