/*
 * Builds the "Map Fields" dialog and relays its field map to the field map controller. The grid
 * and buttons get fixed object names so that the package's BindControls can find them, and the
 * controller is then set up on that package. SetOptions gives the controller one table's source
 * and destination options. ShowModal fills the embed list, runs the dialog, and writes the edited
 * embeds back only on OK.
 */
#include "ui/wizard/maps/map_fields_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common_control_names.h"
#include "ui/wizard/maps/embeds_controller.h"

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
    embedEditor_ = new TEmbedListEditor(this);
    embedEditor_->setMaximumHeight(120);
    embedEditor_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(selection);
    layout->addWidget(embedEditor_);
    layout->addWidget(buttons);
    resize(560, 400);

    // This must follow the creation and naming of every control above, because the package looks
    // the controls up by these object names. The controller's InitUI then works on the bound
    // package.
    package_.BindControls(this);
    controller_.SetFieldNameKind(TFieldNameKind::PickList);
    controller_.InitUI(&package_);
}

void TMapFieldsDlg::SetOptions(TSourceOptions& sourceOptions, TDestOptions& destOptions) {
    controller_.SetItemOptions(&sourceOptions, &destOptions);
    source_ = &sourceOptions;
}

void TMapFieldsDlg::SetEmbedOptions(TEmbedOptions* embeds) {
    embeds_ = embeds;
    embedEditor_->setVisible(embeds_ != nullptr);
    // The dialog is taller while the embed list shows (520 against 400) and keeps its current
    // width.
    resize(width(), embeds_ ? 520 : 400);
}

void TMapFieldsDlg::ShowEmbeds() {
    // Nothing is shown until both SetEmbedOptions and SetOptions have supplied their pointers.
    if (!embeds_ || !source_) return;
    embedEditor_->SetHost(EmbedHostOf(*source_));
    embedEditor_->SetEmbeds(embeds_->EmbedsOf(source_->EmbedItemName()));
}

void TMapFieldsDlg::SetMapText(const std::string& text) { controller_.SetMapText(text); }

// The proposal runs through the controller's DestChanged path, as if the destination had just
// changed.
void TMapFieldsDlg::ProposeMap() { controller_.DestChanged(); }

bool TMapFieldsDlg::ShowModal() {
    ShowEmbeds();
    // On Cancel or close, the stored embeds stay as they were and the caller gets false.
    if (exec() != QDialog::Accepted) return false;
    // The editor's list replaces the stored embeds under the source's embed item name.
    if (embeds_ && source_) embeds_->SetEmbedsOf(source_->EmbedItemName(), embedEditor_->Embeds());
    return true;
}

std::string TMapFieldsDlg::GetMapText() const { return controller_.GetMapText(); }

}  // namespace quarlen
