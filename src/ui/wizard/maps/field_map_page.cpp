/*
 * Runs the field map grid and its controller. TFieldMapView wraps the package's table widget: each
 * row has an include tick, a read-only source column, a field-name combo set as a cell widget, a
 * date format and a null-if text. Combo kind gives editable combos; PickList kind offers a fixed
 * list. TFieldMapController fills one row per origin column and takes the combo list from the
 * destination. It then ticks and names rows from the saved selection and fields, or auto-maps them
 * by name when the source or destination changes. Its SaveOptions writes ticked rows back as
 * selected columns and destination fields. FieldMapEntries and ShowFieldMapEntries move the grid
 * to and from map text.
 */
#include "ui/wizard/maps/field_map_page.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <algorithm>

#include "dest/collection_dest_options.h"
#include "platform/text_codec.h"
#include "session/session_object_factory.h"
#include "session/source_options.h"
#include "ui/ui_messages.h"

namespace quarlen {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Indexed by the fmc column constants. SetHeaders reads fmcCount entries, so each array must have
// at least that many.
const char* const kTargetHeaders[] = {"Include", "Source Column", "Collection Field",
                                      "Date/Number Format", "NULLIF"};
const char* const kMapFieldsHeaders[] = {"Include", "Source Field", "Destination Field",
                                         "Date Format", ""};

}  // namespace

TFieldMapView::TFieldMapView(TFieldMapUIPackage& package, TFieldNameKind kind)
    : package_(package), kind_(kind) {
    QTableWidget* grid = package_.Grid;
    grid->setColumnCount(fmcCount);
    SetHeaders();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every cell change the user makes (a tick, a null-if text) is a change
    // of the map; filling the grid blocks its signals instead.
    RegisterEvent(grid, "OnChange");
    SetEvent(grid, "OnChange", [this](QObject* sender) { DoChange(sender); });
    // The map-columns checkbox is optional. Without it, MapColumns reports true and CheckInput
    // always runs its checks.
    if (package_.MapColumnsCheck) {
        RegisterEvent(package_.MapColumnsCheck, "OnChange");
        SetEvent(package_.MapColumnsCheck, "OnChange",
                 [this](QObject* sender) { DoChange(sender); });
    }
    SetEvent(package_.SelectAllButton, "OnClick",
             [this](QObject* sender) { TickAll(true, sender); });
    SetEvent(package_.SelectNoneButton, "OnClick",
             [this](QObject* sender) { TickAll(false, sender); });
}

void TFieldMapView::SetHeaders() {
    const char* const* headers =
        kind_ == TFieldNameKind::Combo ? kTargetHeaders : kMapFieldsHeaders;
    QStringList labels;
    for (int column = 0; column < fmcCount; ++column) labels << headers[column];
    package_.Grid->setHorizontalHeaderLabels(labels);
    package_.Grid->horizontalHeader()->setSectionResizeMode(fmcField, QHeaderView::Stretch);
    // A pick-list grid has no null-if column, which matches its empty header.
    if (kind_ == TFieldNameKind::PickList) ShowColumn(fmcNullIf, false);
}

// Signals stay blocked while every row is ticked, so exactly one change is reported for the whole
// action instead of one per row.
void TFieldMapView::TickAll(bool included, QObject* sender) {
    {
        QSignalBlocker block(package_.Grid);
        for (int row = 0; row < RowCount(); ++row) SetIncluded(row, included);
    }
    DoChange(sender);
}

// Setting the count to zero first drops all old items and combos, so every row starts fresh:
// ticked, with empty texts and a new combo built from the current fieldItems_. The source cell has
// no editable flag, so it is read-only.
void TFieldMapView::SetRowCount(int rows) {
    QTableWidget* grid = package_.Grid;
    QSignalBlocker block(grid);
    grid->setRowCount(0);
    grid->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        auto* include = new QTableWidgetItem();
        include->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        include->setCheckState(Qt::Checked);
        grid->setItem(row, fmcInclude, include);
        auto* source = new QTableWidgetItem();
        source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, fmcSource, source);
        grid->setItem(row, fmcDateFormat, new QTableWidgetItem());
        grid->setItem(row, fmcNullIf, new QTableWidgetItem());
        AddFieldCombo(row);
    }
}

// The index starts at -1, so the row has no name until one is set. activated fires only on a user
// choice, not on setCurrentIndex. The captured row stays correct because rows are only ever
// rebuilt all at once by SetRowCount.
void TFieldMapView::AddFieldCombo(int row) {
    auto* combo = new QComboBox();
    combo->setEditable(kind_ == TFieldNameKind::Combo);
    for (const std::string& name : fieldItems_) combo->addItem(Q(name));
    combo->setCurrentIndex(-1);
    QObject::connect(combo, &QComboBox::activated, combo, [this, row] {
        if (OnFieldNameChosen && !EventsDisabled()) OnFieldNameChosen(row);
    });
    package_.Grid->setCellWidget(row, fmcField, combo);
}

int TFieldMapView::RowCount() const { return package_.Grid->rowCount(); }

// A row without an include item counts as not included.
bool TFieldMapView::IsIncluded(int row) const {
    QTableWidgetItem* item = package_.Grid->item(row, fmcInclude);
    return item && item->checkState() == Qt::Checked;
}

void TFieldMapView::SetIncluded(int row, bool included) {
    if (QTableWidgetItem* item = package_.Grid->item(row, fmcInclude))
        item->setCheckState(included ? Qt::Checked : Qt::Unchecked);
}

std::string TFieldMapView::GetCellText(int row, int column) const {
    QTableWidgetItem* item = package_.Grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// Writing from code blocks the grid's signals, so filling the grid never reports a change. A
// missing cell is skipped.
void TFieldMapView::SetCellText(int row, int column, const std::string& text) {
    QSignalBlocker block(package_.Grid);
    if (QTableWidgetItem* item = package_.Grid->item(row, column)) item->setText(Q(text));
}

// Each row's chosen name is read before its combo is refilled and set again afterwards. In
// PickList kind, a name that is no longer in the list leaves the row unnamed.
void TFieldMapView::SetFieldItems(const std::vector<std::string>& names) {
    fieldItems_ = names;
    for (int row = 0; row < RowCount(); ++row) {
        std::string chosen = GetFieldName(row);
        QComboBox* combo = FieldCombo(row);
        QSignalBlocker block(combo);
        combo->clear();
        for (const std::string& name : names) combo->addItem(Q(name));
        SetFieldName(row, chosen);
    }
}

QComboBox* TFieldMapView::FieldCombo(int row) const {
    return qobject_cast<QComboBox*>(package_.Grid->cellWidget(row, fmcField));
}

bool TFieldMapView::MapColumns() const {
    return !package_.MapColumnsCheck || package_.MapColumnsCheck->isChecked();
}

void TFieldMapView::SetMapColumns(bool on) {
    if (package_.MapColumnsCheck) package_.MapColumnsCheck->setChecked(on);
}

void TFieldMapView::SelectRow(int row) {
    package_.Grid->setFocus();
    package_.Grid->selectRow(row);
}

void TFieldMapView::ShowColumn(int column, bool shown) {
    package_.Grid->setColumnHidden(column, !shown);
}

// Always returns false, so a check can return its refusal directly. A row of -1 focuses the grid
// without selecting a row.
bool TFieldMapView::Refuse(const std::string& message, int row) {
    ShowUIMessage(message);
    if (row >= 0)
        SelectRow(row);
    else
        package_.Grid->setFocus();
    return false;
}

// Turning off the map-columns checkbox skips every check. Otherwise the checks, in order, are: no
// ticked row, the first unnamed ticked row, then the first duplicate pair. If rows #2 and #5 are
// both named "name", the loop reports "field #5 ... field #2" and selects row #5. Names are
// compared with exact case.
bool TFieldMapView::CheckInput() {
    if (package_.MapColumnsCheck && !package_.MapColumnsCheck->isChecked()) return true;
    std::vector<int> ticked;
    for (int row = 0; row < RowCount(); ++row)
        if (IsIncluded(row)) ticked.push_back(row);
    if (ticked.empty()) return Refuse("please select table fields.", -1);
    for (int row : ticked)
        if (GetFieldName(row).empty())
            return Refuse("please config field #" + std::to_string(row + 1), row);
    for (int i : ticked)
        for (int j : ticked)
            if (i != j && GetFieldName(i) == GetFieldName(j))
                return Refuse("field #" + std::to_string(j + 1) + " should not same as field #" +
                                  std::to_string(i + 1) + " please change it.",
                              j);
    return true;
}

std::string TMongoCollectionFieldMapView::GetFieldName(int row) const {
    QComboBox* combo = FieldCombo(row);
    if (!combo) return {};
    // An editable combo returns whatever text was typed, even a name that is not in the list. A
    // pick list returns a name only when an item is chosen.
    if (Kind() == TFieldNameKind::Combo) return combo->currentText().toStdString();
    return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
}

void TMongoCollectionFieldMapView::SetFieldName(int row, const std::string& text) {
    QComboBox* combo = FieldCombo(row);
    if (!combo) return;
    QSignalBlocker block(combo);
    // In Combo kind, "/" becomes "_", so "A/B" is shown as "A_B". A name that is not in the list
    // gets index -1 but is still shown as edit text. In a pick list, an unknown name simply clears
    // the choice.
    if (Kind() == TFieldNameKind::Combo) {
        std::string name = text;
        std::replace(name.begin(), name.end(), '/', '_');
        combo->setCurrentIndex(combo->findText(Q(name)));
        combo->setEditText(Q(name));
    } else {
        combo->setCurrentIndex(combo->findText(Q(text)));
    }
}

// Load, save, auto-map and date matching all dereference these, so they must be set first.
void TFieldMapController::SetItemOptions(TSourceOptions* source, TDestOptions* dest) {
    source_ = source;
    dest_ = dest;
}

TFieldMapView& TFieldMapController::FieldView() const {
    return static_cast<TFieldMapView&>(*View());
}

void TFieldMapController::CreateFieldMapView(std::unique_ptr<TFieldMapView> view) {
    // The field-name hook is attached before SetView, so user choices made on the combos reach
    // FieldNameChosen.
    view->OnFieldNameChosen = [this](int row) { FieldNameChosen(row); };
    std::vector<std::string> formats = DateFormatMatcher().GetFormatNames();
    // The base matcher has no format names, so the date format column stays hidden here and no
    // formats are loaded.
    view->ShowColumn(fmcDateFormat, !formats.empty());
    if (!formats.empty()) view->DateFormatsChanged();
    TConvertSessionObjectFactory* factory = CurrentSessionObjectFactory();
    if (view->Kind() == TFieldNameKind::Combo)
        view->ShowColumn(fmcNullIf, !factory || factory->ShowFieldMapExtraColumn());
    SetView(std::move(view));
}

const TDateFormatMatcher& TFieldMapController::DateFormatMatcher() const {
    // The collections of this program store dates as dates: their options
    // have the base matcher, which is off and proposes no format.
    static const TDateFormatMatcher none;
    return none;
}

// The row's source text is looked up among the origin columns. An unknown column gives no format.
// Otherwise detection runs over that column's sample values.
std::string TFieldMapController::MatchDateFormat(const std::string& fieldName, int row) {
    int column = source_->IndexOfOriginColumn(FieldView().GetCellText(row, fmcSource));
    if (column < 0) return {};
    return DateFormatMatcher().DetectForField(fieldName, static_cast<std::size_t>(column),
                                              source_->SampleRows);
}

void TFieldMapController::FillSourceColumns() {
    TFieldMapView& view = FieldView();
    const std::vector<std::string>& columns = source_->OriginColumns;
    // One row per origin column, in origin order. This replaces any rows and combos that were
    // there before.
    view.SetRowCount(static_cast<int>(columns.size()));
    for (int row = 0; row < view.RowCount(); ++row) {
        view.SetCellText(row, fmcSource, columns[row]);
        view.SetCellText(row, fmcNullIf, "NULL");
    }
}

void TFieldMapController::ClearRow(int row) {
    TFieldMapView& view = FieldView();
    view.SetFieldName(row, "");
    view.SetCellText(row, fmcDateFormat, "");
    view.SetCellText(row, fmcNullIf, "");
}

// Nothing happens when the grid is empty or when the source has fewer origin columns than the grid
// has rows. Each row is first named after its trimmed source column. In a pick list, a name that
// is not listed stays empty; then it falls back to the destination field at the same position, but
// only when the field and row counts match. For example, with 3 rows and fields {a,b,c}, an
// unlisted source "X" in row 0 becomes "a".
void TFieldMapController::AutoMap() {
    TFieldMapView& view = FieldView();
    int rows = view.RowCount();
    if (rows == 0 || source_->OriginColumnCount() < rows) return;
    std::vector<std::string> fields = DestFieldNames();
    for (int row = 0; row < rows; ++row) {
        ClearRow(row);
        view.SetFieldName(row, Trim(view.GetCellText(row, fmcSource)));
        view.SetCellText(row, fmcNullIf, "NULL");
        if (view.GetFieldName(row).empty() && static_cast<int>(fields.size()) == rows)
            view.SetFieldName(row, fields[row]);
        std::string name = view.GetFieldName(row);
        if (!name.empty()) view.SetCellText(row, fmcDateFormat, MatchDateFormat(name, row));
    }
}

void TFieldMapController::FieldNameChosen(int row) {
    TFieldMapView& view = FieldView();
    // Choosing a name redetects that row's date format before the change is reported.
    view.SetCellText(row, fmcDateFormat, MatchDateFormat(view.GetFieldName(row), row));
    OnViewChange(nullptr);
}

void TFieldMapController::SaveOptions() {
    TFieldMapView& view = FieldView();
    source_->MapColumns = view.MapColumns();
    // With mapping turned off, the previous selection and fields are left as they were.
    if (!source_->MapColumns) return;
    source_->ClearSelection();
    dest_->ClearFields();
    for (int row = 0; row < view.RowCount(); ++row) {
        if (!view.IsIncluded(row)) continue;
        // Destination fields are added in the order of the ticked rows. A source name not found
        // among the origin columns falls back to the row's own index.
        std::string column = view.GetCellText(row, fmcSource);
        int number = source_->IndexOfOriginColumn(column);
        source_->AddSelectedColumn(number < 0 ? row : number, column);
        dest_->AddField({view.GetFieldName(row), view.GetCellText(row, fmcDateFormat),
                         view.GetCellText(row, fmcNullIf), view.GetRowFlag(row)});
    }
}

void TFieldMapController::LoadOptions() {
    // Events stay off while the grid is filled, so loading raises no change.
    TEventsOff off(View());
    FieldView().SetMapColumns(source_->MapColumns);
    if (!FieldView().MapColumns()) return;
    FillSourceColumns();
    FillDestFields();
    // Saved column names are turned back into index strings. A name that is no longer present
    // becomes "-1".
    if (!source_->SelectedColumnNames.empty()) {
        source_->SelectedColumnIndexes.clear();
        for (const std::string& name : source_->SelectedColumnNames)
            source_->SelectedColumnIndexes.push_back(
                std::to_string(source_->IndexOfOriginColumn(name)));
    }
    LoadRows();
}

// If any columns are selected, the unselected rows are unticked and unnamed. k counts the ticked
// rows. When the destination has fewer fields than the grid has rows, the k-th ticked row takes
// field k. For example, with 4 rows, rows 1 and 3 selected and 2 fields, row 1 gets field 0 and
// row 3 gets field 1. Otherwise the source's SelectionPosition(k) picks the field.
void TFieldMapController::LoadRows() {
    TFieldMapView& view = FieldView();
    int rows = view.RowCount();
    bool selective = source_->SelectedColumnCount() > 0;
    for (int row = 0, k = 0; row < rows; ++row) {
        if (selective && !source_->IsColumnSelected(row)) {
            view.SetIncluded(row, false);
            view.SetFieldName(row, "");
            continue;
        }
        view.SetIncluded(row, true);
        if (dest_->GetFieldCount() > 0) {
            int e = dest_->GetFieldCount() < rows ? k : source_->SelectionPosition(k);
            // A saved map that no longer fits the source leaves the row unnamed.
            if (e >= 0 && e < dest_->GetFieldCount()) {
                view.SetFieldName(row, dest_->GetFieldName(e));
                view.SetCellText(row, fmcDateFormat, dest_->GetDateFormat(e));
                view.SetCellText(row, fmcNullIf, dest_->GetNullIfText(e));
                view.SetRowFlag(row, dest_->IsFlagged(e));
            }
        }
        ++k;
    }
}

// The null-if text is not part of an entry, so it is lost in map text.
std::vector<TFieldMapEntry> FieldMapEntries(const TFieldMapView& view) {
    std::vector<TFieldMapEntry> entries;
    for (int row = 0; row < view.RowCount(); ++row)
        entries.push_back({view.IsIncluded(row), view.GetCellText(row, fmcSource),
                           view.GetFieldName(row), view.GetCellText(row, fmcDateFormat),
                           view.GetRowFlag(row)});
    return entries;
}

// The rows are rebuilt to match the entries. Because the null-if text is not stored, every row's
// null-if is reset to "NULL".
void ShowFieldMapEntries(TFieldMapView& view, const std::vector<TFieldMapEntry>& entries) {
    view.SetRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < view.RowCount(); ++row) {
        const TFieldMapEntry& entry = entries[row];
        view.SetIncluded(row, entry.Included);
        view.SetCellText(row, fmcSource, entry.SourceColumn);
        view.SetFieldName(row, entry.FieldName);
        view.SetCellText(row, fmcDateFormat, entry.DateFormat);
        view.SetCellText(row, fmcNullIf, "NULL");
        view.SetRowFlag(row, entry.Flag);
    }
}

std::string TFieldMapController::GetMapText() const {
    return FormatFieldMap(FieldMapEntries(FieldView()));
}

// FillDestFields sets the combo list before ShowFieldMapEntries rebuilds the rows, so the new
// combos are created with the destination names.
void TFieldMapController::SetMapText(const std::string& text) {
    std::vector<TFieldMapEntry> entries = ParseFieldMap(text);
    TEventsOff off(View());
    FillSourceColumns();
    FillDestFields();
    ShowFieldMapEntries(FieldView(), entries);
}

void TMongoCollectionFieldMapController::CreateView() {
    auto& package = PackageAs<TFieldMapUIPackage>("TFieldMapUIPackage");
    CreateFieldMapView(std::make_unique<TMongoCollectionFieldMapView>(package, kind_));
}

std::vector<std::string> TMongoCollectionFieldMapController::DestFieldNames() const {
    auto* collection = dynamic_cast<TMongoCollectionDestOptions*>(DestOptions());
    if (!collection) return {};
    std::vector<std::string> names = collection->CollectionFields;
    // "_id" is dropped only when it is the first field.
    if (!names.empty() && names.front() == "_id") names.erase(names.begin());
    // A collection still to be created (or one without documents) has no
    // fields: a pick list then offers the source's columns, whose names the
    // new documents take unless the user picks others.
    if (names.empty() && kind_ == TFieldNameKind::PickList && SourceOptions())
        for (const std::string& column : SourceOptions()->OriginColumns)
            names.push_back(QString::fromStdString(column).trimmed().toStdString());
    return names;
}

void TMongoCollectionFieldMapController::FillDestFields() {
    FieldView().SetFieldItems(DestFieldNames());
}

// The destination list is unchanged, so only the rows are rebuilt and auto-mapped.
void TMongoCollectionFieldMapController::SourceChanged() {
    FillSourceColumns();
    AutoMap();
    OnViewChange(nullptr);
}

// The field list is refreshed before auto-mapping, so the new names can be found and matched.
void TMongoCollectionFieldMapController::DestChanged() {
    FillSourceColumns();
    FillDestFields();
    AutoMap();
    OnViewChange(nullptr);
}

}  // namespace quarlen
