// The small view interfaces through which progress reaches the widgets of
// the run page; the user interface implements them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarlen {

enum class TViewColor { Default, Blue, Red, Purple, Green, Olive };

class IProgressBarView {
public:
    virtual ~IProgressBarView() = default;
    virtual void SetMaximum(std::int64_t maximum) = 0;
    virtual std::int64_t Maximum() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;
};

class ILabelView {
public:
    virtual ~ILabelView() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetHint(const std::string& hint) = 0;
    virtual void SetShowHint(bool show) = 0;
    virtual void SetColor(TViewColor color) = 0;
};

class IMessageListView {
public:
    virtual ~IMessageListView() = default;
    virtual void AddLine(const std::string& line) = 0;
    virtual void Clear() = 0;
};

enum class TBatchGridColumn { SourceName, Result, Converted, DestName };

// A grid with one row per item of the session.
class IBatchGridView {
public:
    using TColorRule = std::function<TViewColor(const std::string& cellText)>;

    virtual ~IBatchGridView() = default;
    virtual int RowCount() const = 0;
    // -1 when the grid has no such column.
    virtual int ColumnOf(TBatchGridColumn column) const = 0;
    virtual std::string CellText(int row, int column) const = 0;
    virtual void SetCellText(int row, int column, const std::string& text) = 0;
    // A column whose cells pick from a list of choices.
    virtual bool IsChoiceColumn(int column) const = 0;
    virtual std::vector<std::string> Choices(int column) const = 0;
    virtual void AddChoice(int column, const std::string& choice) = 0;
    // How the cells of a column are coloured from their text.
    virtual void SetColorRule(int column, TColorRule rule) = 0;
};

}  // namespace quarlen
