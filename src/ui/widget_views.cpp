/*
 * Adapts the progress views to Qt widgets held through QPointer, so calls that touch a destroyed
 * widget do nothing or return an empty value. The progress bar scales 64-bit counts into
 * QProgressBar's int range, and the batch grid reads and writes cells through a cell's combo box
 * or its plain item.
 */
#include "ui/widget_views.h"

#include <QApplication>
#include <QComboBox>
#include <limits>

#include "ui/map_packages.h"

namespace quarlen {

namespace {

constexpr std::int64_t kMaxBarValue = std::numeric_limits<int>::max();

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Default maps to an invalid QColor, which SetColor turns into the application's text colour.
QColor ToQColor(TViewColor color) {
    switch (color) {
        case TViewColor::Blue:
            return Qt::blue;
        case TViewColor::Red:
            return Qt::red;
        case TViewColor::Purple:
            return QColor(128, 0, 128);
        case TViewColor::Green:
            return QColor(0, 128, 0);
        case TViewColor::Olive:
            return QColor(128, 128, 0);
        case TViewColor::Default:
            break;
    }
    return {};
}

void TQtProgressBarView::SetMaximum(std::int64_t maximum) {
    maximum_ = maximum;
    // Divides large maxima to fit int: maximum 5,000,000,000 over 2,147,483,647 gives 2, plus 1 is
    // scale 3, so the bar's maximum is 1,666,666,666. Maxima within int keep scale 1.
    scale_ = maximum > kMaxBarValue ? maximum / kMaxBarValue + 1 : 1;
    if (bar_) bar_->setMaximum(static_cast<int>(maximum / scale_));
}

void TQtProgressBarView::SetPosition(std::int64_t position) {
    // Positions past the maximum are clamped before the same division, so the bar never passes its
    // end.
    if (bar_) bar_->setValue(static_cast<int>(std::min(position, maximum_) / scale_));
}

void TQtLabelView::SetText(const std::string& text) {
    if (label_) label_->setText(Q(text));
}

std::string TQtLabelView::Text() const {
    return label_ ? label_->text().toStdString() : std::string();
}

void TQtLabelView::SetHint(const std::string& hint) {
    hint_ = Q(hint);
    if (label_ && showHint_) label_->setToolTip(hint_);
}

void TQtLabelView::SetShowHint(bool show) {
    showHint_ = show;
    if (label_) label_->setToolTip(show ? hint_ : QString());
}

void TQtLabelView::SetColor(TViewColor color) {
    if (!label_) return;
    QPalette palette = label_->palette();
    QColor qColor = ToQColor(color);
    // An invalid colour falls back to the application palette's text colour, undoing an earlier
    // colour.
    palette.setColor(
        QPalette::WindowText,
        qColor.isValid() ? qColor : QApplication::palette().color(QPalette::WindowText));
    label_->setPalette(palette);
}

void TQtMessageListView::AddLine(const std::string& line) {
    if (memo_) memo_->appendPlainText(Q(line));
}

void TQtMessageListView::Clear() {
    if (memo_) memo_->clear();
}

int TQtBatchGridView::RowCount() const { return grid_ ? grid_->rowCount() : 0; }

// -1 when no column configuration was given or for an unlisted enum value.
int TQtBatchGridView::ColumnOf(TBatchGridColumn column) const {
    if (!columns_) return -1;
    switch (column) {
        case TBatchGridColumn::SourceName:
            return columns_->SourceColumn;
        case TBatchGridColumn::Result:
            return columns_->ResultColumn;
        case TBatchGridColumn::Converted:
            return columns_->ConvertedColumn;
        case TBatchGridColumn::DestName:
            return columns_->DestColumn;
    }
    return -1;
}

std::string TQtBatchGridView::CellText(int row, int column) const {
    if (!grid_) return {};
    // A combo box cell reports its current choice, not the item text beneath it.
    if (auto* combo = qobject_cast<QComboBox*>(grid_->cellWidget(row, column)))
        return combo->currentText().toStdString();
    QTableWidgetItem* item = grid_->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

void TQtBatchGridView::SetCellText(int row, int column, const std::string& text) {
    if (!grid_) return;
    if (auto* combo = qobject_cast<QComboBox*>(grid_->cellWidget(row, column))) {
        combo->setCurrentText(Q(text));
        return;
    }
    QTableWidgetItem* item = grid_->item(row, column);
    // The table takes ownership of the new item through setItem.
    if (!item) {
        item = new QTableWidgetItem;
        grid_->setItem(row, column, item);
    }
    item->setText(Q(text));
    // Combo cells returned earlier, so only plain items are recoloured by a column's rule.
    auto rule = colorRules_.find(column);
    if (rule != colorRules_.end()) item->setForeground(ToQColor(rule->second(text)));
}

bool TQtBatchGridView::IsChoiceColumn(int column) const {
    // Only row 0 decides; with no rows no column is a choice column.
    return grid_ && grid_->rowCount() > 0 &&
           qobject_cast<QComboBox*>(grid_->cellWidget(0, column)) != nullptr;
}

std::vector<std::string> TQtBatchGridView::Choices(int column) const {
    std::vector<std::string> choices;
    if (!IsChoiceColumn(column)) return choices;
    auto* combo = qobject_cast<QComboBox*>(grid_->cellWidget(0, column));
    for (int i = 0; i < combo->count(); ++i) choices.push_back(combo->itemText(i).toStdString());
    return choices;
}

void TQtBatchGridView::AddChoice(int column, const std::string& choice) {
    if (!grid_) return;
    // Rows whose cell holds no combo box are skipped.
    for (int row = 0; row < grid_->rowCount(); ++row)
        if (auto* combo = qobject_cast<QComboBox*>(grid_->cellWidget(row, column)))
            combo->addItem(Q(choice));
}

void TQtBatchGridView::SetColorRule(int column, TColorRule rule) {
    colorRules_[column] = std::move(rule);
}

}  // namespace quarlen
