// Shows the column names and the sample rows of a source in the "grdData"
// grid of the single-source pages. The grid's headers stand for the fixed
// row and column: the column names above, the row numbers at the left.
#pragma once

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
    // longest text (font size times characters), capped at kMaxColumnWidth.
    void FillGrid();

private:
    void FillHeader(int fontSize);
    void FillRow(int row, int fontSize);

    QTableWidget* grid_ = nullptr;
    TSourceOptions* options_ = nullptr;
};

}  // namespace quarlen
