/*
 * Shows the rows of an open query in a table view, reading them from the query only as the view
 * asks for more. TQueryRowsModel copies each row's fields into strings, one block of up to
 * TPanDBGrid::kFetchRows rows at a time, and advances the query as it goes, so a row once read
 * stays in the model. TPanDBGrid puts that model behind its view and turns header, cell and corner
 * clicks into a selection mode. The mode decides what SelectionText copies; copying a column or
 * everything first reads every remaining row. The indicator header widens as the row count gains
 * digits.
 */
#include "ui/main/pan_db_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

#include "dbaccess/db_query.h"

namespace quarlen {

TQueryRowsModel::TQueryRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TQueryRowsModel::SetQuery(TDBQuery* query) {
    // The reset makes attached views drop every index before the columns and rows change under
    // them.
    beginResetModel();
    query_ = query;
    fields_.clear();
    rows_.clear();
    if (query_)
        for (int i = 0; i < query_->FieldCount(); ++i) fields_.push_back(query_->Field(i));
    endResetModel();
    // Reads the first block at once, so an open query shows up to kFetchRows rows without waiting
    // for the view to ask.
    if (canFetchMore({})) fetchMore({});
}

// Each pass reads at most kFetchRows rows and stops when the query is closed or past its end; with
// no query set it reads nothing.
void TQueryRowsModel::FetchAll() {
    while (canFetchMore({})) fetchMore({});
}

QString TQueryRowsModel::Value(int row, int column) const {
    // Row and column must lie within the rows read so far and the query's columns.
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void TQueryRowsModel::SetValue(int row, int column, const QString& value) {
    // Only the string held by the model changes; nothing is written back through the query.
    rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] = value;
    emit dataChanged(index(row, column), index(row, column));
}

int TQueryRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no rows or columns beneath it.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TQueryRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant TQueryRowsModel::data(const QModelIndex& index, int role) const {
    // Display and edit roles give the same string; every other role gets an empty QVariant, so the
    // view uses its defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return Value(index.row(), index.column());
}

QVariant TQueryRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // The indicator numbers records from 1, so row 0 shows 1.
    if (orientation == Qt::Vertical) return section + 1;
    return QString::fromStdString(fields_[static_cast<size_t>(section)].Name);
}

bool TQueryRowsModel::canFetchMore(const QModelIndex& parent) const {
    // More rows exist only while a query is set, open and not past its last row.
    return !parent.isValid() && query_ && query_->Active() && !query_->Eof();
}

void TQueryRowsModel::fetchMore(const QModelIndex& parent) {
    std::vector<std::vector<QString>> block;
    // Stops at kFetchRows or at the end of the query; 120 rows, for example, arrive as blocks of
    // 50, 50 and 20.
    while (canFetchMore(parent) && block.size() < TPanDBGrid::kFetchRows) {
        std::vector<QString> row;
        for (int i = 0; i < query_->FieldCount(); ++i)
            row.push_back(QString::fromStdString(query_->AsString(i)));
        block.push_back(std::move(row));
        // Next comes after the current row is copied, so the next canFetchMore check sees Eof
        // right after the last row.
        query_->Next();
    }
    // An empty block sends no insertion, since beginInsertRows needs a last row no smaller than
    // the first.
    if (block.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // The new rows follow those already held: with 50 held and 20 read, rows 50 to 69 are
    // inserted.
    beginInsertRows({}, first, first + static_cast<int>(block.size()) - 1);
    for (auto& row : block) rows_.push_back(std::move(row));
    endInsertRows();
}

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent), rows_(new TQueryRowsModel(this)) {
    setModel(rows_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are not edited in place; text changes only through SetValue, as PasteToCurrent uses
    // it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setMinimumWidth(kMinIndicatorWidth);
    // Row height follows the font, plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::SelectColumn);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::SelectRecord);
    connect(this, &QTableView::clicked, this, &TPanDBGrid::SelectCell);
    // The table view's corner button is taken as its first button child; without one, no click
    // selects everything.
    if (auto* corner = findChild<QAbstractButton*>())
        connect(corner, &QAbstractButton::clicked, this, &TPanDBGrid::SelectEverything);
    // After every block is inserted, the indicator is checked against the new row count.
    connect(rows_, &QAbstractItemModel::rowsInserted, this, &TPanDBGrid::WidenIndicator);
}

int TPanDBGrid::CurrentRecord() const {
    if (rows_->rowCount() == 0) return -1;
    // With records but no current index, row() is -1, so the first record counts as current.
    return std::max(currentIndex().row(), 0);
}

void TPanDBGrid::EnterMode(TGridSelectMode mode) {
    // The old selection goes before the behaviour changes, so a selection made in one mode never
    // carries into the next.
    clearSelection();
    mode_ = mode;
    // Only Row mode selects whole rows; the other modes select items.
    setSelectionBehavior(mode == TGridSelectMode::Row ? SelectRows : SelectItems);
}

void TPanDBGrid::SelectColumn(int column) {
    EnterMode(TGridSelectMode::Column);
    selectColumn(column);
}

void TPanDBGrid::SelectRecord(int row) {
    EnterMode(TGridSelectMode::Row);
    // Keeps the current column, or column 0 when there is none, so a row click does not lose the
    // focused field.
    setCurrentIndex(rows_->index(row, std::max(currentIndex().column(), 0)));
    selectRow(row);
}

// The rows just read are laid out before the grid scrolls: otherwise the
// scroll range is still that of the rows shown before, and the grid stops
// far short of the last record.
void TPanDBGrid::SelectLastRecord() {
    rows_->FetchAll();
    // With no records there is nothing to select or scroll to.
    if (rows_->rowCount() == 0) return;
    executeDelayedItemsLayout();
    updateGeometries();
    SelectRecord(rows_->rowCount() - 1);
    scrollTo(currentIndex(), PositionAtBottom);
}

void TPanDBGrid::SelectCell(const QModelIndex& index) {
    EnterMode(TGridSelectMode::Cell);
    setCurrentIndex(index);
}

void TPanDBGrid::SelectEverything() {
    EnterMode(TGridSelectMode::All);
    selectAll();
}

QString TPanDBGrid::RowText(int row) const {
    QStringList values;
    for (int column = 0; column < rows_->columnCount(); ++column)
        values << rows_->Value(row, column);
    // Fields are separated by tabs, with no line end.
    return values.join('\t');
}

QString TPanDBGrid::SelectionText() {
    const int current = CurrentRecord();
    // Without records every mode gives empty text.
    if (current < 0) return {};
    const int column = std::max(currentIndex().column(), 0);
    QString text;
    switch (mode_) {
        case TGridSelectMode::Column:
            rows_->FetchAll();
            // Column mode: the column title, then each value of that column, every line ended by
            // CRLF; a column NAME with values A and B gives three lines, NAME, A and B.
            text = rows_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() + "\r\n";
            for (int row = 0; row < rows_->rowCount(); ++row)
                text += rows_->Value(row, column) + "\r\n";
            break;
        case TGridSelectMode::Row:
            // Row mode copies only the current record, even when more rows are selected.
            text = RowText(current);
            break;
        case TGridSelectMode::Cell:
            // Cell mode copies the single value at the current record and column.
            text = rows_->Value(current, column);
            break;
        case TGridSelectMode::All: {
            rows_->FetchAll();
            QStringList titles;
            for (int i = 0; i < rows_->columnCount(); ++i)
                titles << rows_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            // All mode: one tab-separated line of titles, then one line per record, each ended by
            // CRLF.
            text = titles.join('\t') + "\r\n";
            for (int row = 0; row < rows_->rowCount(); ++row) text += RowText(row) + "\r\n";
            break;
        }
        case TGridSelectMode::None:
            // Before any click selects a mode, nothing is copied.
            break;
    }
    return text;
}

void TPanDBGrid::CopySelection() {
    if (CurrentRecord() < 0) return;
    const QModelIndex current = currentIndex();
    QApplication::clipboard()->setText(SelectionText());
    // The current index saved before the copy is set again afterwards, so the current record stays
    // as it was even after rows are read.
    setCurrentIndex(current);
}

void TPanDBGrid::PasteToCurrent() {
    const int row = CurrentRecord();
    // Needs a record and a valid current index; the column comes from that index.
    if (row < 0 || !currentIndex().isValid()) return;
    rows_->SetValue(row, currentIndex().column(), QApplication::clipboard()->text());
}

// Only narrows: columns already within the cap keep their width.
void TPanDBGrid::CapColumnWidths(int cap) {
    for (int column = 0; column < rows_->columnCount(); ++column)
        if (columnWidth(column) > cap) setColumnWidth(column, cap);
}

void TPanDBGrid::WidenIndicator() {
    const int digits = static_cast<int>(QString::number(rows_->rowCount()).size());
    // Digits times point size plus 11: 1000 rows at 9 points give 4 × 9 + 11 = 47. A font sized in
    // pixels has no point size (-1), so 1 is used.
    const int wanted = digits * std::max(font().pointSize(), 1) + 11;
    // The width only grows, never shrinking below kMinIndicatorWidth or an earlier width.
    if (wanted > verticalHeader()->minimumWidth()) verticalHeader()->setMinimumWidth(wanted);
}

}  // namespace quarlen
