/*
 * Keeps a two-column QTableWidget of tick boxes and names: FillCheckedNames builds the rows,
 * CheckNames and SetAllChecked tick them, and CheckedNames reads the ticked names back. Each
 * function finds a row's cells by kCheckColumn and kNameColumn, and a row without its items reads
 * as unticked with an empty name.
 */
#include "ui/wizard/check_grid.h"

#include <QTableWidget>
#include <algorithm>

namespace quarlen {

namespace {

std::string RowName(const QTableWidget& grid, int row) {
    const QTableWidgetItem* item = grid.item(row, kNameColumn);
    return item ? item->text().toStdString() : std::string();
}

}  // namespace

void FillCheckedNames(QTableWidget& grid, const std::vector<std::string>& names) {
    // Setting the count to zero first drops every old row and its items, so no stale tick or name
    // survives a refill.
    grid.setRowCount(0);
    grid.setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < grid.rowCount(); ++row) {
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid.setItem(row, kCheckColumn, check);
        // Must follow setItem: SetRowChecked does nothing on a row that has no check item yet.
        SetRowChecked(grid, row, true);
        auto* name = new QTableWidgetItem(QString::fromStdString(names[row]));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid.setItem(row, kNameColumn, name);
    }
}

void CheckNames(QTableWidget& grid, const std::vector<std::string>& names) {
    // A row is ticked only if its exact name is in names; when several rows carry that name, all
    // of them are ticked.
    for (int row = 0; row < grid.rowCount(); ++row) {
        const bool chosen =
            std::find(names.begin(), names.end(), RowName(grid, row)) != names.end();
        SetRowChecked(grid, row, chosen);
    }
}

std::vector<std::string> CheckedNames(const QTableWidget& grid) {
    std::vector<std::string> names;
    for (int row = 0; row < grid.rowCount(); ++row)
        if (IsRowChecked(grid, row)) names.push_back(RowName(grid, row));
    return names;
}

void SetAllChecked(QTableWidget& grid, bool checked) {
    for (int row = 0; row < grid.rowCount(); ++row) SetRowChecked(grid, row, checked);
}

bool IsRowChecked(const QTableWidget& grid, int row) {
    const QTableWidgetItem* item = grid.item(row, kCheckColumn);
    return item && item->checkState() == Qt::Checked;
}

void SetRowChecked(QTableWidget& grid, int row, bool checked) {
    if (QTableWidgetItem* item = grid.item(row, kCheckColumn))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace quarlen
