// Shows the column names and the sample rows of a source in the grdData
// grid of the single-source pages. The grid's headers stand for the fixed
// row and column: the column names above, the row numbers at the left.
#pragma once

#include <QString>

class QTableWidget;

namespace quarlen {

class TSourceOptions;

class TSourceDataGridMapper {
public:
    // A sample value widens its column only up to this width.
    static constexpr int kMaxColumnWidth = 200;

    void SetGrid(QTableWidget* grid) { grid_ = grid; }
    void SetSourceOptions(TSourceOptions* options) { options_ = options; }
    QTableWidget* Grid() const { return grid_; }

    // At least one (empty) column and row, so that the grid keeps its shape
    // for a source without columns or rows. A column is as wide as its
    // longest text (as the grid's font draws it, with the cell's margins),
    // capped at kMaxColumnWidth.
    void FillGrid();
    // The width a cell needs to show the text whole.
    int TextWidth(const QString& text) const;

private:
    void FillHeader();
    void FillRow(int row);

    QTableWidget* grid_ = nullptr;
    TSourceOptions* options_ = nullptr;
};

}  // namespace quarlen
