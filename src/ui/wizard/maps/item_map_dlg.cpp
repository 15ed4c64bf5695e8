#include "ui/wizard/maps/item_map_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

#include "ui/map_control_names.h"

namespace quarlen {

TItemMapDlg::TItemMapDlg() : TWizardDlg("ItemMapDlg") {
    QTableWidget* grid =
        NewGrid(map_controls::grdTables,
                {"Include", "Source Item", "Destination Item", "Fields", "Result", "Rows"});
    grid->verticalHeader()->hide();
    grid->setColumnHidden(kResult, true);
    grid->setColumnHidden(kRows, true);
    // The two name columns share the width, so that "Fields" is never cut
    // off (the last section is a hidden one and cannot take the slack).
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(kInclude, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kSourceItem, QHeaderView::Stretch);
    header->setSectionResizeMode(kDestItem, QHeaderView::Stretch);
    header->setSectionResizeMode(kFields, QHeaderView::ResizeToContents);
    PageLayout()->addWidget(grid, 0, 0);
    PageLayout()->addLayout(NewSelectButtons(), 1, 0);
    PageLayout()->setRowStretch(0, 1);
}

}  // namespace quarlen
