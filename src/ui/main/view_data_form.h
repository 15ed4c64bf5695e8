// "View Data": the rows of one query on the source connection in a grid,
// fetched as the grid scrolls, with their count and a navigator.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QLabel>
#include <QTableView>
#include <memory>
#include <vector>

namespace quarlen {

class TDBObjectFactory;
class TDBQuery;

// The rows of an open query; more are fetched when the view asks for them.
class TQueryTableModel : public QAbstractTableModel {
public:
    explicit TQueryTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    // Takes the columns of the open query and its first block of rows; null empties the model.
    void SetQuery(TDBQuery* query);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    TDBQuery* query_ = nullptr;
    QStringList headers_;
    std::vector<QStringList> rows_;
};

class TViewDataForm : public QDialog {
public:
    // The widest a column is shown.
    static constexpr int kMaxColumnWidth = 200;

    explicit TViewDataForm(QWidget* parent = nullptr);
    ~TViewDataForm() override;

    // The query runs on the factory's connection and fetches rows on demand.
    void SetFactory(TDBObjectFactory& factory);
    // Load, then the form modally; the query is closed afterwards.
    void ShowData(const std::string& sql);
    // Runs the query into the grid, with the count and the capped column widths.
    void Load(const std::string& sql);

private:
    void Move(int row);

    TDBObjectFactory* factory_ = nullptr;
    std::unique_ptr<TDBQuery> query_;
    TQueryTableModel* model_;
    QTableView* grid_;
    QLabel* lblCount_;
};

}  // namespace quarlen
