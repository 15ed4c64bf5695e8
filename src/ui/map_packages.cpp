/*
 * Binds the mapping pages' packages to a form's controls by object name. The item map needs its
 * grid and both select buttons. The field map needs the fields grid and both buttons, and takes
 * the map-columns box only if the form has one.
 */
#include "ui/map_packages.h"

#include "ui/common_control_names.h"
#include "ui/map_control_names.h"

namespace quarlen {

void TItemMapUIPackage::BindControls(QWidget* form) {
    Grid = FindRequired<QTableWidget>(form, map_controls::grdTables);
    SelectAllButton = FindRequired<QAbstractButton>(form, common_controls::btnSelectAll);
    SelectNoneButton = FindRequired<QAbstractButton>(form, common_controls::btnSelectNone);
}

void TFieldMapUIPackage::BindControls(QWidget* form) {
    MapColumnsCheck = FindOptional<QCheckBox>(form, map_controls::cbMapColumns);
    Grid = FindRequired<QTableWidget>(form, common_controls::grdFields);
    SelectAllButton = FindRequired<QAbstractButton>(form, common_controls::btnSelectAll);
    SelectNoneButton = FindRequired<QAbstractButton>(form, common_controls::btnSelectNone);
}

}  // namespace quarlen
