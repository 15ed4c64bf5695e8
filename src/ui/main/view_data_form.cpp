#include "ui/main/view_data_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

#include "base/log.h"
#include "dbaccess/db_query.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_object_factory.h"

namespace quarlen {

// --- TQueryTableModel ------------------------------------------------------------

void TQueryTableModel::SetQuery(TDBQuery* query) {
    beginResetModel();
    query_ = query;
    headers_.clear();
    rows_.clear();
    if (query_)
        for (int i = 0; i < query_->FieldCount(); ++i)
            headers_ << QString::fromStdString(query_->Field(i).Name);
    endResetModel();
    if (query_) fetchMore({});
}

int TQueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TQueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TQueryTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return rows_[index.row()][index.column()];
}

QVariant TQueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return headers_.value(section);
}

bool TQueryTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && query_ && query_->Active() && !query_->Eof();
}

void TQueryTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    std::vector<QStringList> block;
    for (int n = 0; n < query_->FetchRows() && !query_->Eof(); ++n) {
        QStringList row;
        for (int i = 0; i < query_->FieldCount(); ++i)
            row << QString::fromStdString(query_->AsString(i));
        block.push_back(std::move(row));
        query_->Next();
    }
    if (block.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(block.size()) - 1);
    for (QStringList& row : block) rows_.push_back(std::move(row));
    endInsertRows();
}

// --- TViewDataForm ---------------------------------------------------------------

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ViewDataForm");
    setWindowTitle("View Data");
    auto* layout = new QVBoxLayout(this);
    auto* navigator = new QToolBar(this);
    navigator->setObjectName("DBNavigator");
    navigator->addAction("First", this, [this] { Move(0); });
    navigator->addAction("Prior", this, [this] { Move(grid_->currentIndex().row() - 1); });
    navigator->addAction("Next", this, [this] { Move(grid_->currentIndex().row() + 1); });
    navigator->addAction("Last", this, [this] {
        while (model_->canFetchMore({})) model_->fetchMore({});
        Move(model_->rowCount() - 1);
    });
    layout->addWidget(navigator);
    model_ = new TQueryTableModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName("DBGrid");
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_);
    auto* bottom = new QHBoxLayout;
    lblCount_ = new QLabel(this);
    lblCount_->setObjectName("lblCount");
    bottom->addWidget(lblCount_, 1);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(720, 480);
}

TViewDataForm::~TViewDataForm() { model_->SetQuery(nullptr); }

void TViewDataForm::SetFactory(TDBObjectFactory& factory) {
    factory_ = &factory;
    model_->SetQuery(nullptr);
    query_ = std::make_unique<TDBQuery>(factory.GetConnection());
}

void TViewDataForm::Load(const std::string& sql) {
    model_->SetQuery(nullptr);
    query_->Close();
    query_->SetSQL(sql);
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
    model_->SetQuery(query_.get());
    grid_->resizeColumnsToContents();
    for (int column = 0; column < model_->columnCount(); ++column)
        if (grid_->columnWidth(column) > kMaxColumnWidth)
            grid_->setColumnWidth(column, kMaxColumnWidth);
}

void TViewDataForm::ShowData(const std::string& sql) {
    Load(sql);
    exec();
    model_->SetQuery(nullptr);
    query_->Close();
}

void TViewDataForm::Move(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, std::max(grid_->currentIndex().column(), 0)));
}

}  // namespace quarlen
