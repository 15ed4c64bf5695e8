#include "ui/map_packages.h"

namespace quarlen {

void TItemMapUIPackage::BindControls(QWidget* form) {
    Grid = FindRequired<QTableWidget>(form, "grdTables");
    SelectAllButton = FindRequired<QAbstractButton>(form, "btnSelectAll");
    SelectNoneButton = FindRequired<QAbstractButton>(form, "btnSelectNone");
}

void TFieldMapUIPackage::BindControls(QWidget* form) {
    MapColumnsCheck = FindOptional<QCheckBox>(form, "cbMapColumns");
    Grid = FindRequired<QTableWidget>(form, "grdFields");
    SelectAllButton = FindRequired<QAbstractButton>(form, "btnSelectAll");
    SelectNoneButton = FindRequired<QAbstractButton>(form, "btnSelectNone");
}

}  // namespace quarlen
