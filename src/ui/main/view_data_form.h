// "View Data": the rows of one query on the source connection in a grid,
// fetched as the grid scrolls, with their count and a navigator.
#pragma once

#include <QDialog>
#include <QLabel>
#include <memory>

namespace quarlen {

class TDBObjectFactory;
class TDBQuery;
class TPanDBGrid;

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
    TPanDBGrid* grid_;
    QLabel* lblCount_;
};

}  // namespace quarlen
