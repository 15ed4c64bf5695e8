/*
 * Binds the destination UI packages to the controls of a page window by their object names. The
 * set package makes its contain package from the session object factory, using the item type, and
 * binds it in its place.
 */
#include "ui/wizard/dest/dest_packages.h"

#include <stdexcept>

#include "base/rtti_util.h"
#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "ui/wizard/dest/dest_control_names.h"

namespace quarlen {

// FindRequired looks up each control on the form by the name the page window gave it.
void TMongoCollectionDestUIPackage::BindControls(QWidget* form) {
    CollectionCombo = FindRequired<QComboBox>(form, dest_controls::cbbDestCollection);
    LoadTypeCombo = FindRequired<QComboBox>(form, dest_controls::cbbLoadType);
}

void TMongoCollectionsContainUIPackage::BindControls(QWidget* form) {
    CollectionsGrid = FindRequired<QTableWidget>(form, dest_controls::grdCollectionList);
    ImportTypeGroup = FindRequired<TRadioGroup>(form, dest_controls::rgConvertType);
}

void TNItemDestSetUIPackage::SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) {
    // The same base type rule as TNItemDestSetController, so the package matches the contain
    // controller the factory makes.
    itemType_ = TConvertTypeOptions::BaseType(typeOptions.DestType);
    contain_ = TRttiUtil::CastOwned<TPartUIPackage>(
        CurrentSessionObjectFactory()->NewDestByRole(itemType_, "DestSetContainUIPackage"),
        "TPartUIPackage");
}

TPartUIPackage& TNItemDestSetUIPackage::ContainPackage() const {
    // Binding the controls or asking for the package before SetConvertTypeOptions throws here.
    if (!contain_) throw std::logic_error("TNItemDestSetUIPackage has no item type");
    return *contain_;
}

}  // namespace quarlen
