/*
 * Builds the two target page windows: one collection, with its load type, field map grid, select
 * buttons and embed list, and the collection list of a set, with its import type. Each control
 * gets the object name from dest_control_names.h, so the destination UI packages can find it by
 * that name.
 */
#include "ui/wizard/dest/dest_dlgs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "ui/common_control_names.h"
#include "ui/wizard/dest/dest_control_names.h"
#include "ui/wizard/dest/radio_group.h"
#include "ui/wizard/maps/embed_dialog.h"

namespace quarlen {

namespace {

// The columns of the field map grid of this page, in the order the field map reads them.
enum TFieldMapColumn { kInclude, kSourceColumn, kFieldName, kDateFormat, kNullIf };

}  // namespace

// Grid rows from top to bottom: collection, load type, columns map label, field grid, select
// buttons, embed list. Only the grid row stretches.
TSetMongoCollectionDlg::TSetMongoCollectionDlg() : TWizardDlg("SetMongoCollectionDlg") {
    QGridLayout* layout = PageLayout();
    layout->addWidget(NewLabel(dest_controls::lblDestCollection, "Collection"), 0, 0);
    auto* collection = new QComboBox(this);
    collection->setObjectName(dest_controls::cbbDestCollection);
    // The combo is editable, so a new collection can be typed; NoInsert keeps the typed text out
    // of the list of existing collections.
    collection->setEditable(true);
    collection->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(collection, 0, 1);
    layout->addWidget(NewLabel(dest_controls::lblLoadType, "Load Type "), 1, 0);
    auto* loadType = new QComboBox(this);
    loadType->setObjectName(dest_controls::cbbLoadType);
    // Append, the first item, is preselected. The view matches load types by their exact text, so
    // these strings are the stored values.
    loadType->addItems({"Append", "Replace"});
    loadType->setCurrentIndex(0);
    layout->addWidget(loadType, 1, 1, Qt::AlignLeft);

    layout->addWidget(NewLabel(dest_controls::lblColumnsMap, "Columns Map"), 2, 0, 1, 2);
    QTableWidget* fields =
        NewGrid(common_controls::grdFields,
                {"Include", "Source Column", "Collection Field", "Date/Number Format", "NULLIF"});
    fields->verticalHeader()->hide();
    // The format and NULLIF columns exist in the grid but are hidden; the enum values index
    // columns, so they must follow the header order.
    fields->setColumnHidden(kDateFormat, true);
    fields->setColumnHidden(kNullIf, true);
    fields->horizontalHeader()->setSectionResizeMode(kInclude, QHeaderView::ResizeToContents);
    fields->setColumnWidth(kSourceColumn, 200);
    fields->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(fields, 3, 0, 1, 2);
    layout->addLayout(NewSelectButtons(), 4, 0, 1, 2);
    // The related tables embedded into each document; the wizards of one
    // table or one query bind it, the others hide it.
    auto* embeds = new TEmbedListEditor(this);
    // The height is capped at 120 pixels, so the field grid keeps most of the page.
    embeds->setMaximumHeight(120);
    layout->addWidget(embeds, 5, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
}

TDestMongoCollectionListDlg::TDestMongoCollectionListDlg()
    : TWizardDlg("DestMongoCollectionListDlg") {
    QGridLayout* layout = PageLayout();
    QTableWidget* collections = NewGrid(dest_controls::grdCollectionList, {"Collection"});
    // The collection list is read-only; it only shows the existing collections.
    collections->setEditTriggers(QAbstractItemView::NoEditTriggers);
    collections->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(collections, 0, 0, 1, 2);
    layout->addWidget(NewLabel(dest_controls::lblImportType, "Import Type"), 1, 0);
    // The order here, Replace then Append, differs from the load type combo. Values are read and
    // set through the item text, so only the strings matter, and Replace is the default.
    auto* importType = new TRadioGroup({"Replace", "Append"}, 2, this);
    importType->setObjectName(dest_controls::rgConvertType);
    importType->SetItemIndex(0);
    layout->addWidget(importType, 1, 1);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(1, 1);
}

}  // namespace quarlen
