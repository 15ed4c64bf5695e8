// The view interfaces of the run's progress logic over Qt widgets: a
// progress bar, labels, a memo and the item grid of a many-item session.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTableWidget>
#include <map>

#include "convert/progress_views.h"

namespace quarlen {

struct TItemMapColumnConfig;

// QProgressBar counts in int; long runs are scaled down to fit.
class TQtProgressBarView : public IProgressBarView {
public:
    explicit TQtProgressBarView(QProgressBar* bar) : bar_(bar) {}
    void SetMaximum(std::int64_t maximum) override;
    std::int64_t Maximum() const override { return maximum_; }
    void SetPosition(std::int64_t position) override;

private:
    QPointer<QProgressBar> bar_;
    std::int64_t maximum_ = 100;
    std::int64_t scale_ = 1;
};

class TQtLabelView : public ILabelView {
public:
    explicit TQtLabelView(QLabel* label) : label_(label) {}
    void SetText(const std::string& text) override;
    std::string Text() const override;
    void SetHint(const std::string& hint) override;
    void SetShowHint(bool show) override;
    void SetColor(TViewColor color) override;

private:
    QPointer<QLabel> label_;
    QString hint_;
    bool showHint_ = false;
};

class TQtMessageListView : public IMessageListView {
public:
    explicit TQtMessageListView(QPlainTextEdit* memo) : memo_(memo) {}
    void AddLine(const std::string& line) override;
    void Clear() override;

private:
    QPointer<QPlainTextEdit> memo_;
};

// A QTableWidget with one row per item; the columns come from the item map's
// column configuration. A column whose cells hold combo boxes is a choice column.
class TQtBatchGridView : public IBatchGridView {
public:
    TQtBatchGridView(QTableWidget* grid, const TItemMapColumnConfig* columns)
        : grid_(grid), columns_(columns) {}
    int RowCount() const override;
    int ColumnOf(TBatchGridColumn column) const override;
    std::string CellText(int row, int column) const override;
    void SetCellText(int row, int column, const std::string& text) override;
    bool IsChoiceColumn(int column) const override;
    std::vector<std::string> Choices(int column) const override;
    void AddChoice(int column, const std::string& choice) override;
    void SetColorRule(int column, TColorRule rule) override;

private:
    QPointer<QTableWidget> grid_;
    const TItemMapColumnConfig* columns_;
    std::map<int, TColorRule> colorRules_;
};

QColor ToQColor(TViewColor color);

}  // namespace quarlen
