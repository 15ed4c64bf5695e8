// The result grid of the SQL window: the rows of an open query, fetched as
// the user scrolls, with an indicator column that shows the record number
// and four selection modes (a column by its title, a row by its indicator,
// a cell, everything by the top-left corner) that decide what "Copy" copies.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

#include "dbaccess/db_field.h"

namespace quarlen {

class TDBQuery;

// The rows of a query read so far; more are read in blocks when the view asks.
class TQueryRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TQueryRowsModel(QObject* parent = nullptr);

    // Takes the columns of the open query and its first block of rows; the
    // query must stay open while the model reads from it. nullptr empties the model.
    void SetQuery(TDBQuery* query);
    // Reads every row still unread.
    void FetchAll();
    const TDBField& Field(int column) const { return fields_[static_cast<size_t>(column)]; }
    QString Value(int row, int column) const;
    void SetValue(int row, int column, const QString& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    TDBQuery* query_ = nullptr;
    std::vector<TDBField> fields_;
    std::vector<std::vector<QString>> rows_;
};

enum class TGridSelectMode { None, Column, Row, Cell, All };

class TPanDBGrid : public QTableView {
    Q_OBJECT

public:
    // Rows read per block, as many as the grid holds at creation.
    static constexpr int kFetchRows = 50;
    static constexpr int kMinIndicatorWidth = 30;

    explicit TPanDBGrid(QWidget* parent = nullptr);

    TQueryRowsModel& Rows() { return *rows_; }
    TGridSelectMode SelectMode() const { return mode_; }
    // The current record (0-based), -1 without records.
    int CurrentRecord() const;
    // The text CopySelection puts on the clipboard; empty without records.
    QString SelectionText();
    // Copies the selection as plain text, keeping the current record.
    void CopySelection();
    // The clipboard's text into the selected field of the current record.
    void PasteToCurrent();
    // Every column wider than the cap is narrowed to it.
    void CapColumnWidths(int cap);

    // What a user's click selects; public so that the window's own
    // controls (the navigator) can select the same way.
    void SelectColumn(int column);
    void SelectRecord(int row);
    void SelectCell(const QModelIndex& index);
    void SelectEverything();
    // Reads every remaining row, then selects the last record and shows it
    // at the bottom of the grid (nothing without records).
    void SelectLastRecord();

private:
    void EnterMode(TGridSelectMode mode);
    void WidenIndicator();
    QString RowText(int row) const;

    TQueryRowsModel* rows_;
    TGridSelectMode mode_ = TGridSelectMode::None;
};

}  // namespace quarlen
