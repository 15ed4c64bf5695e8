/*
 * Builds the item map page's grid of tables and collections from three column controllers, each
 * with its own view over the one grid in TItemMapUIPackage, plus a composite controller that owns
 * them. The source column fills one row per table chosen in the source set. The destination column
 * gives each row a combo box of existing collections plus kToBeCreated, and the fields column
 * gives each row a button that opens the "Map Fields" dialog. Field maps are stored in FieldsMaps
 * under the table's name. All three columns share the TNToNItemMapOptions handed down by SetModel.
 * Any column's change saves the whole map. A source or destination change refills rows, reassigns
 * collections and redoes the field maps, in that order.
 */
#include "ui/wizard/maps/item_map_page.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "base/rtti_util.h"
#include "dest/collection_dest_options.h"
#include "dest/map_text.h"
#include "ui/map_control_names.h"
#include "ui/ui_messages.h"
#include "ui/wizard/check_grid.h"
#include "ui/wizard/maps/item_map_dlg.h"
#include "ui/wizard/maps/map_fields_dialog.h"

namespace quarlen {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The collection a table goes to by default: its name without folder and extension.
std::string PlainName(const std::string& source) {
    // The stem drops the folders and only the last extension: "data/orders.csv" gives "orders",
    // "sales.2020.csv" gives "sales.2020".
    return std::filesystem::path(source).stem().string();
}

// The grid takes focus before the row is selected, so the refused row shows as the keyboard
// selection.
void FocusRow(QTableWidget& grid, int row) {
    grid.setFocus();
    grid.selectRow(row);
}

// The row is made as high as the control in its cell needs (the grid line
// takes a pixel of the row).
void FitRowTo(QTableWidget& grid, int row, const QWidget& control) {
    // A row never shrinks here: with a row height of 24 and a control hint of 26 the row becomes
    // 27, while a hint of 20 leaves it at 24.
    grid.setRowHeight(row, std::max(grid.rowHeight(row), control.minimumSizeHint().height() + 1));
}

// A function-local static holds one opener for the whole program, empty until SetTableDataOpener
// replaces it.
TTableDataOpener& TableDataOpener() {
    static TTableDataOpener opener;
    return opener;
}

// A source name reads as a link: the link colour, underlined, with a hint.
void ShowAsLink(QTableWidgetItem& item, const QPalette& palette) {
    QFont font = item.font();
    font.setUnderline(true);
    item.setFont(font);
    item.setForeground(palette.color(QPalette::Link));
    item.setToolTip("Click to view the data of " + item.text());
}

}  // namespace

void SetTableDataOpener(TTableDataOpener opener) { TableDataOpener() = std::move(opener); }

void OpenTableData(const std::string& schema, const std::string& table) {
    // With no opener set, clicking a source name does nothing.
    if (TableDataOpener()) TableDataOpener()(schema, table);
}

// TTableItemMapSourceColumnView

TTableItemMapSourceColumnView::TTableItemMapSourceColumnView(TItemMapUIPackage& package)
    : package_(package) {
    QTableWidget* grid = package_.Grid;
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tables are chosen on the source page; here every chosen table is mapped.
    grid->setColumnHidden(TItemMapDlg::kInclude, true);
    // The select buttons are hidden together with the include column, yet their handlers are still
    // wired below.
    package_.SelectAllButton->hide();
    package_.SelectNoneButton->hide();
    RegisterEvent(grid, "OnChange");
    SetEvent(grid, "OnChange", [this](QObject* sender) { DoChange(sender); });
    SetEvent(package_.SelectAllButton, "OnClick",
             [this](QObject* sender) { TickAll(true, sender); });
    SetEvent(package_.SelectNoneButton, "OnClick",
             [this](QObject* sender) { TickAll(false, sender); });
    // Only a click in the source-item column opens the data, and only when OnSourceClick has been
    // set.
    QObject::connect(grid, &QTableWidget::cellClicked, grid, [this](int row, int column) {
        if (column == TItemMapDlg::kSourceItem && OnSourceClick) OnSourceClick(row);
    });
}

// The grid's signals are blocked only inside the inner braces, so the ticks raise no per-cell
// changes and a single DoChange reports them after the blocker ends.
void TTableItemMapSourceColumnView::TickAll(bool ticked, QObject* sender) {
    {
        QSignalBlocker block(package_.Grid);
        SetAllChecked(*package_.Grid, ticked);
    }
    DoChange(sender);
}

// Signals stay blocked while the rows are replaced, and every new source cell is styled as a link.
void TTableItemMapSourceColumnView::FillRows(const std::vector<std::string>& names) {
    QSignalBlocker block(package_.Grid);
    FillCheckedNames(*package_.Grid, names);
    for (int row = 0; row < package_.Grid->rowCount(); ++row)
        ShowAsLink(*package_.Grid->item(row, TItemMapDlg::kSourceItem), package_.Grid->palette());
}

// Passes when at least one name is ticked; otherwise the grid takes focus.
bool TTableItemMapSourceColumnView::CheckInput() {
    if (!CheckedNames(*package_.Grid).empty()) return true;
    ShowUIMessage("please select items");
    package_.Grid->setFocus();
    return false;
}

// TMongoCollectionItemMapDestColumnView

TMongoCollectionItemMapDestColumnView::TMongoCollectionItemMapDestColumnView(
    TItemMapUIPackage& package)
    : package_(package) {}

QComboBox* TMongoCollectionItemMapDestColumnView::DestCombo(int row) const {
    return qobject_cast<QComboBox*>(package_.Grid->cellWidget(row, TItemMapDlg::kDestItem));
}

// kToBeCreated is always the last choice. Each row's current text is read before the list is
// rebuilt and then selected again by name; a collection no longer in the list leaves the row with
// no choice.
void TMongoCollectionItemMapDestColumnView::SetCollections(
    const std::vector<std::string>& collections) {
    collections_ = collections;
    collections_.push_back(kToBeCreated);
    for (int row = 0; row < package_.Grid->rowCount(); ++row) {
        std::string dest = GetDest(row);
        QComboBox* combo = DestCombo(row);
        // Rows without a combo box are skipped here; EnsureRows later builds their lists from
        // collections_.
        if (!combo) continue;
        QSignalBlocker block(combo);
        combo->clear();
        for (const std::string& name : collections_) combo->addItem(Q(name));
        SetDest(row, dest);
    }
}

// Only rows lacking a combo box get one, so repeated calls keep earlier choices. A new box starts
// at index -1, so its row reads as empty until SetDest. activated fires only on a user's choice,
// and it reaches DoChange only while events are enabled.
void TMongoCollectionItemMapDestColumnView::EnsureRows() {
    for (int row = 0; row < package_.Grid->rowCount(); ++row) {
        if (DestCombo(row)) continue;
        auto* combo = new QComboBox();
        for (const std::string& name : collections_) combo->addItem(Q(name));
        combo->setCurrentIndex(-1);
        QObject::connect(combo, &QComboBox::activated, combo, [this, combo] {
            if (!EventsDisabled()) DoChange(combo);
        });
        package_.Grid->setCellWidget(row, TItemMapDlg::kDestItem, combo);
        FitRowTo(*package_.Grid, row, *combo);
    }
}

std::string TMongoCollectionItemMapDestColumnView::GetDest(int row) const {
    QComboBox* combo = DestCombo(row);
    // A row without a combo box has an empty destination.
    return combo ? combo->currentText().toStdString() : std::string();
}

void TMongoCollectionItemMapDestColumnView::SetDest(int row, const std::string& name) {
    if (QComboBox* combo = DestCombo(row)) {
        QSignalBlocker block(combo);
        // The match is exact and case-sensitive. An unknown name makes findText return -1, which
        // clears the choice, and CheckInput then refuses that row.
        combo->setCurrentIndex(
            combo->findText(Q(name), Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }
}

// Stops at the first ticked row without a destination, numbered from 1, so a bad third row reads
// "#3". The "select collections" message appears only when no row is ticked.
bool TMongoCollectionItemMapDestColumnView::CheckInput() {
    QTableWidget& grid = *package_.Grid;
    bool anyTicked = false;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (!IsRowChecked(grid, row)) continue;
        anyTicked = true;
        if (!GetDest(row).empty()) continue;
        ShowUIMessage("please config dest collection #" + std::to_string(row + 1));
        FocusRow(grid, row);
        return false;
    }
    if (anyTicked) return true;
    ShowUIMessage("please select collections");
    grid.setFocus();
    return false;
}

// TItemMapFiledsConfigColumnView

TItemMapFiledsConfigColumnView::TItemMapFiledsConfigColumnView(TItemMapUIPackage& package)
    : package_(package) {}

// Each row's button is named after its row, so row 0 is btnFields0. The click handler captures the
// row index at creation.
void TItemMapFiledsConfigColumnView::EnsureRows() {
    QTableWidget* grid = package_.Grid;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->cellWidget(row, TItemMapDlg::kFields)) continue;
        auto* button = new QToolButton();
        button->setObjectName(map_controls::btnFields + QString::number(row));
        button->setIcon(grid->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        button->setToolTip("Map Fields");
        QObject::connect(button, &QToolButton::clicked, button, [this, row] {
            if (OnFieldsClick) OnFieldsClick(row);
        });
        grid->setCellWidget(row, TItemMapDlg::kFields, button);
        FitRowTo(*grid, row, *button);
    }
}

// TItemMapColumnController

TNToNItemMapOptions& TItemMapColumnController::Map() const {
    // Throws until SetItemMap has supplied a map; every column accessor below goes through here.
    if (!map_) throw std::logic_error(ClassName() + ": no item map");
    return *map_;
}

TNItemSourceSetOptions& TItemMapColumnController::SourceSet() const {
    return *CastTo<TNItemSourceSetOptions>(Map().SourceSet(), "TSourceSetOptions",
                                           "TNItemSourceSetOptions");
}

TNItemDestSetOptions& TItemMapColumnController::DestSet() const {
    return *CastTo<TNItemDestSetOptions>(Map().DestSet(), "TDestSetOptions",
                                         "TNItemDestSetOptions");
}

std::string TItemMapColumnController::SourceName(int row) const {
    QTableWidgetItem* item = Package().Grid->item(row, TItemMapDlg::kSourceItem);
    // A row without a source cell gives an empty name.
    return item ? item->text().toStdString() : std::string();
}

int TItemMapColumnController::RowCount() const { return Package().Grid->rowCount(); }

// TTableItemMapSourceColumnController

void TTableItemMapSourceColumnController::CreateView() {
    auto view = std::make_unique<TTableItemMapSourceColumnView>(Package());
    view->OnSourceClick = [this](int row) { ViewSourceData(row); };
    SetView(std::move(view));
}

// The schema is the source set's, as the run reads the table.
void TTableItemMapSourceColumnController::ViewSourceData(int row) {
    OpenTableData(SourceSet().Choice().GetSetName(), SourceName(row));
}

TTableItemMapSourceColumnView& TTableItemMapSourceColumnController::ColumnView() const {
    // The cast relies on CreateView having set a TTableItemMapSourceColumnView.
    return static_cast<TTableItemMapSourceColumnView&>(*View());
}

void TTableItemMapSourceColumnController::FillRows() {
    ColumnView().FillRows(SourceSet().Choice().GetItems());
}

void TTableItemMapSourceColumnController::SaveOptions() {
    std::vector<std::string> ticked = CheckedNames(*Package().Grid);
    // The flag is set when the ticked count equals the row count: 5 ticked of 5 sets it, 4 of 5
    // clears it, and an empty grid also sets it.
    Options().IncludeAllSourceItems = static_cast<int>(ticked.size()) == RowCount();
    Options().SetSourceItems(ticked);
}

void TTableItemMapSourceColumnController::LoadOptions() {
    // The view's events and the grid's signals are held off while the saved ticks are applied.
    TEventsOff off(View());
    // Rows are filled only when the grid is empty, so a reload keeps the rows already shown.
    if (RowCount() == 0) FillRows();
    std::vector<std::string> saved;
    for (const TItemMapItem& item : Map().Items)
        if (item.Included) saved.push_back(item.Source);
    QSignalBlocker block(Package().Grid);
    CheckNames(*Package().Grid, saved);
    // When the flag was saved, every row is ticked, including tables that have no saved item.
    if (Options().IncludeAllSourceItems) SetAllChecked(*Package().Grid, true);
}

// TMongoCollectionItemMapDestColumnController

void TMongoCollectionItemMapDestColumnController::CreateView() {
    SetView(std::make_unique<TMongoCollectionItemMapDestColumnView>(Package()));
    ColumnView().SetCollections(ExistingCollections());
}

TMongoCollectionItemMapDestColumnView& TMongoCollectionItemMapDestColumnController::ColumnView()
    const {
    return static_cast<TMongoCollectionItemMapDestColumnView&>(*View());
}

std::vector<std::string> TMongoCollectionItemMapDestColumnController::ExistingCollections() const {
    auto* container = dynamic_cast<TMongoCollectionsContainOptions*>(&DestSet().Container());
    return container ? container->ExistingCollections : std::vector<std::string>{};
}

bool TMongoCollectionItemMapDestColumnController::Exists(const std::string& collection) const {
    return Contains(ExistingCollections(), collection);
}

void TMongoCollectionItemMapDestColumnController::FillDestList() {
    ColumnView().SetCollections(ExistingCollections());
}

// Every row is ticked and gets the collection named like its table if one exists, otherwise
// kToBeCreated. For example, "orders.csv" maps to "orders" when that collection exists.
void TMongoCollectionItemMapDestColumnController::AutoAssign() {
    TMongoCollectionItemMapDestColumnView& view = ColumnView();
    view.EnsureRows();
    QSignalBlocker block(Package().Grid);
    for (int row = 0; row < RowCount(); ++row) {
        std::string name = PlainName(SourceName(row));
        SetRowChecked(*Package().Grid, row, true);
        view.SetDest(row, Exists(name) ? name : kToBeCreated);
    }
}

// Every row is saved, ticked or not, with its current destination, which is empty when none is
// chosen.
void TMongoCollectionItemMapDestColumnController::SaveOptions() {
    std::vector<TItemMapItem> items;
    for (int row = 0; row < RowCount(); ++row)
        items.push_back(
            {IsRowChecked(*Package().Grid, row), SourceName(row), ColumnView().GetDest(row)});
    Map().Items = items;
}

// A saved item is found by its table's name, so that tables added to or
// removed from the source set since the save do not shift the destinations.
void TMongoCollectionItemMapDestColumnController::LoadOptions() {
    TEventsOff off(View());
    TMongoCollectionItemMapDestColumnView& view = ColumnView();
    view.EnsureRows();
    const std::vector<TItemMapItem> saved = Map().Items;
    QSignalBlocker block(Package().Grid);
    for (int row = 0; row < RowCount(); ++row) {
        std::string source = SourceName(row);
        auto item = std::find_if(saved.begin(), saved.end(),
                                 [&](const TItemMapItem& i) { return i.Source == source; });
        if (item == saved.end()) {
            SetRowChecked(*Package().Grid, row, false);
            continue;
        }
        std::string dest = item->Dest;
        // A saved kToBeCreated switches to the table's collection once that collection exists, for
        // example after a run has created it.
        if (dest == kToBeCreated && Exists(PlainName(source))) dest = PlainName(source);
        SetRowChecked(*Package().Grid, row, item->Included);
        view.SetDest(row, dest);
    }
}

// After the container is refreshed, each ticked row bound for kToBeCreated gets the name
// MakeItemName gives its table. Each name is added to the list once, even when two rows give the
// same name. The lists must be rebuilt before the names are selected, because SetDest only finds
// names already in a combo box.
void TMongoCollectionItemMapDestColumnController::AfterConvert() {
    TMongoCollectionItemMapDestColumnView& view = ColumnView();
    TDestSetContainOptions& container = DestSet().Container();
    container.Refresh();
    std::vector<std::string> collections = ExistingCollections();
    std::vector<std::pair<int, std::string>> created;
    for (int row = 0; row < RowCount(); ++row) {
        if (!IsRowChecked(*Package().Grid, row) || view.GetDest(row) != kToBeCreated) continue;
        std::string name = container.MakeItemName(PlainName(SourceName(row)));
        if (!Contains(collections, name)) collections.push_back(name);
        created.emplace_back(row, name);
    }
    view.SetCollections(collections);
    for (const auto& [row, name] : created) view.SetDest(row, name);
}

// TMongoCollectionItemMapFiledsConfigColumnController

TMongoCollectionItemMapFiledsConfigColumnController::
    TMongoCollectionItemMapFiledsConfigColumnController() = default;

TMongoCollectionItemMapFiledsConfigColumnController::
    ~TMongoCollectionItemMapFiledsConfigColumnController() = default;

void TMongoCollectionItemMapFiledsConfigColumnController::CreateView() {
    auto view = std::make_unique<TItemMapFiledsConfigColumnView>(Package());
    view->OnFieldsClick = [this](int row) {
        // Opening the field map is refused while the row has no destination chosen.
        if (dest_ && dest_->ColumnView().GetDest(row).empty())
            ShowUIMessage("You need choice a destination item before config fields.");
        else
            ConfigFields(row);
    };
    SetView(std::move(view));
}

TMongoCollectionItemMapDestColumnOptions&
TMongoCollectionItemMapFiledsConfigColumnController::Options() const {
    return *CastTo<TMongoCollectionItemMapDestColumnOptions>(
        &Map().DestColumns(), "TItemMapDestColumnOptions",
        "TMongoCollectionItemMapDestColumnOptions");
}

TMapFieldsDlg& TMongoCollectionItemMapFiledsConfigColumnController::Dialog() {
    // The dialog is created on first use, with the grid's window as its parent, and then reused
    // for every row.
    if (!dialog_) dialog_ = std::make_unique<TMapFieldsDlg>(Package().Grid->window());
    return *dialog_;
}

// Rows bound for kToBeCreated count as having no collection, so auto-configuration and the checks
// skip them.
bool TMongoCollectionItemMapFiledsConfigColumnController::HasCollection(int row) const {
    std::string dest = dest_ ? dest_->ColumnView().GetDest(row) : std::string();
    return !dest.empty() && dest != kToBeCreated;
}

// The source and destination sets are pointed at this row's table and collection before their
// options are handed to the mapper. For kToBeCreated the collection is named after the table, e.g.
// "orders" for "orders.csv".
TFieldsMapper& TMongoCollectionItemMapFiledsConfigColumnController::MakeCurrent(int row) {
    TNItemSourceSetOptions& sources = SourceSet();
    sources.SelectItem(sources.Choice().IndexOfItem(SourceName(row)));
    // A collection "To Be Created" is named after its table, as the run names it.
    std::string dest = dest_->ColumnView().GetDest(row);
    if (dest == kToBeCreated) dest = PlainName(SourceName(row));
    TNItemDestSetOptions& dests = DestSet();
    dests.SetCurrentItem(TReferableItems{{dest}});
    // The mapper is created once and writes into the shared FieldsMaps for every row.
    if (!mapper_) mapper_ = std::make_unique<TFieldsMapper>(Dialog(), Options().FieldsMaps);
    mapper_->SetOptions(&sources.SourceOptions(), &dests.DestOptions());
    return *mapper_;
}

void TMongoCollectionItemMapFiledsConfigColumnController::ConfigFields(int row) {
    MakeCurrent(row).ConfigFields(SourceName(row));
}

void TMongoCollectionItemMapFiledsConfigColumnController::AutoConfigure(bool onlyMissing) {
    // Buttons are ensured first so every row can open its map afterwards.
    static_cast<TItemMapFiledsConfigColumnView&>(*View()).EnsureRows();
    for (int row = 0; row < RowCount(); ++row) {
        if (!HasCollection(row)) continue;
        // With onlyMissing, a table that already has a stored map keeps it. LoadOptions asks for
        // this, while source and destination changes redo every map.
        if (onlyMissing && Options().FieldsMaps.IndexOfName(SourceName(row)) >= 0) continue;
        MakeCurrent(row).AutoConfigure(SourceName(row));
    }
}

void TMongoCollectionItemMapFiledsConfigColumnController::LoadOptions() { AutoConfigure(true); }

// A ticked row fails when its table has no stored map, or when an included entry lacks a source
// column or a field name. Entries are counted from 1, so an included third entry for column
// "price" with no field name gives "... field #3 price".
bool TMongoCollectionItemMapFiledsConfigColumnController::CheckStoredMap(int row) {
    std::string source = SourceName(row);
    std::string prefix = "please config collection #" + std::to_string(row + 1) + " " + source;
    if (Options().FieldsMaps.IndexOfName(source) < 0) {
        ShowUIMessage(prefix + " fields");
        return false;
    }
    int m = 0;
    for (const TFieldMapEntry& entry : ParseFieldMap(Options().FieldsMaps.Value(source))) {
        ++m;
        if (!entry.Included || (!entry.SourceColumn.empty() && !entry.FieldName.empty())) continue;
        ShowUIMessage(prefix + " field #" + std::to_string(m) + " " + entry.SourceColumn);
        return false;
    }
    return true;
}

bool TMongoCollectionItemMapFiledsConfigColumnController::CheckOptions() {
    QTableWidget& grid = *Package().Grid;
    for (int row = 0; row < RowCount(); ++row) {
        // Only ticked rows with an existing collection are checked, and the first failing row is
        // focused.
        if (!IsRowChecked(grid, row) || !HasCollection(row) || CheckStoredMap(row)) continue;
        FocusRow(grid, row);
        return false;
    }
    return true;
}

// TNToNItemMapController

TNToNItemMapController::TNToNItemMapController()
    : source_(TRttiUtil::CreateByNameAs<TTableItemMapSourceColumnController>(
          TRttiUtil::QualifiedName(kItemMapSourceColumnController),
          std::string("T") + kItemMapSourceColumnController)),
      dest_(TRttiUtil::CreateByNameAs<TMongoCollectionItemMapDestColumnController>(
          TRttiUtil::QualifiedName(kItemMapDestColumnController),
          std::string("T") + kItemMapDestColumnController)),
      fields_(TRttiUtil::CreateByNameAs<TMongoCollectionItemMapFiledsConfigColumnController>(
          TRttiUtil::QualifiedName(kItemMapFieldsConfigColumnController),
          std::string("T") + kItemMapFieldsConfigColumnController)) {
    // The fields column reads each row's destination through the destination column.
    fields_->SetDestColumn(dest_.get());
    for (TDataConvertController* column : std::initializer_list<TDataConvertController*>{
             source_.get(), dest_.get(), fields_.get()}) {
        AddSubController(column);
        // An edit in one column is saved with the whole map, so that the
        // shared item list never holds one column's half of it.
        column->OnChange = [this](QObject*) { SaveAndNotify(); };
    }
}

TNToNItemMapController::~TNToNItemMapController() = default;

void TNToNItemMapController::SetModel(TDataConvertModel* model) {
    // Each column gets the whole map for its shared accessors. The destination and fields columns
    // both take DestColumns as their model.
    auto* map = CastTo<TNToNItemMapOptions>(model, "TDataConvertModel", "TNToNItemMapOptions");
    TDataConvertController::SetModel(map);
    for (TItemMapColumnController* column : std::initializer_list<TItemMapColumnController*>{
             source_.get(), dest_.get(), fields_.get()})
        column->SetItemMap(map);
    source_->SetModel(&map->SourceColumns());
    dest_->SetModel(&map->DestColumns());
    fields_->SetModel(&map->DestColumns());
}

void TNToNItemMapController::InitUIForSubControllers() {
    auto& package = PackageAs<TItemMapUIPackage>("TItemMapUIPackage");
    package.ColumnConfig() = {TItemMapDlg::kSourceItem, TItemMapDlg::kResult, TItemMapDlg::kRows,
                              TItemMapDlg::kDestItem};
    source_->InitUI(&package);
    dest_->InitUI(&package);
    fields_->InitUI(&package);
}

// The order matters: rows first, then destinations for those rows, then field maps, which need a
// chosen collection, then the session save.
void TNToNItemMapController::SourceChanged() {
    source_->FillRows();
    dest_->AutoAssign();
    fields_->AutoConfigure(false);
    SaveSessionOptions();
}

// The collection list is rebuilt before the reassignment, so AutoAssign finds newly existing
// collections.
void TNToNItemMapController::DestChanged() {
    dest_->FillDestList();
    dest_->AutoAssign();
    fields_->AutoConfigure(false);
    SaveSessionOptions();
}

// Only the destination column reacts to a finished run, by turning kToBeCreated choices into the
// created collections.
void TNToNItemMapController::AfterConvert() { dest_->AfterConvert(); }

// The composite's constructor creates its three columns by these registered names, so registration
// has to come before one is built.
void RegisterItemMapPageClasses() {
    TRttiUtil::RegisterClass<TNToNItemMapController>("NToNItemMapController");
    TRttiUtil::RegisterClass<TTableItemMapSourceColumnController>(kItemMapSourceColumnController);
    TRttiUtil::RegisterClass<TMongoCollectionItemMapDestColumnController>(
        kItemMapDestColumnController);
    TRttiUtil::RegisterClass<TMongoCollectionItemMapFiledsConfigColumnController>(
        kItemMapFieldsConfigColumnController);
}

}  // namespace quarlen
