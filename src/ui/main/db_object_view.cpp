/*
 * Drives the source object tree for a bound TDBObjectFactory. Bind reads the schema list, builds a
 * root node with Tables and Views beneath it, fills them from the dictionary and enables the popup
 * items; Unbind clears all of this and drops the factory pointer. Choosing a schema renames the
 * root, stores the schema as the connection's database (except for MySQL) and as the dictionary's
 * current schema, then refills the tree. Popup actions work on the selected table and tell the
 * user to select one when none is selected.
 */
#include "ui/main/db_object_view.h"

#include <QMessageBox>

#include "dbaccess/db_connection.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_logon.h"
#include "oracle/db_object_factory.h"
#include "oracle/sql_executor.h"
#include "ui/logon_form.h"
#include "ui/main/table_struct_dlg.h"
#include "ui/ui_messages.h"

namespace quarlen {

TDBObjectView::TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemaCombo,
                             QMenu& popup)
    : TObjectBrowser(tree, popup), schemaLabel_(schemaLabel), schemaCombo_(schemaCombo) {
    AddMenuItem("Refresh", "Refresh Object Tree", [this] { Fill(); });
    // The actions returned for these three items are kept because their enabled state follows the
    // selection.
    actDropTable_ = AddMenuItem("Drop Table", "Drop Table", [this] { DropTable(); });
    actViewTableStruct_ =
        AddMenuItem("View Table Struct", "View Table Struct", [this] { ViewTableStruct(); });
    AddMenuItem("View Table Data", "View Table Data", [this] {
        if (OnViewData) OnViewData();
    });
    actEmbedRelated_ = AddMenuItem(
        "Embed related tables",
        "A table-to-collection wizard for this table with the tables its foreign keys "
        "relate it to embedded",
        [this] {
            const std::string table = RequireTable();
            if (!table.empty() && OnEmbedRelated) OnEmbedRelated(table);
        });
    // Every item starts disabled until Bind. SelectionChanged later narrows the three table items
    // to the current selection.
    SetMenuItemsEnabled(false);
    schemaCombo_.setEnabled(false);
    connect(&schemaCombo_, &QComboBox::textActivated, this,
            [this] { RunReported([this] { SchemaChanged(); }); });
}

// Schemas are filled before the tree, because Fill reads the schema from the combo.
// SelectionChanged runs last, so the table items match what is selected.
void TDBObjectView::Bind(TDBObjectFactory& factory) {
    factory_ = &factory;
    FillSchemas();
    BuildTree();
    Fill();
    SetMenuItemsEnabled(true);
    SelectionChanged();
}

void TDBObjectView::Unbind() {
    schemaCombo_.clear();
    schemaCombo_.setEnabled(false);
    Clear();
    // The node pointers are nulled because Clear removed their items. Fill then does nothing until
    // the next Bind.
    tables_ = views_ = nullptr;
    SetMenuItemsEnabled(false);
    factory_ = nullptr;
}

void TDBObjectView::FillSchemas() {
    TDBDictionary& dictionary = factory_->GetDictionary();
    const bool server = dictionary.IsServerDatabase();
    // A database that is not a server hides the schema controls and leaves the combo as it is;
    // after Unbind the combo is empty, so GetSchema gives an empty schema.
    schemaLabel_.setVisible(server);
    schemaCombo_.setVisible(server);
    if (!server) return;
    const QSignalBlocker blocker(schemaCombo_);
    schemaCombo_.clear();
    for (const std::string& schema : dictionary.GetSchemas())
        schemaCombo_.addItem(QString::fromStdString(schema));
    // findText returns -1 when the dictionary's current schema is not in the list. That leaves no
    // selection, and GetSchema then returns empty.
    schemaCombo_.setCurrentIndex(
        schemaCombo_.findText(QString::fromStdString(dictionary.GetCurrentSchema())));
    schemaCombo_.setEnabled(true);
    // The dictionary takes the combo's text, which can differ from GetCurrentSchema when that
    // schema was not listed.
    dictionary.CurrentSchema = GetSchema();
}

void TDBObjectView::BuildTree() {
    Clear();
    const std::string name = factory_->GetDictionary().GetConnectionName();
    QTreeWidgetItem* root = AddNode(nullptr, QString::fromStdString(name), kImageDatabase);
    tables_ = AddNode(root, "Tables", kImageTables, true);
    views_ = AddNode(root, "Views", kImageViews, true);
}

void TDBObjectView::Fill() {
    // The guard covers the Refresh popup item being used before Bind or after Unbind.
    if (!factory_ || !tables_) return;
    FillShown([this] {
        TDBDictionary& dictionary = factory_->GetDictionary();
        const std::string schema = GetSchema();
        ReplaceChildren(*tables_, dictionary.GetTables(schema), kImageTable);
        ReplaceChildren(*views_, dictionary.GetViews(schema), kImageView);
    });
}

void TDBObjectView::Refresh() { Fill(); }

void TDBObjectView::SchemaChanged() {
    if (!factory_) return;
    const std::string schema = GetSchema();
    // After a schema change the root shows the schema name; at build time it showed the connection
    // name.
    if (QTreeWidgetItem* root = Tree().topLevelItem(0))
        root->setText(0, schemaCombo_.currentText());
    // The connection carries the schema as its database; MySQL would switch databases.
    if (factory_->GetDictionary().GetProviderName() != "MySQL")
        factory_->GetLogon().GetConnection().Database = schema;
    Fill();
    factory_->GetDictionary().CurrentSchema = schema;
}

void TDBObjectView::SelectionChanged() {
    const std::string table = GetSelectedTable();
    // The factory is required as well, so after Unbind all three table items are disabled.
    const bool selected = factory_ && !table.empty();
    actDropTable_->setEnabled(selected);
    actViewTableStruct_->setEnabled(selected);
    actEmbedRelated_->setEnabled(selected);
}

std::string TDBObjectView::GetSelectedTable() const { return SelectedChildOf(tables_); }

std::string TDBObjectView::GetSelectedObject() const {
    // This accepts a selected child of either node. A null tables_ means the view is unbound, so
    // the result is empty.
    return tables_ ? SelectedChildOf(nullptr) : std::string();
}

std::string TDBObjectView::GetSchema() const { return schemaCombo_.currentText().toStdString(); }

std::string TDBObjectView::RequireTable() const {
    const std::string table = GetSelectedTable();
    if (table.empty()) ShowUIMessage("Please select a table.");
    return table;
}

void TDBObjectView::DropTable() {
    const std::string table = RequireTable();
    if (table.empty()) return;
    // The question names the schema too, so that the user sees which of two
    // tables of one name goes; both names as the catalogue gave them.
    const std::string schema = GetSchema();
    // For example, schema "HR" and table "EMP" give the question "Drop table HR.EMP?". With an
    // empty schema, only the table name is shown.
    const std::string name = schema.empty() ? table : schema + "." + table;
    const auto answer = QMessageBox::question(
        Tree().window(), "Quarlen", QString::fromStdString("Drop table " + name + "?"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
    TDBDictionary& dictionary = factory_->GetDictionary();
    // The drop statement comes from the dictionary, so its form follows the connected provider.
    factory_->GetSqlExecutor().Execute(dictionary.GetDropTableSql(schema, table));
    Fill();
}

void TDBObjectView::ViewTableStruct() {
    const std::string table = RequireTable();
    if (table.empty()) return;
    auto info = factory_->GetDictionary().GetTableInfo(GetSchema(), table);
    TTableStructDlg dialog(*info, Tree().window());
    // exec shows the structure dialog modally, and it is destroyed when this method returns.
    dialog.exec();
}

}  // namespace quarlen
