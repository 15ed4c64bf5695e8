/*
 * Binds each source UI package to the controls of a page window by object name, some required and
 * some optional, and composes the parts. A table source binds its schema and table parts, a schema
 * choice binds its schema and item list, and the show-data and set packages bind a package the
 * session object factory creates. For those two, SetOriginType or SetConvertTypeOptions must come
 * before BindControls, else the access throws std::logic_error.
 */
#include "ui/wizard/source/source_packages.h"

#include "base/rtti_util.h"
#include "session/convert_type_options.h"
#include "ui/common_control_names.h"
#include "ui/wizard/dest/dest_control_names.h"
#include "ui/wizard/source/source_control_names.h"

namespace quarlen {

namespace {

std::unique_ptr<TPartUIPackage> AsPackage(std::unique_ptr<TObject> object) {
    // Hands ownership of the factory's object to a TPartUIPackage pointer through
    // TRttiUtil::CastOwned.
    return TRttiUtil::CastOwned<TPartUIPackage>(std::move(object), "TPartUIPackage");
}

TPartUIPackage& Created(const std::unique_ptr<TPartUIPackage>& package, const char* what) {
    // Guards access to a package created later: "The origin" gives the message "The origin package
    // not created".
    if (!package) throw std::logic_error(std::string(what) + " package not created");
    return *package;
}

}  // namespace

void TSourceSchemaUIPackage::BindControls(QWidget* form) {
    SchemaLabel = FindRequired<QLabel>(form, source_controls::lblSourceSchema);
    SchemaCombo = FindRequired<QComboBox>(form, source_controls::cbbSourceSchema);
    ShowViewsCheck = FindRequired<QCheckBox>(form, source_controls::chkShowViews);
}

void TSourceTableUIPackage::BindControls(QWidget* form) {
    TableLabel = FindRequired<QLabel>(form, source_controls::lblSourceTable);
    TableCombo = FindRequired<QComboBox>(form, source_controls::cbbSourceTable);
    ShowDataButton = FindOptional<QAbstractButton>(form, source_controls::btnShowSourceTableData);
}

void TTableSourceUIPackage::BindControls(QWidget* form) {
    SchemaPackage.BindControls(form);
    TablePackage.BindControls(form);
    // Only a one-to-one table source keeps the lists usable; any other set type locks both after
    // both parts are bound.
    if (SetType == "SetType1To1") return;
    SchemaPackage.SchemaCombo->setEnabled(false);
    TablePackage.TableCombo->setEnabled(false);
    SchemaPackage.ShowViewsCheck->hide();
}

void TSourceQueryUIPackage::BindControls(QWidget* form) {
    SqlEdit = FindRequired<QPlainTextEdit>(form, common_controls::edtSql);
    GetFieldsButton = FindOptional<QAbstractButton>(form, source_controls::btnGetFields);
    RunButton = FindOptional<QAbstractButton>(form, common_controls::btnRun);
}

void TShowDataSourceUIPackage::SetOriginType(const std::string& originType) {
    origin_ = AsPackage(CurrentSessionObjectFactory()->NewSourceUIPackage(originType));
}

void TShowDataSourceUIPackage::BindControls(QWidget* form) {
    OriginPackage().BindControls(form);
    DataGrid = FindOptional<QTableWidget>(form, source_controls::grdData);
}

TPartUIPackage& TShowDataSourceUIPackage::OriginPackage() const {
    return Created(origin_, "The origin");
}

void TSourceItemsUIPackage::BindControls(QWidget* form) {
    ItemsGrid = FindOptional<QTableWidget>(form, source_controls::grdTableList);
    // A window without grdTableList must carry the destination's grdCollectionList, so the same
    // package serves both.
    if (!ItemsGrid) ItemsGrid = FindRequired<QTableWidget>(form, dest_controls::grdCollectionList);
    SelectAllButton = FindRequired<QAbstractButton>(form, common_controls::btnSelectAll);
    SelectNoneButton = FindRequired<QAbstractButton>(form, common_controls::btnSelectNone);
}

void TSchemaChoiceUIPackage::BindControls(QWidget* form) {
    SchemaPackage.BindControls(form);
    ItemsPackage.BindControls(form);
}

void TNItemSourceSetUIPackage::SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) {
    itemType_ = TConvertTypeOptions::BaseType(typeOptions.SourceType);
    // An N-to-1 session gives "SetTypeNTo1"; every other shape gives "SetTypeNToN".
    setType_ = typeOptions.IsNTo1() ? "SetTypeNTo1" : "SetTypeNToN";
    // The choice package is picked by the item type and the role name, replacing any earlier one.
    choice_ = AsPackage(
        CurrentSessionObjectFactory()->NewSourceByRole(itemType_, "SourceSetChoiceUIPackage"));
}

void TNItemSourceSetUIPackage::BindControls(QWidget* form) { ChoicePackage().BindControls(form); }

TPartUIPackage& TNItemSourceSetUIPackage::ChoicePackage() const {
    return Created(choice_, "The choice");
}

}  // namespace quarlen
