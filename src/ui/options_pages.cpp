/*
 * Builds the rows-select and misc parts of the summary page, each as a package, a view and a
 * controller. The package finds the named controls on the form, the view sets their ranges and
 * change events, and the controller copies values between the controls and its options model.
 * SetModel must receive the matching options type before SaveOptions or LoadOptions run, since
 * both use the cast pointer. LoadOptions writes the controls inside a TEventsOff scope on the
 * view.
 */
#include "ui/options_pages.h"

#include <ctime>
#include <limits>

#include "platform/folders.h"
#include "platform/text_file.h"
#include "ui/common_control_names.h"
#include "ui/file_name_edit.h"
#include "ui/options_control_names.h"
#include "ui/ui_messages.h"

namespace quarlen {

namespace {

// Row counts and error allowances are never negative.
void LimitToCounts(QSpinBox* edit) { edit->setRange(0, std::numeric_limits<int>::max()); }

}  // namespace

void TConvertRowsSelectUIPackage::BindControls(QWidget* form) {
    ConvertRowsCombo = FindRequired<QComboBox>(form, options_controls::cbbConvertRows);
    ConvertRowsEdit = FindRequired<QSpinBox>(form, options_controls::edtConvertRows);
    SkipRowsEdit = FindRequired<QSpinBox>(form, options_controls::edtSkipRows);
    SkipRowsLabel = FindRequired<QLabel>(form, options_controls::lblSkipRows);
}

TConvertRowsSelectView::TConvertRowsSelectView(TConvertRowsSelectUIPackage& package)
    : package_(package) {
    // Both spin boxes are limited to 0 through the largest int before any events are wired.
    LimitToCounts(package.ConvertRowsEdit);
    LimitToCounts(package.SkipRowsEdit);
    // The skip count is loaded too: without its event registered, loading it
    // would save a half-loaded page back into the model.
    RegisterEvent(package.ConvertRowsCombo, "OnChange");
    RegisterEvent(package.ConvertRowsEdit, "OnChange");
    RegisterEvent(package.SkipRowsEdit, "OnChange");
    // Starts on the first item, which hides the count and skip controls. An empty combo stays at
    // index -1, which hides them as well.
    if (package.ConvertRowsCombo->count() > 0) package.ConvertRowsCombo->setCurrentIndex(0);
    UpdatePartControls();
    // The visibility is updated before the change is reported, so the page already has its new
    // shape when the change is handled.
    SetEvent(package.ConvertRowsCombo, "OnChange", [this](QObject* sender) {
        UpdatePartControls();
        DoChange(sender);
    });
    auto change = [this](QObject* sender) { DoChange(sender); };
    SetEvent(package.ConvertRowsEdit, "OnChange", change);
    SetEvent(package.SkipRowsEdit, "OnChange", change);
}

void TConvertRowsSelectView::UpdatePartControls() {
    // For example, index 1 shows the count box, the skip box and its label, while index 0 or -1
    // hides all three.
    bool part = package_.ConvertRowsCombo->currentIndex() > 0;
    package_.ConvertRowsEdit->setVisible(part);
    package_.SkipRowsEdit->setVisible(part);
    package_.SkipRowsLabel->setVisible(part);
}

void TConvertRowsSelectController::CreateView() {
    SetView(std::make_unique<TConvertRowsSelectView>(
        PackageAs<TConvertRowsSelectUIPackage>("TConvertRowsSelectUIPackage")));
}

TConvertRowsSelectView& TConvertRowsSelectController::RowsView() const {
    return static_cast<TConvertRowsSelectView&>(*View());
}

void TConvertRowsSelectController::SetModel(TDataConvertModel* model) {
    options_ =
        CastTo<TConvertRowsSelectOptions>(model, "TDataConvertModel", "TConvertRowsSelectOptions");
    TDataConvertController::SetModel(model);
}

void TConvertRowsSelectController::SaveOptions() {
    TConvertRowsSelectUIPackage& package = RowsView().Package();
    options_->LoadRowsType = package.ConvertRowsCombo->currentText().toStdString();
    // With "All", LoadRows is saved as 0 whatever the box holds. SkipRows is taken from its box
    // for every type.
    options_->LoadRows = options_->LoadRowsType != "All" ? package.ConvertRowsEdit->value() : 0;
    options_->SkipRows = package.SkipRowsEdit->value();
}

void TConvertRowsSelectController::LoadOptions() {
    TEventsOff off(View());
    TConvertRowsSelectUIPackage& package = RowsView().Package();
    int index = package.ConvertRowsCombo->findText(QString::fromStdString(options_->LoadRowsType));
    // A stored type that is not in the combo (findText gives -1) leaves the current item
    // unchanged.
    if (index >= 0) package.ConvertRowsCombo->setCurrentIndex(index);
    // Visibility is set directly here rather than through the combo's change handler.
    RowsView().UpdatePartControls();
    package.ConvertRowsEdit->setValue(options_->LoadRows);
    package.SkipRowsEdit->setValue(options_->SkipRows);
}

void TConvertMiscUIPackage::BindControls(QWidget* form) {
    ErrorsToAllowEdit = FindRequired<QSpinBox>(form, options_controls::edtErrorsToAllow);
    LogFileEdit = FindRequired<QLineEdit>(form, common_controls::edtLogFile);
    ParallelEdit = FindRequired<QSpinBox>(form, options_controls::edtParallel);
}

TConvertMiscView::TConvertMiscView(TConvertMiscUIPackage& package) : package_(package) {
    LimitToCounts(package.ErrorsToAllowEdit);
    package.ParallelEdit->setRange(1, TConvertMiscOptions::kMaxParallel);
    package.LogFileEdit->setReadOnly(true);
    RegisterEvent(package.LogFileEdit, "OnChange");
    SetEvent(package.LogFileEdit, "OnChange", [this](QObject*) { CheckLogFile(); });
}

void TConvertMiscView::CheckLogFile() {
    std::string name = package_.LogFileEdit->text().toStdString();
    // An empty name means no log file and is not checked. This also keeps the clear() after a
    // failure from raising a second message.
    if (name.empty()) return;
    std::string failure = CheckFileWritable(name);
    if (failure.empty()) return;
    ShowUIMessage("Can not create log file \"" + name + "\": " + failure +
                  ", please select another file.");
    // Emptied so that the unwritable name is not saved into the options by SaveOptions.
    package_.LogFileEdit->clear();
}

void TConvertMiscController::CreateView() {
    TConvertMiscUIPackage& package = MiscPackage();
    SetView(std::make_unique<TConvertMiscView>(package));
    // Only a TFileNameEdit can take a proposed name; a plain QLineEdit in the package is given
    // none.
    if (auto* fileEdit = dynamic_cast<TFileNameEdit*>(package.LogFileEdit))
        fileEdit->SetProposedName(QString::fromStdString(ProposedLogFile()));
}

TConvertMiscUIPackage& TConvertMiscController::MiscPackage() const {
    return PackageAs<TConvertMiscUIPackage>("TConvertMiscUIPackage");
}

void TConvertMiscController::SetModel(TDataConvertModel* model) {
    options_ = CastTo<TConvertMiscOptions>(model, "TDataConvertModel", "TConvertMiscOptions");
    TDataConvertController::SetModel(model);
}

void TConvertMiscController::SaveOptions() {
    options_->ErrorsToAllow = MiscPackage().ErrorsToAllowEdit->value();
    options_->LogFile = MiscPackage().LogFileEdit->text().toStdString();
    options_->Parallel = MiscPackage().ParallelEdit->value();
}

void TConvertMiscController::LoadOptions() {
    TEventsOff off(View());
    MiscPackage().ErrorsToAllowEdit->setValue(options_->ErrorsToAllow);
    MiscPackage().LogFileEdit->setText(QString::fromStdString(options_->LogFile));
    MiscPackage().ParallelEdit->setValue(options_->Parallel);
}

std::string TConvertMiscController::ProposedLogFile() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Uses the local date, not UTC. The 16-byte buffer holds the eight digits of "%Y%m%d" and the
    // terminator.
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    // The file is named by the date alone, so every run on the same day is proposed the same file.
    return (UserDataFolder() / (std::string(date) + ".log")).string();
}

}  // namespace quarlen
