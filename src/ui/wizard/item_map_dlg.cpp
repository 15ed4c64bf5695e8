/*
 * Builds the item map page: one grid of source and destination items with an include column and
 * select buttons beneath it.
 */
#include "ui/wizard/item_map_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

namespace quarlen {

TItemMapDlg::TItemMapDlg() : TWizardDlg("ItemMapDlg") {
    QTableWidget* grid = NewGrid(
        "grdTables", {"Include", "Source Item", "Destination Item", "Fields", "Result", "Rows"});
    grid->verticalHeader()->hide();
    // The Result and Rows columns are created but hidden.
    grid->setColumnHidden(kResult, true);
    grid->setColumnHidden(kRows, true);
    grid->horizontalHeader()->setSectionResizeMode(kInclude, QHeaderView::ResizeToContents);
    grid->setColumnWidth(kSourceItem, 220);
    grid->setColumnWidth(kDestItem, 220);
    grid->horizontalHeader()->setStretchLastSection(true);
    PageLayout()->addWidget(grid, 0, 0);
    PageLayout()->addLayout(NewSelectButtons(), 1, 0);
    // Only the grid row stretches, so the buttons keep their height.
    PageLayout()->setRowStretch(0, 1);
}

}  // namespace quarlen
