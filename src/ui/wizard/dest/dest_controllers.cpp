/*
 * Builds the controllers of the target pages: one collection, a set of one item, the collection
 * list of a set, and a set of one collection per table. Set controllers get their item type from
 * SetConvertTypeOptions and create their sub-controllers from the current session object factory,
 * so that call must come before InitUIForSubControllers, SetModel, SourceChanged or ViewData. Leaf
 * controllers cast the model to their options type in SetModel and their view from the UI package
 * in CreateView, then move values between the two in SaveOptions and LoadOptions. One query
 * opener, shared by the whole program, serves every ViewData.
 */
#include "ui/wizard/dest/dest_controllers.h"

#include <stdexcept>

#include "base/rtti_util.h"
#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "ui/wizard/dest/dest_packages.h"

namespace quarlen {

namespace {

// Views the model as the options type the controller needs, passing CastTo both the model's type
// name and the required one.
template <typename T>
T* ModelAs(TDataConvertModel* model, const std::string& required) {
    return CastTo<T>(model, "TDataConvertModel", required);
}

// A function-local static, so there is one opener for the whole program; it stays empty until
// SetMongoQueryOpener installs one.
TMongoQueryOpener& QueryOpener() {
    static TMongoQueryOpener opener;
    return opener;
}

// Takes ownership of the object the factory made, as a controller of type T.
template <typename T>
std::unique_ptr<T> NewController(std::unique_ptr<TObject> object, const std::string& required) {
    return TRttiUtil::CastOwned<T>(std::move(object), required);
}

// Throws logic_error when the owner's sub-controller was never created, that is, when
// SetConvertTypeOptions has not been called yet.
template <typename T>
T& Existing(const std::unique_ptr<T>& controller, const char* owner) {
    if (!controller) throw std::logic_error(std::string(owner) + " has no item type");
    return *controller;
}

}  // namespace

// Replaces the shared opener; later ViewData calls use the new one.
void SetMongoQueryOpener(TMongoQueryOpener opener) { QueryOpener() = std::move(opener); }

// TMongoCollectionDestController

void TMongoCollectionDestController::SaveOptions() {
    // Both values are the combo boxes' current text, so a collection typed by the user is saved as
    // typed.
    options_->Collection = CollectionView().GetCollection();
    options_->LoadType = CollectionView().GetLoadType();
}

// Before CreateView there is no view to fill, and the options are left as they are.
void TMongoCollectionDestController::LoadOptions() {
    if (!View()) return;
    // Setting the controls happens inside a TEventsOff scope on the view.
    TEventsOff off(View());
    CollectionView().SetCollection(options_->Collection);
    CollectionView().SetLoadType(options_->LoadType);
}

void TMongoCollectionDestController::CreateView() {
    // The package handed to InitUI must be a collection destination package, found by its class
    // name.
    auto& package = PackageAs<TMongoCollectionDestUIPackage>("TMongoCollectionDestUIPackage");
    SetView(std::make_unique<TMongoCollectionDestView>(
        package.CollectionCombo, package.LoadTypeCombo, ApplicationMongoDictionary()));
}

void TMongoCollectionDestController::SetModel(TDataConvertModel* model) {
    // The options pointer is cached before the base call, so it is already set whenever the base
    // class works with the model.
    options_ = ModelAs<TMongoCollectionDestOptions>(model, "TMongoCollectionDestOptions");
    TDataConvertController::SetModel(model);
}

// Does nothing until the view exists and source options have been given.
void TMongoCollectionDestController::SourceChanged() {
    if (View() && SourceOptions())
        CollectionView().TakeSourceName(SourceOptions()->GetSourceName());
}

void TMongoCollectionDestController::ViewData() {
    // For a collection named "orders" the opener gets "db.orders.find()". Without an installed
    // opener nothing happens.
    if (QueryOpener()) QueryOpener()("db." + options_->Collection + ".find()");
}

TMongoCollectionDestView& TMongoCollectionDestController::CollectionView() const {
    // Relies on CreateView having set a TMongoCollectionDestView; calling this with no view
    // dereferences null.
    return static_cast<TMongoCollectionDestView&>(*View());
}

// T1ItemDestSetController

T1ItemDestSetController::~T1ItemDestSetController() = default;

void T1ItemDestSetController::SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) {
    // A set of one item uses the destination type itself as its item type, unchanged.
    SetItemType(typeOptions.DestType);
    dest_ = NewController<TDestController>(
        CurrentSessionObjectFactory()->NewDestController(typeOptions.DestType), "TDestController");
    // As a sub-controller, the destination controller shares in the set's handling; its changes
    // are forwarded to the set through OnViewChange.
    AddSubController(dest_.get());
    dest_->OnChange = [this](QObject* sender) { OnViewChange(sender); };
}

// The single destination controller binds to the set's own UI package.
void T1ItemDestSetController::InitUIForSubControllers() { DestController().InitUI(UIPackage()); }

void T1ItemDestSetController::SetModel(TDataConvertModel* model) {
    auto* options = ModelAs<T1ItemDestSetOptions>(model, "T1ItemDestSetOptions");
    TDataConvertController::SetModel(model);
    // The sub-controller gets the item options held inside the set options, not the set options
    // themselves.
    DestController().SetModel(&options->DestOptions());
}

void T1ItemDestSetController::SetSourceSetOptions(TSourceSetOptions* sourceSet) {
    TDestSetController::SetSourceSetOptions(sourceSet);
    // A null source set clears the sub-controller's source options to null as well.
    DestController().SetSourceOptions(sourceSet ? &sourceSet->SourceOptions() : nullptr);
}

void T1ItemDestSetController::SourceChanged() { DestController().SourceChanged(); }

void T1ItemDestSetController::ViewData() { DestController().ViewData(); }

TDestController& T1ItemDestSetController::DestController() const {
    return Existing(dest_, "T1ItemDestSetController");
}

// TMongoCollectionsContainController

void TMongoCollectionsContainController::SaveOptions() {
    options_->LoadType = ContainView().GetImportType();
}

void TMongoCollectionsContainController::LoadOptions() {
    TEventsOff off(View());
    ContainView().SetImportType(options_->LoadType);
}

void TMongoCollectionsContainController::CreateView() {
    auto& package =
        PackageAs<TMongoCollectionsContainUIPackage>("TMongoCollectionsContainUIPackage");
    SetView(std::make_unique<TMongoCollectionsContainView>(
        package.CollectionsGrid, package.ImportTypeGroup, ApplicationMongoDictionary()));
}

void TMongoCollectionsContainController::SetModel(TDataConvertModel* model) {
    options_ = ModelAs<TMongoCollectionsContainOptions>(model, "TMongoCollectionsContainOptions");
    TDataConvertController::SetModel(model);
}

TMongoCollectionsContainView& TMongoCollectionsContainController::ContainView() const {
    return static_cast<TMongoCollectionsContainView&>(*View());
}

// TNItemDestSetController

TNItemDestSetController::~TNItemDestSetController() = default;

void TNItemDestSetController::SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) {
    // The item type is the base type of the destination type, which the header describes as the
    // destination type without "Set".
    SetItemType(TConvertTypeOptions::BaseType(typeOptions.DestType));
    TConvertSessionObjectFactory& factory = *CurrentSessionObjectFactory();
    contain_ = NewController<TDestSetContainController>(
        factory.NewDestByRole(ItemType(), "DestSetContainController"), "TDestSetContainController");
    AddSubController(contain_.get());
    contain_->OnChange = [this](QObject* sender) { OnViewChange(sender); };
    // The last-item controller is neither registered as a sub-controller nor wired to
    // OnViewChange, and InitUIForSubControllers gives it no UI.
    lastItem_ =
        NewController<TDestController>(factory.NewDestController(ItemType()), "TDestController");
}

void TNItemDestSetController::InitUIForSubControllers() {
    // The contain controller binds to the contain package inside the set's package, not to the set
    // package itself.
    ContainController().InitUI(
        &PackageAs<TNItemDestSetUIPackage>("TNItemDestSetUIPackage").ContainPackage());
}

void TNItemDestSetController::SetModel(TDataConvertModel* model) {
    auto* options = ModelAs<TNItemDestSetOptions>(model, "TNItemDestSetOptions");
    TDataConvertController::SetModel(model);
    // The container options go to the list controller, and the item options to the last-item
    // controller.
    ContainController().SetModel(&options->Container());
    LastItemController().SetModel(&options->DestOptions());
}

void TNItemDestSetController::SourceChanged() {
    // Without a source set there is nothing to pass on, and the contain controller is not told.
    if (SourceSetOptions()) ContainController().SourceChanged(SourceSetOptions()->SourceOptions());
}

void TNItemDestSetController::ViewData() { LastItemController().ViewData(); }

TDestSetContainController& TNItemDestSetController::ContainController() const {
    return Existing(contain_, "TNItemDestSetController");
}

TDestController& TNItemDestSetController::LastItemController() const {
    return Existing(lastItem_, "TNItemDestSetController");
}

}  // namespace quarlen
