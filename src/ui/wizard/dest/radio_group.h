// A titled group of radio buttons laid out in columns, chosen by item index
// or by the text of its items.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;

namespace quarlen {

class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QStringList& items, int columns, QWidget* parent = nullptr);

    QStringList Items() const { return items_; }
    // -1 when no item is chosen.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The chosen item's text; empty when none is chosen.
    QString Text() const;
    // Chooses the item equal to text; none when there is no such item.
    void SetText(const QString& text);

    // Raised when the user chooses another item.
    std::function<void()> OnClick;

private:
    QStringList items_;
    QButtonGroup* buttons_;
};

}  // namespace quarlen
