#include "ui/wizard/maps/map_fields_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common_control_names.h"

namespace quarlen {

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TMapFieldsDlg");
    setWindowTitle("Map Fields");
    auto* grid = new QTableWidget(this);
    grid->setObjectName(common_controls::grdFields);
    auto* selectAll = new QPushButton("Select All", this);
    selectAll->setObjectName(common_controls::btnSelectAll);
    auto* selectNone = new QPushButton("Select None", this);
    selectNone->setObjectName(common_controls::btnSelectNone);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(common_controls::btnOK);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(common_controls::btnCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* selection = new QHBoxLayout();
    selection->addWidget(selectAll);
    selection->addWidget(selectNone);
    selection->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(selection);
    layout->addWidget(buttons);
    resize(560, 400);

    package_.BindControls(this);
    controller_.SetFieldNameKind(TFieldNameKind::PickList);
    controller_.InitUI(&package_);
}

void TMapFieldsDlg::SetOptions(TSourceOptions& sourceOptions, TDestOptions& destOptions) {
    controller_.SetItemOptions(&sourceOptions, &destOptions);
}

void TMapFieldsDlg::SetMapText(const std::string& text) { controller_.SetMapText(text); }

void TMapFieldsDlg::ProposeMap() { controller_.DestChanged(); }

bool TMapFieldsDlg::ShowModal() { return exec() == QDialog::Accepted; }

std::string TMapFieldsDlg::GetMapText() const { return controller_.GetMapText(); }

}  // namespace quarlen
