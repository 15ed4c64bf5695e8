/*
 * Builds a read-only dialog that shows one table's structure from a TTableInfo. The fields grid
 * has one row per field name, and the type, not-null, primary-key and default cells are looked up
 * by that name in their own lists. Below it, the indexes grid has one row per index line, with the
 * kind looked up by the index name. The anonymous helpers create the grids, append rows and turn
 * list values into cell text.
 */
#include "ui/main/table_struct_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "oracle/db_dictionary.h"
#include "ui/common_control_names.h"
#include "ui/main/main_control_names.h"

namespace quarlen {

namespace {

// Starts with no rows and one column per header. Cells cannot be edited, a click selects the whole
// row, and the last column stretches to fill the grid's width.
QTableWidget* NewReadOnlyGrid(QWidget* parent, const char* name, const QStringList& headers) {
    auto* grid = new QTableWidget(0, headers.size(), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Appends one row at the end and fills it left to right, one new item per cell; the grid takes
// ownership of each item.
void AddRow(QTableWidget& grid, const QStringList& cells) {
    const int row = grid.rowCount();
    grid.insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        grid.setItem(row, column, new QTableWidgetItem(cells[column]));
}

QString Value(const TNameValueList& list, const std::string& name) {
    return QString::fromStdString(list.Value(name));
}

// A flag cell reads "Yes" only when the list's value for the name is exactly "-1"; any other value
// leaves the cell empty.
QString YesWhenSet(const TNameValueList& list, const std::string& name) {
    return list.Value(name) == "-1" ? "Yes" : "";
}

}  // namespace

TTableStructDlg::TTableStructDlg(const TTableInfo& info, QWidget* parent) : QDialog(parent) {
    setObjectName(main_controls::TableStructDlg);
    // Schema "SALES" with table "ORDERS" gives "SALES.ORDERS"; an empty schema gives just
    // "ORDERS". The same text is used in the title and in the label above the fields.
    const QString table = QString::fromStdString(
        info.SchemaName.empty() ? info.TableName : info.SchemaName + "." + info.TableName);
    setWindowTitle("Table Struct - " + table);
    auto* layout = new QVBoxLayout(this);
    QTableWidget* fields =
        NewReadOnlyGrid(this, common_controls::grdFields,
                        {"Field Name", "Field Type", "Not Null", "Primary Key", "Default"});
    for (const std::string& field : info.FieldNames)
        AddRow(*fields,
               {QString::fromStdString(field), Value(info.FieldDBTypes, field),
                YesWhenSet(info.NotNullFields, field), YesWhenSet(info.PrimaryKeyFields, field),
                Value(info.DefaultValues, field)});
    fields->resizeColumnsToContents();
    layout->addWidget(new QLabel("Fields of " + table, this));
    // Stretch 3 here against 1 for the indexes grid, so extra height is shared 3:1 in favour of
    // the fields.
    layout->addWidget(fields, 3);

    QTableWidget* indexes =
        NewReadOnlyGrid(this, main_controls::grdIndexes, {"Index Name", "Kind", "Columns"});
    // The name and the columns come from the same IndexColumns line, while the kind is looked up
    // in KeyKinds under that line's name.
    for (const TNameValueList::TLine& index : info.IndexColumns)
        AddRow(*indexes, {QString::fromStdString(index.Name), Value(info.KeyKinds, index.Name),
                          QString::fromStdString(index.Value)});
    indexes->resizeColumnsToContents();
    layout->addWidget(new QLabel("Indexes", this));
    layout->addWidget(indexes, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton("Close", QDialogButtonBox::RejectRole);
    close->setObjectName(common_controls::btnClose);
    // The Close button has the reject role, so it ends the dialog through reject, the same way
    // Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 420);
}

}  // namespace quarlen
