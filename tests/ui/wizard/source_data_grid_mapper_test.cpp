// The sample grid of the single-source pages: at most ten rows of a real
// table of the test OCI library, its shape for a source without columns or
// rows, and column widths that follow the longest text up to the cap.
#include "ui/wizard/source/source_data_grid_mapper.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QHeaderView>
#include <QTableWidget>

#include "oracle/db_source_options.h"
#include "support/oracle_source_fixture.h"

namespace quarlen {
namespace {

class SourceDataGridMapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = std::make_unique<TTableSourceOptions>(db_.dbFactory, db_.convertFactory);
        mapper_.SetGrid(&grid_);
        mapper_.SetSourceOptions(source_.get());
    }
    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = grid_.item(row, column);
        return item ? item->text() : QString();
    }

    test::OracleSourceFixture db_;
    std::unique_ptr<TTableSourceOptions> source_;
    QTableWidget grid_;
    TSourceDataGridMapper mapper_;
};

TEST_F(SourceDataGridMapperTest, ATableShowsItsColumnsAndAtMostTenNumberedRows) {
    struct Case {
        const char* table;
        int rows;
    };
    for (const Case& c : {Case{"NUMS", 10}, Case{"DEPT", 2}}) {
        source_->SetItemName(c.table);
        source_->Refresh();
        mapper_.FillGrid();
        EXPECT_EQ(c.rows, grid_.rowCount()) << c.table;
        EXPECT_EQ(source_->OriginColumnCount(), grid_.columnCount()) << c.table;
        EXPECT_EQ(QString::number(c.rows), grid_.verticalHeaderItem(c.rows - 1)->text());
    }
    EXPECT_EQ("DEPTNO", grid_.horizontalHeaderItem(0)->text());
    EXPECT_EQ("RESEARCH", Cell(1, 1));
    EXPECT_EQ("DALLAS", Cell(1, 2));
    source_->SetItemName("NUMS");
    source_->Refresh();
    mapper_.FillGrid();
    EXPECT_EQ("n10", Cell(9, 1));
}

TEST_F(SourceDataGridMapperTest, ASourceWithoutColumnsOrRowsKeepsOneEmptyCell) {
    grid_.setColumnCount(5);
    grid_.setRowCount(7);
    grid_.setItem(0, 0, new QTableWidgetItem("old"));
    mapper_.FillGrid();
    EXPECT_EQ(1, grid_.columnCount());
    EXPECT_EQ(1, grid_.rowCount());
    EXPECT_EQ("", Cell(0, 0));
}

TEST_F(SourceDataGridMapperTest, AColumnGrowsToItsLongestTextAndALaterRowCapsIt) {
    const QString longText(TSourceDataGridMapper::kMaxColumnWidth / 4, 'w');
    source_->OriginColumns = {"ID", "NOTE", ""};
    source_->SampleRows = {
        {"1", "abc", "x"}, {"22", longText.toStdString(), "y"}, {"SALESMAN", "d", "z"}};
    mapper_.FillGrid();
    // Wide enough for the whole text as the grid's font draws it.
    EXPECT_EQ(mapper_.TextWidth("SALESMAN"), grid_.columnWidth(0));
    EXPECT_GT(mapper_.TextWidth("SALESMAN"), grid_.fontMetrics().horizontalAdvance("SALESMAN"));
    // Past the cap once, then the next row sets it back to the cap.
    EXPECT_EQ(TSourceDataGridMapper::kMaxColumnWidth, grid_.columnWidth(1));
    source_->SampleRows.pop_back();
    mapper_.FillGrid();
    EXPECT_EQ(mapper_.TextWidth(longText), grid_.columnWidth(1));
    EXPECT_GT(mapper_.TextWidth(longText), TSourceDataGridMapper::kMaxColumnWidth);
    // A column without a name keeps its width while its values are narrower.
    EXPECT_EQ(grid_.horizontalHeader()->defaultSectionSize(), grid_.columnWidth(2));
}

}  // namespace
}  // namespace quarlen
