/*
 * Wires the source pages' controllers to their options and views. Each leaf controller (schema,
 * table, query, item list) takes its options from SetModel by a checked cast and builds its view
 * from its UI package's controls in CreateView. It copies values between view and options in
 * SaveOptions and LoadOptions, and loading runs with view events held off. Composite controllers
 * own their parts, register them as sub-controllers, and give each part its slice of the options
 * in SetModel and its sub-package in InitUIForSubControllers. The set controllers and the
 * show-data source create their part from the session object factory, so SetConvertTypeOptions or
 * SetOriginType must run before InitUI or SetModel; otherwise the accessors throw.
 */
#include "ui/wizard/source/source_controllers.h"

#include "base/rtti_util.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_object_factory.h"
#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "ui/wizard/source/source_packages.h"

namespace quarlen {

namespace {

// Casts the model to the required options type, naming TDataConvertModel as the type it is
// declared as. Every SetModel below stores the result as its options pointer.
template <typename T>
T* ModelAs(TDataConvertModel* model, const std::string& required) {
    return CastTo<T>(model, "TDataConvertModel", required);
}

// Every schema and table view reads its names from the application's database dictionary.
TDBDictionary& SourceDictionary() { return ApplicationDBObjectFactory().GetDictionary(); }

}  // namespace

// TSourceSchemaController

void TSourceSchemaController::SaveOptions() {
    // The schema is saved together with the "Show Views" tick; the table controller receives the
    // same pair through SchemaChanged.
    options_->SourceSchema = SchemaView().GetSchema();
    options_->ShowViews = SchemaView().GetShowViews();
}

void TSourceSchemaController::LoadOptions() {
    // View events are held off while stored values are pushed in, so loading does not count as a
    // change made by the user.
    TEventsOff off(View());
    SchemaView().SelectSchema(options_->SourceSchema);
    SchemaView().SetShowViews(options_->ShowViews);
}

void TSourceSchemaController::CreateView() {
    auto& package = PackageAs<TSourceSchemaUIPackage>("TSourceSchemaUIPackage");
    SetView(std::make_unique<TSourceSchemaView>(package.SchemaLabel, package.SchemaCombo,
                                                package.ShowViewsCheck, SourceDictionary()));
}

void TSourceSchemaController::SetModel(TDataConvertModel* model) {
    // The options pointer is set before the base call, so every later load or save uses this
    // schema options object.
    options_ = ModelAs<TSourceSchemaOptions>(model, "TSourceSchemaOptions");
    TDataConvertController::SetModel(model);
}

TSourceSchemaView& TSourceSchemaController::SchemaView() const {
    // This is valid only after CreateView has installed a TSourceSchemaView as the view.
    return static_cast<TSourceSchemaView&>(*View());
}

// TSourceTableController

void TSourceTableController::SaveOptions() {
    options_->SourceTable = TableView().GetTable();
    // The table part keeps its own copy of "Show Views", read back from the table view.
    options_->ShowViews = TableView().ShowViews();
}

void TSourceTableController::LoadOptions() {
    TEventsOff off(View());
    // The order matters: the schema and "Show Views" decide which tables the list offers, and only
    // then is the stored table selected from that list.
    TableView().SetSchema(options_->SchemaName);
    TableView().SetShowViews(options_->ShowViews);
    TableView().SelectTable(options_->SourceTable);
}

void TSourceTableController::CreateView() {
    auto& package = PackageAs<TSourceTableUIPackage>("TSourceTableUIPackage");
    SetView(std::make_unique<TSourceTableView>(package.TableCombo, package.ShowDataButton,
                                               SourceDictionary()));
}

void TSourceTableController::SetModel(TDataConvertModel* model) {
    options_ = ModelAs<TSourceTableOptions>(model, "TSourceTableOptions");
    TDataConvertController::SetModel(model);
}

void TSourceTableController::SchemaChanged(const TSourceSchemaOptions& schema) {
    // This is called by the table source on a schema change. The list is refilled from the schema
    // options, not from this controller's own options.
    TableView().SetSchema(schema.SourceSchema);
    TableView().SetShowViews(schema.ShowViews);
}

void TSourceTableController::SelectTable(const std::string& name) { TableView().SelectTable(name); }

TSourceTableView& TSourceTableController::TableView() const {
    return static_cast<TSourceTableView&>(*View());
}

// TTableSourceController

TTableSourceController::TTableSourceController()
    : schema_(std::make_unique<TSourceSchemaController>()),
      table_(std::make_unique<TSourceTableController>()) {
    AddSubController(schema_.get());
    AddSubController(table_.get());
    // A new schema refills the table list and announces nothing by itself.
    schema_->OnChange = [this](QObject*) { table_->SchemaChanged(options_->SchemaOptions()); };
    table_->OnChange = [this](QObject* sender) { OnTableChanged(sender); };
}

TTableSourceController::~TTableSourceController() = default;

void TTableSourceController::InitUIForSubControllers() {
    auto& package = PackageAs<TTableSourceUIPackage>("TTableSourceUIPackage");
    // Each part is given its own sub-package of the table source package.
    schema_->InitUI(&package.SchemaPackage);
    table_->InitUI(&package.TablePackage);
}

void TTableSourceController::SetModel(TDataConvertModel* model) {
    options_ = ModelAs<TTableSourceOptions>(model, "TTableSourceOptions");
    TDataConvertController::SetModel(model);
    // The parts get their slices only after options_ is set, because both slices live inside the
    // table source options.
    schema_->SetModel(&options_->SchemaOptions());
    table_->SetModel(&options_->TableOptions());
}

void TTableSourceController::SelectItem(const std::string& name) {
    // The item name is set here directly, together with the selection in the table list.
    options_->SetItemName(name);
    table_->SelectTable(name);
}

void TTableSourceController::OnTableChanged(QObject* sender) {
    // The item name follows the table options' SourceTable. For example, a SourceTable of EMP
    // makes EMP the item name, and then DoChange announces the change.
    options_->SetItemName(options_->TableOptions().SourceTable);
    DoChange(sender);
}

// TSourceQueryController

void TSourceQueryController::SaveOptions() { options_->Sql = QueryView().GetSql(); }

void TSourceQueryController::LoadOptions() {
    TEventsOff off(View());
    QueryView().SetSql(options_->Sql);
}

void TSourceQueryController::CreateView() {
    auto& package = PackageAs<TSourceQueryUIPackage>("TSourceQueryUIPackage");
    SetView(std::make_unique<TSourceQueryView>(package.SqlEdit, package.GetFieldsButton,
                                               package.RunButton));
}

void TSourceQueryController::SetModel(TDataConvertModel* model) {
    options_ = ModelAs<TSourceQueryOptions>(model, "TSourceQueryOptions");
    TDataConvertController::SetModel(model);
}

TSourceQueryView& TSourceQueryController::QueryView() const {
    return static_cast<TSourceQueryView&>(*View());
}

// TQuerySourceController

TQuerySourceController::TQuerySourceController()
    : query_(std::make_unique<TSourceQueryController>()) {
    AddSubController(query_.get());
    // Query edits are announced as changes of the query source itself.
    query_->OnChange = [this](QObject* sender) { DoChange(sender); };
}

TQuerySourceController::~TQuerySourceController() = default;

void TQuerySourceController::InitUIForSubControllers() {
    query_->InitUI(&PackageAs<TQuerySourceUIPackage>("TQuerySourceUIPackage").QueryPackage);
}

void TQuerySourceController::SetModel(TDataConvertModel* model) {
    auto* options = ModelAs<TQuerySourceOptions>(model, "TQuerySourceOptions");
    TDataConvertController::SetModel(model);
    // The query part works on the query options held inside the query source options.
    query_->SetModel(&options->QueryOptions());
}

// TShowDataSourceController

TShowDataSourceController::~TShowDataSourceController() = default;

void TShowDataSourceController::SetOriginType(const std::string& originType) {
    // Creates the origin controller by its type name through the session object factory and takes
    // ownership of it. CastOwned requires it to be a TSourceController.
    origin_ = TRttiUtil::CastOwned<TSourceController>(
        CurrentSessionObjectFactory()->NewSourceController(originType), "TSourceController");
    AddSubController(origin_.get());
    origin_->OnChange = [this](QObject* sender) {
        // The grid is refilled only once InitUIForSubControllers has given the mapper its grid;
        // before that, the change is just passed on.
        if (mapper_.Grid()) mapper_.FillGrid();
        OnViewChange(sender);
    };
}

void TShowDataSourceController::InitUIForSubControllers() {
    auto& package = PackageAs<TShowDataSourceUIPackage>("TShowDataSourceUIPackage");
    OriginController().InitUI(&package.OriginPackage());
    // The origin's UI comes from the package's origin sub-package, and the sample rows go to the
    // package's data grid.
    mapper_.SetGrid(package.DataGrid);
}

void TShowDataSourceController::SetModel(TDataConvertModel* model) {
    auto* options = ModelAs<TSourceOptions>(model, "TSourceOptions");
    TDataConvertController::SetModel(model);
    // The origin receives the same model as this controller, and the mapper reads the rows it
    // shows from that model as source options.
    OriginController().SetModel(model);
    mapper_.SetSourceOptions(options);
}

void TShowDataSourceController::SelectItem(const std::string& name) {
    OriginController().SelectItem(name);
}

TSourceController& TShowDataSourceController::OriginController() const {
    // This throws until SetOriginType has run, so InitUI and SetModel both need it to run first.
    if (!origin_) throw std::logic_error("TShowDataSourceController has no origin type");
    return *origin_;
}

// TSourceItemsController

void TSourceItemsController::SaveOptions() {
    // Only the ticked items are saved; the list on offer comes from the schema options.
    options_->SelectedItems = ItemsView().GetCheckedItems();
}

void TSourceItemsController::LoadOptions() {
    TEventsOff off(View());
    ItemsView().CheckItems(options_->SelectedItems);
}

void TSourceItemsController::CreateView() {
    auto& package = PackageAs<TSourceItemsUIPackage>("TSourceItemsUIPackage");
    SetView(std::make_unique<TSourceItemsView>(package.ItemsGrid, package.SelectAllButton,
                                               package.SelectNoneButton));
}

void TSourceItemsController::SetModel(TDataConvertModel* model) {
    options_ = ModelAs<TSourceItemsOptions>(model, "TSourceItemsOptions");
    TDataConvertController::SetModel(model);
}

TSourceItemsView& TSourceItemsController::ItemsView() const {
    return static_cast<TSourceItemsView&>(*View());
}

// TSchemaChoiceController

TSchemaChoiceController::TSchemaChoiceController()
    : schema_(std::make_unique<TSourceSchemaController>()),
      items_(std::make_unique<TSourceItemsController>()) {
    AddSubController(schema_.get());
    AddSubController(items_.get());
    // A new schema refills and re-ticks the item list instead of being announced as a change.
    schema_->OnChange = [this](QObject*) { SchemaChanged(); };
}

TSchemaChoiceController::~TSchemaChoiceController() = default;

void TSchemaChoiceController::InitUIForSubControllers() {
    auto& package = PackageAs<TSchemaChoiceUIPackage>("TSchemaChoiceUIPackage");
    schema_->InitUI(&package.SchemaPackage);
    items_->InitUI(&package.ItemsPackage);
    // This is called both here and after SetModel, so the grid gets filled whichever of InitUI and
    // SetModel runs last.
    FillItemsFromSchema();
}

void TSchemaChoiceController::SetModel(TDataConvertModel* model) {
    options_ = ModelAs<TSchemaChoiceOptions>(model, "TSchemaChoiceOptions");
    TDataConvertController::SetModel(model);
    schema_->SetModel(&options_->SchemaOptions());
    items_->SetModel(&options_->ItemsOptions());
    FillItemsFromSchema();
}

// Every table of the new schema starts ticked.
void TSchemaChoiceController::SchemaChanged() {
    // The schema options rebuild their Items first, and the grid is then filled from that list.
    options_->SchemaOptions().FillItems();
    FillItemsFromSchema();
}

void TSchemaChoiceController::FillItemsFromSchema() {
    // It needs both the options and a created view; if either is missing, nothing happens.
    if (options_ && items_->View()) items_->ItemsView().FillItems(options_->SchemaOptions().Items);
}

// TSourceSetController

TDataConvertController& TSourceSetController::Adopt(std::unique_ptr<TObject> object,
                                                    const std::string& required) {
    // The factory's object becomes the single owned part, cast to the required type. Its changes
    // are passed on as this controller's view changes.
    part_ = TRttiUtil::CastOwned<TDataConvertController>(std::move(object), required);
    AddSubController(part_.get());
    part_->OnChange = [this](QObject* sender) { OnViewChange(sender); };
    return *part_;
}

// T1ItemSourceSetController

void T1ItemSourceSetController::SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) {
    // The item type is the source type as given, whereas the N-item set reduces it with BaseType.
    SetItemType(typeOptions.SourceType);
    // The stored pointer refers to the same object that part_ owns, viewed as a source controller.
    source_ = &static_cast<TSourceController&>(
        Adopt(CurrentSessionObjectFactory()->NewSourceController(typeOptions.SourceType),
              "TSourceController"));
}

void T1ItemSourceSetController::InitUIForSubControllers() {
    // The source controller uses this set's own UI package, not a sub-package of it.
    SourceController().InitUI(UIPackage());
}

void T1ItemSourceSetController::SetModel(TDataConvertModel* model) {
    auto* options = ModelAs<T1ItemSourceSetOptions>(model, "T1ItemSourceSetOptions");
    TDataConvertController::SetModel(model);
    SourceController().SetModel(&options->SourceOptions());
}

TSourceController& T1ItemSourceSetController::SourceController() const {
    if (!source_) throw std::logic_error("T1ItemSourceSetController has no source type");
    return *source_;
}

// TNItemSourceSetController

void TNItemSourceSetController::SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) {
    SetItemType(TConvertTypeOptions::BaseType(typeOptions.SourceType));
    // IsNTo1 selects "SetTypeNTo1"; every other set type gets "SetTypeNToN".
    setType_ = typeOptions.IsNTo1() ? "SetTypeNTo1" : "SetTypeNToN";
    // The choice controller is looked up by the base item type and the role name
    // "SourceSetChoiceController".
    choice_ = &Adopt(
        CurrentSessionObjectFactory()->NewSourceByRole(ItemType(), "SourceSetChoiceController"),
        "TDataConvertController");
}

void TNItemSourceSetController::InitUIForSubControllers() {
    ChoiceController().InitUI(
        &PackageAs<TNItemSourceSetUIPackage>("TNItemSourceSetUIPackage").ChoicePackage());
}

void TNItemSourceSetController::SetModel(TDataConvertModel* model) {
    auto* options = ModelAs<TNItemSourceSetOptions>(model, "TNItemSourceSetOptions");
    TDataConvertController::SetModel(model);
    ChoiceController().SetModel(&options->Choice());
}

void TNItemSourceSetController::SaveChoice() { ChoiceController().SaveAndNotify(); }

TDataConvertController& TNItemSourceSetController::ChoiceController() const {
    // This throws until SetConvertTypeOptions has created the choice controller, so SaveChoice,
    // InitUI and SetModel all need it to run first.
    if (!choice_) throw std::logic_error("TNItemSourceSetController has no item type");
    return *choice_;
}

}  // namespace quarlen
