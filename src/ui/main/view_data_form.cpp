/*
 * Shows the rows of one SQL query in a grid, with a navigator toolbar and an optional record
 * count. SetFactory must run before Load or ShowData, because it supplies the connection for the
 * owned query and the dictionary that decides whether to count. Every load detaches the grid from
 * the query before the query is closed or replaced. The grid is attached again only once the query
 * is open.
 */
#include "ui/main/view_data_form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

#include "base/log.h"
#include "dbaccess/db_query.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_object_factory.h"
#include "ui/common_control_names.h"
#include "ui/main/main_control_names.h"
#include "ui/main/pan_db_grid.h"

namespace quarlen {

// --- TViewDataForm ---------------------------------------------------------------

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent) {
    setObjectName(main_controls::ViewDataForm);
    setWindowTitle("View Data");
    auto* layout = new QVBoxLayout(this);
    auto* navigator = new QToolBar(this);
    navigator->setObjectName(main_controls::DBNavigator);
    navigator->addAction("First", this, [this] { Move(0); });
    // Prior and Next step from the grid's current record. Move ignores a target outside the rows,
    // so Prior on the first row and Next on the last do nothing.
    navigator->addAction("Prior", this, [this] { Move(grid_->CurrentRecord() - 1); });
    navigator->addAction("Next", this, [this] { Move(grid_->CurrentRecord() + 1); });
    navigator->addAction("Last", this, [this] { grid_->SelectLastRecord(); });
    layout->addWidget(navigator);
    grid_ = new TPanDBGrid(this);
    grid_->setObjectName(main_controls::DBGrid);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_);
    auto* bottom = new QHBoxLayout;
    lblCount_ = new QLabel(this);
    lblCount_->setObjectName(main_controls::lblCount);
    bottom->addWidget(lblCount_, 1);
    auto* close = new QPushButton("Close", this);
    close->setObjectName(common_controls::btnClose);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(720, 480);
}

// The query_ member is destroyed before the base QDialog deletes the grid, so the grid is detached
// here to keep it from pointing at a freed query in between.
TViewDataForm::~TViewDataForm() { grid_->Rows().SetQuery(nullptr); }

void TViewDataForm::SetFactory(TDBObjectFactory& factory) {
    factory_ = &factory;
    // Detached before make_unique replaces query_, since the old query is deleted by that
    // assignment while the grid may still point at it.
    grid_->Rows().SetQuery(nullptr);
    query_ = std::make_unique<TDBQuery>(factory.GetConnection());
}

void TViewDataForm::Load(const std::string& sql) {
    grid_->Rows().SetQuery(nullptr);
    query_->Close();
    query_->SetSQL(sql);
    // Counting is switched on only when the dictionary says this SQL can be counted. Otherwise the
    // count label stays empty.
    query_->SetQueryRecCount(factory_->GetDictionary().CanQueryRecCount(sql));
    query_->Open();
    lblCount_->clear();
    if (query_->QueryRecCount()) {
        try {
            lblCount_->setText(QString::number(query_->RecordCount()) + " Records");
        } catch (const std::exception& e) {
            // The rows are still shown; only their count is given up.
            TLog::GetLogger().Debug("TViewDataForm.ShowData RecordCount " + std::string(e.what()));
            query_->SetQueryRecCount(false);
        }
    }
    grid_->Rows().SetQuery(query_.get());
    grid_->resizeColumnsToContents();
    grid_->CapColumnWidths(kMaxColumnWidth);
}

void TViewDataForm::ShowData(const std::string& sql) {
    Load(sql);
    exec();
    // After exec returns, the grid lets go of the query and the query is closed, so no query stays
    // open while the form is hidden.
    grid_->Rows().SetQuery(nullptr);
    query_->Close();
}

void TViewDataForm::Move(int row) {
    // For example, -1 from Prior on row 0 is dropped here. Last does not come through Move; it
    // uses SelectLastRecord.
    if (row < 0 || row >= grid_->Rows().rowCount()) return;
    grid_->SelectRecord(row);
}

}  // namespace quarlen
