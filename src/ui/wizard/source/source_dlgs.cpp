/*
 * Builds the source page windows on the wizard page's grid layout: one table (schema, table,
 * sample grid), one query (SQL editor, "Show Data", sample grid), and the schema choice of a set
 * of tables (schema, table list, select buttons). Each control gets the object name the source
 * packages look it up by, so renaming one here breaks that lookup.
 */
#include "ui/wizard/source/source_dlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "ui/common_control_names.h"
#include "ui/sql_edit.h"
#include "ui/wizard/source/source_control_names.h"

namespace quarlen {

namespace {

QComboBox* NewDropDownList(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    // Only listed names can be chosen; the width fits at least 24 characters.
    combo->setMinimumContentsLength(24);
    return combo;
}

// "Schema" with its drop-down list and "Show Views", on one row.
void AddSchemaRow(TWizardDlg& dlg, int row) {
    QGridLayout* layout = dlg.PageLayout();
    layout->addWidget(dlg.NewLabel(source_controls::lblSourceSchema, "Schema"), row, 0);
    layout->addWidget(NewDropDownList(&dlg, source_controls::cbbSourceSchema), row, 1);
    auto* showViews = new QCheckBox("Show Views", &dlg);
    showViews->setObjectName(source_controls::chkShowViews);
    layout->addWidget(showViews, row, 2);
}

}  // namespace

TShowDataDlg::TShowDataDlg(const char* name) : TWizardDlg(name) { BackButton()->hide(); }

void TShowDataDlg::AddDataGrid(int row) {
    QTableWidget* grid = NewGrid(source_controls::grdData, {});
    // The sample grid is read-only and spans all three layout columns; the note sits on the row
    // below, so a caller passes row and keeps row + 1 free.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    PageLayout()->addWidget(grid, row, 0, 1, 3);
    PageLayout()->addWidget(NewLabel(source_controls::lblGridNote, kGridNote), row + 1, 0, 1, 3);
    // The grid's row takes a share of the page's spare height.
    PageLayout()->setRowStretch(row, 1);
}

TOpenTableDlg::TOpenTableDlg() : TShowDataDlg("OpenTableDlg") {
    AddSchemaRow(*this, 0);
    PageLayout()->addWidget(NewLabel(source_controls::lblSourceTable, "Table"), 1, 0);
    PageLayout()->addWidget(NewDropDownList(this, source_controls::cbbSourceTable), 1, 1);
    PageLayout()->setColumnStretch(1, 1);
    AddDataGrid(2);
}

TOpenQueryDlg::TOpenQueryDlg() : TShowDataDlg("OpenQueryDlg") {
    PageLayout()->addWidget(NewLabel(source_controls::lblQuery, "Query"), 0, 0, 1, 3);
    auto* sql = new TSqlEdit(this);
    sql->setObjectName(common_controls::edtSql);
    PageLayout()->addWidget(sql, 1, 0, 1, 3);
    // The source query package binds this button as its GetFieldsButton, whose click raises the
    // query view's change.
    PageLayout()->addWidget(NewButton(source_controls::btnGetFields, "Show Data"), 2, 2,
                            Qt::AlignRight);
    PageLayout()->setRowStretch(1, 1);
    PageLayout()->setColumnStretch(1, 1);
    AddDataGrid(3);
}

// The first page of the set wizards: there is nothing to go back to.
TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg()
    : TWizardDlg("SelectSourceDBSchemaDlg", false) {
    AddSchemaRow(*this, 0);
    QTableWidget* grid = NewGrid(source_controls::grdTableList, {"", "Name"});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // The first, untitled column keeps to its content's width and "Name" takes the rest.
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    PageLayout()->addWidget(grid, 1, 0, 1, 3);
    PageLayout()->addLayout(NewSelectButtons(), 2, 0, 1, 3);
    PageLayout()->setRowStretch(1, 1);
    PageLayout()->setColumnStretch(1, 1);
}

}  // namespace quarlen
