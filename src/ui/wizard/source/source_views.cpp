/*
 * Wraps the source page controls in views that fill the schema and table lists from a
 * TDBDictionary, report the user's changes through DoChange, and refuse a page that is not filled
 * in through CheckInput. Lists are filled and items selected with signals blocked, so only a
 * user's choice raises a change. A table view holds its own schema and show-views state; SetSchema
 * and SetShowViews refill its list only when the value differs from the one it holds.
 */
#include "ui/wizard/source/source_views.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "oracle/db_dictionary.h"
#include "ui/ui_messages.h"
#include "ui/wizard/check_grid.h"
#include "ui/wizard/page_message.h"

namespace quarlen {

namespace {

QStringList ToQStrings(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) list.append(QString::fromStdString(name));
    return list;
}

// The item whose text equals text, letter case included; -1 when none.
int IndexOfText(const QComboBox& combo, const std::string& text) {
    // MatchFixedString makes the match whole-text, not a prefix or pattern; with
    // MatchCaseSensitive "orders" does not find "ORDERS".
    return combo.findText(QString::fromStdString(text),
                          Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

// Lists are filled and items chosen by the program without a change event:
// only the user's choice is a change.
void SelectQuietly(QComboBox& combo, int index) {
    const QSignalBlocker quiet(&combo);
    combo.setCurrentIndex(index);
}

// The schema chosen in the object browser, else the connection's.
std::string DefaultSchema(TDBDictionary& dictionary) {
    return dictionary.CurrentSchema.empty() ? dictionary.GetCurrentSchema()
                                            : dictionary.CurrentSchema;
}

}  // namespace

TSourceSchemaView::TSourceSchemaView(QLabel* label, QComboBox* schemas, QCheckBox* showViews,
                                     TDBDictionary& dictionary)
    : schemas_(schemas), showViews_(showViews) {
    // A file database has no schemas; the layout closes the gap, so "Show
    // Views" takes the list's place.
    if (!dictionary.IsServerDatabase()) {
        label->hide();
        schemas_->hide();
    }
    // The list is filled even when hidden; a dictionary without schemas leaves it empty, which
    // CheckInput accepts.
    schemas_->clear();
    schemas_->addItems(ToQStrings(dictionary.GetSchemas()));
    // When the default schema is not listed the index is -1 and no schema is chosen.
    SelectQuietly(*schemas_, IndexOfText(*schemas_, DefaultSchema(dictionary)));
    // The events are set after the quiet fill, so building the view raises no change.
    SetEvent(schemas_, "OnChange", [this](QObject* sender) { DoChange(sender); });
    SetEvent(showViews_, "OnChange", [this](QObject* sender) { DoChange(sender); });
}

std::string TSourceSchemaView::GetSchema() const { return schemas_->currentText().toStdString(); }

void TSourceSchemaView::SelectSchema(const std::string& name) {
    if (name.empty()) return;
    const int index = IndexOfText(*schemas_, name);
    // An unknown name leaves the current choice as it was.
    if (index < 0)
        ShowUIMessage("Source DB Schema: \"" + name + "\" not exists.");
    else
        SelectQuietly(*schemas_, index);
}

bool TSourceSchemaView::GetShowViews() const { return showViews_->isChecked(); }

void TSourceSchemaView::SetShowViews(bool showViews) { showViews_->setChecked(showViews); }

bool TSourceSchemaView::CheckInput() {
    // An empty list passes; a list with items but no chosen or typed name does not.
    if (schemas_->count() > 0 && schemas_->currentText().isEmpty())
        return RefuseInput(schemas_, "choice or input schema name");
    return true;
}

TSourceTableView::TSourceTableView(QComboBox* tables, QAbstractButton* showData,
                                   TDBDictionary& dictionary)
    : tables_(tables), dictionary_(dictionary) {
    if (showData) showData->hide();
    // schema_ is still empty here, so the first fill uses the default schema.
    FillTables();
    SetEvent(tables_, "OnChange", [this](QObject* sender) { DoChange(sender); });
    RegisterEvent(tables_, "OnChange");
}

std::string TSourceTableView::GetTable() const { return tables_->currentText().toStdString(); }

void TSourceTableView::SetSchema(const std::string& name) {
    // The same schema again keeps the list and the chosen table untouched.
    if (name == schema_) return;
    schema_ = name;
    FillTables();
}

void TSourceTableView::SetShowViews(bool showViews) {
    if (showViews == showViews_) return;
    showViews_ = showViews;
    FillTables();
}

void TSourceTableView::SelectTable(const std::string& name) {
    const int index = IndexOfText(*tables_, name);
    if (index < 0)
        ShowUIMessage("Source DB Table: \"" + name + "\" not exists.");
    else
        SelectQuietly(*tables_, index);
}

bool TSourceTableView::CheckInput() {
    if (tables_->currentText().isEmpty()) return RefuseInput(tables_, "choice or input table name");
    return true;
}

void TSourceTableView::FillTables() {
    // The default schema is stored, so a later SetSchema with that same name refills nothing.
    if (schema_.empty()) schema_ = DefaultSchema(dictionary_);
    std::vector<std::string> names = dictionary_.GetTables(schema_);
    if (showViews_) {
        const std::vector<std::string> views = dictionary_.GetViews(schema_);
        // Views come after all tables of the schema.
        names.insert(names.end(), views.begin(), views.end());
    }
    // Taken before clear: a previous table "ORDERS" stays chosen if the new list holds it, else
    // the index is -1, no table is chosen and CheckInput refuses until the user picks one.
    const std::string previous = GetTable();
    const QSignalBlocker quiet(tables_);
    tables_->clear();
    tables_->addItems(ToQStrings(names));
    tables_->setCurrentIndex(IndexOfText(*tables_, previous));
}

TSourceQueryView::TSourceQueryView(QPlainTextEdit* sql, QAbstractButton* showData,
                                   QAbstractButton* run)
    : sql_(sql) {
    // Without the button, the query view raises no change at all.
    if (showData) SetEvent(showData, "OnClick", [this](QObject* sender) { DoChange(sender); });
    // The run button opens the query in the data viewer of the main window,
    // which the wizards of this program do not have.
    if (run) run->hide();
}

std::string TSourceQueryView::GetSql() const { return sql_->toPlainText().toStdString(); }

void TSourceQueryView::SetSql(const std::string& sql) {
    sql_->setPlainText(QString::fromStdString(sql));
}

bool TSourceQueryView::CheckInput() {
    // A query of only spaces or line breaks counts as empty.
    if (sql_->toPlainText().trimmed().isEmpty()) return RefuseInput(sql_, "Please input query.");
    return true;
}

TSourceItemsView::TSourceItemsView(QTableWidget* items, QAbstractButton* selectAll,
                                   QAbstractButton* selectNone)
    : items_(items) {
    // These only tick or untick rows; they do not call DoChange.
    SetEvent(selectAll, "OnClick", [this](QObject*) { SetAllChecked(*items_, true); });
    SetEvent(selectNone, "OnClick", [this](QObject*) { SetAllChecked(*items_, false); });
}

void TSourceItemsView::FillItems(const std::vector<std::string>& names) {
    FillCheckedNames(*items_, names);
}

void TSourceItemsView::CheckItems(const std::vector<std::string>& names) {
    CheckNames(*items_, names);
}

std::vector<std::string> TSourceItemsView::GetCheckedItems() const { return CheckedNames(*items_); }

bool TSourceItemsView::CheckInput() {
    // Reads the ticks from the grid itself, so ticks made by hand count.
    if (CheckedNames(*items_).empty()) return RefuseInput(items_, "Please select items.");
    return true;
}

}  // namespace quarlen
