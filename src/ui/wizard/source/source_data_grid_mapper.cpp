/*
 * Fills a QTableWidget from a TSourceOptions. FillGrid sizes the grid, FillHeader puts the column
 * names in the horizontal header, and FillRow writes each sample row, numbered from 1 in the
 * vertical header. SetGrid and SetSourceOptions must both be called first; FillGrid does nothing
 * while either is null. Column widths grow as names and values are written, measured through
 * TextWidth.
 */
#include "ui/wizard/source/source_data_grid_mapper.h"

#include <QTableWidget>
#include <algorithm>

#include "session/source_options.h"

namespace quarlen {

namespace {

// The cell's margins beside the text.
constexpr int kCellMargins = 12;


}  // namespace

int TSourceDataGridMapper::TextWidth(const QString& text) const {
    // The advance of the grid's font plus 12 for the margins: a name the font draws 80 wide gets
    // 92.
    return grid_->fontMetrics().horizontalAdvance(text) + kCellMargins;
}

void TSourceDataGridMapper::FillGrid() {
    if (!grid_ || !options_) return;
    const int columns = options_->OriginColumnCount();
    const int rows = static_cast<int>(options_->SampleRows.size());
    grid_->clear();
    grid_->setColumnCount(std::max(columns, 1));
    grid_->setRowCount(std::max(rows, 1));
    FillHeader();
    for (int row = 0; row < rows; ++row) FillRow(row);
}

void TSourceDataGridMapper::FillHeader() {
    for (int column = 0; column < options_->OriginColumnCount(); ++column) {
        const QString name = QString::fromStdString(options_->OriginColumns[column]);
        grid_->setHorizontalHeaderItem(column, new QTableWidgetItem(name));
        if (!name.isEmpty()) grid_->setColumnWidth(column, TextWidth(name));
    }
}

// A column not yet past the cap grows to fit the value; one past it is set back to the cap.
void TSourceDataGridMapper::FillRow(int row) {
    grid_->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row + 1)));
    const std::vector<std::string>& values = options_->SampleRows[row];
    // A row shorter than the column list leaves its last cells empty; values past the last column
    // are not shown.
    const int columns = std::min(options_->OriginColumnCount(), static_cast<int>(values.size()));
    for (int column = 0; column < columns; ++column) {
        const QString value = QString::fromStdString(values[column]);
        grid_->setItem(row, column, new QTableWidgetItem(value));
        const int width = grid_->columnWidth(column);
        if (width <= kMaxColumnWidth)
            grid_->setColumnWidth(column, std::max(width, TextWidth(value)));
        else
            grid_->setColumnWidth(column, kMaxColumnWidth);
    }
}

}  // namespace quarlen
