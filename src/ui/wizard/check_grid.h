// A grid whose first column is an include check box and whose second holds
// a name: the table list of the set-of-tables page and the item map grid.
#pragma once

#include <string>
#include <vector>

class QTableWidget;

namespace quarlen {

constexpr int kCheckColumn = 0;
constexpr int kNameColumn = 1;

// Clears the grid; one row per name in order, ticked.
void FillCheckedNames(QTableWidget& grid, const std::vector<std::string>& names);
// Ticks the rows whose name equals (letter case counts) one of names, unticks the others.
void CheckNames(QTableWidget& grid, const std::vector<std::string>& names);
// The names of the ticked rows, in grid order.
std::vector<std::string> CheckedNames(const QTableWidget& grid);
void SetAllChecked(QTableWidget& grid, bool checked);
bool IsRowChecked(const QTableWidget& grid, int row);
void SetRowChecked(QTableWidget& grid, int row, bool checked);

}  // namespace quarlen
