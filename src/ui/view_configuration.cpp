/*
 * Builds the controllers of one conversion session, each chosen by the session object factory for
 * the session's convert type. It wires them in a fixed sequence: create and own them, hook change
 * handlers, register them with the form mapper, give them models, then bind them to the package's
 * UI parts. A source change reaches destination, item map, field map and preview; a destination
 * change reaches item map and field map; a field map change reaches preview.
 */
#include "ui/view_configuration.h"

#include "base/rtti_util.h"
#include "session/session_object_factory.h"
#include "ui/execute_page.h"
#include "ui/options_pages.h"

namespace quarlen {

namespace {

// Calls the method only when the controller implements that listener interface; other controllers
// are skipped without error.
template <typename T>
void Tell(TDataConvertController* controller, void (T::*operation)()) {
    if (auto* listener = dynamic_cast<T*>(controller)) (listener->*operation)();
}

}  // namespace

// Pages load in the order they were added; the view configuration adds them as created: source
// set, destination set, item map, field map, preview, rows select, execute, misc.
void TConvertSessionFormMapper::LoadSessionOptions() {
    for (TDataConvertController* controller : controllers_) controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveSessionOptions() {
    for (TDataConvertController* controller : controllers_) controller->SaveSessionOptions();
}

bool TConvertSessionFormMapper::Validate() {
    for (TDataConvertController* controller : controllers_)
        if (!controller->Validate()) return false;
    return true;
}

// Handlers and the mapper need the controllers to exist, and InitUI runs only after every
// controller has its model. saveLoadAgent_ is given formMapper_, which is declared, and so
// constructed, before it.
TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session,
                                                                   TConvertUIPackage& package)
    : session_(session), package_(package), saveLoadAgent_(session, formMapper_) {
    CreateControllers();
    SetHandlers();
    for (auto& controller : controllers_) formMapper_.Add(controller.get());
    SetModels();
    AttachUI();
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

// Hands the session's convert type options to any object that accepts them, then takes ownership
// through TRttiUtil::CastOwned under the given role; the returned raw pointer lives as long as
// controllers_ holds it.
TDataConvertController* TConvertSessionViewConfiguration::Own(std::unique_ptr<TObject> object,
                                                              const std::string& role) {
    if (auto* aware = dynamic_cast<IConvertTypeAware*>(object.get()))
        aware->SetConvertTypeOptions(session_.ConvertTypeOptions());
    controllers_.push_back(TRttiUtil::CastOwned<TDataConvertController>(std::move(object), role));
    return controllers_.back().get();
}

void TConvertSessionViewConfiguration::CreateControllers() {
    TConvertSessionObjectFactory& factory = *CurrentSessionObjectFactory();
    const TConvertTypeOptions& type = session_.ConvertTypeOptions();
    const char* kController = "TDataConvertController";
    sourceSet_ = Own(factory.NewByShape("NewSourceSetController", type), kController);
    destSet_ = Own(factory.NewByShape("NewDestSetController", type), kController);
    itemMap_ = Own(factory.NewByShape("NewItemMapController", type), kController);
    // The field map controller is not made by NewByShape: the factory names its class for this
    // type and it is created by that qualified name.
    fieldMap_ = Own(
        TRttiUtil::CreateByName(TRttiUtil::QualifiedName(factory.FieldMapControllerClass(type))),
        kController);
    preview_ = Own(factory.NewByShape("NewPreviewController", type), kController);
    // The static_cast fits because the object passed to Own was made with this exact class.
    rowsSelect_ = static_cast<TConvertRowsSelectController*>(
        Own(std::make_unique<TConvertRowsSelectController>(), kController));
    // The execute controller comes from the factory, so CastTo checks its class and throws a Cast
    // Error naming the real class otherwise.
    execute_ = CastTo<TConvertSessionExecuteController>(
        Own(factory.NewByShape("NewExcuteController", type), kController), "TDataConvertController",
        "TConvertSessionExecuteController");
    misc_ = static_cast<TConvertMiscController*>(
        Own(std::make_unique<TConvertMiscController>(), kController));
}

void TConvertSessionViewConfiguration::SetHandlers() {
    sourceSet_->OnChange = [this](QObject*) { SourceSetChanged(); };
    destSet_->OnChange = [this](QObject*) { DestSetChanged(); };
    fieldMap_->OnChange = [this](QObject*) { FieldMapChanged(); };
}

void TConvertSessionViewConfiguration::SetModels() {
    TSourceSetOptions& sourceSet = session_.SourceSetOptions();
    TDestSetOptions& destSet = session_.DestSetOptions();
    sourceSet_->SetModel(&sourceSet);
    destSet_->SetModel(&destSet);
    // Only a destination controller implementing IDestSetController also gets the source options.
    if (auto* dest = dynamic_cast<IDestSetController*>(destSet_))
        dest->SetSourceSetOptions(&sourceSet);
    itemMap_->SetModel(&session_.ItemMapOptions());
    // Field map and preview, when they implement IItemOptionsController, get the item-level
    // options held inside the set options.
    for (TDataConvertController* itemPart : {fieldMap_, preview_})
        if (auto* controller = dynamic_cast<IItemOptionsController*>(itemPart))
            controller->SetItemOptions(&sourceSet.SourceOptions(), &destSet.DestOptions());
    rowsSelect_->SetModel(&session_.RowsSelectOptions());
    execute_->SetSession(&session_);
    misc_->SetModel(&session_.MiscOptions());
}

void TConvertSessionViewConfiguration::AttachUI() {
    sourceSet_->InitUI(&package_.SourceArea());
    destSet_->InitUI(&package_.DestArea());
    itemMap_->InitUI(&package_.ItemMap());
    fieldMap_->InitUI(&package_.FieldMap());
    preview_->InitUI(&package_.Preview());
    rowsSelect_->InitUI(&package_.RowsSelect());
    ShareItemMapColumns(package_.ItemMap(), package_.Execute());
    execute_->InitUI(&package_.Execute());
    misc_->InitUI(&package_.Misc());
}

void TConvertSessionViewConfiguration::SourceSetChanged() {
    Tell(destSet_, &ISourceChangeListener::SourceChanged);
    Tell(itemMap_, &ISourceChangeListener::SourceChanged);
    Tell(fieldMap_, &ISourceChangeListener::SourceChanged);
    Tell(preview_, &ISourceChangeListener::SourceChanged);
}

void TConvertSessionViewConfiguration::DestSetChanged() {
    Tell(itemMap_, &IDestChangeListener::DestChanged);
    Tell(fieldMap_, &IDestChangeListener::DestChanged);
}

void TConvertSessionViewConfiguration::FieldMapChanged() {
    Tell(preview_, &IFieldMapChangeListener::FieldMapChanged);
}

void TConvertSessionViewConfiguration::LoadSession(const std::string& fileName) {
    saveLoadAgent_.LoadSession(fileName);
}

bool TConvertSessionViewConfiguration::CanClose() { return saveLoadAgent_.CanClose(); }

bool TConvertSessionViewConfiguration::SaveSession() { return saveLoadAgent_.SaveSession(); }

void TConvertSessionViewConfiguration::SaveSessionOptions() { formMapper_.SaveSessionOptions(); }

bool TConvertSessionViewConfiguration::Execute() { return execute_->Execute(); }

void TConvertSessionViewConfiguration::Stop() { execute_->Stop(); }

// Does nothing when the destination controller is not an IDestSetController.
void TConvertSessionViewConfiguration::ViewData() {
    if (auto* dest = dynamic_cast<IDestSetController*>(destSet_)) dest->ViewData();
}

}  // namespace quarlen
