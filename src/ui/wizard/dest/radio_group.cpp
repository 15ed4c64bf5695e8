/*
 * A group box of radio buttons whose button ids are the item indices, so the index and the text of
 * an item are the same choice. OnClick is called only from idClicked, which user clicks raise and
 * programmatic SetItemIndex does not.
 */
#include "ui/wizard/dest/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace quarlen {

TRadioGroup::TRadioGroup(const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(parent), items_(items), buttons_(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        // Items fill the grid row by row: with 2 columns, item 3 goes to row 1, column 1. The
        // columns argument must be above zero.
        layout->addWidget(button, i / columns, i % columns);
    }
    connect(buttons_, &QButtonGroup::idClicked, this, [this] {
        if (OnClick) OnClick();
    });
}

int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    // An index that is out of range, -1 included, finds no button and falls through to clear every
    // button.
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // A group whose buttons are exclusive cannot uncheck its last checked button.
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) button->setChecked(false);
    buttons_->setExclusive(true);
}

QString TRadioGroup::Text() const {
    const int index = ItemIndex();
    // The index is a button id, and ids equal item indices, so it indexes items_ directly.
    return index < 0 ? QString() : items_[index];
}

void TRadioGroup::SetText(const QString& text) {
    // indexOf gives -1 for a text that is not an item, which clears the choice.
    SetItemIndex(static_cast<int>(items_.indexOf(text)));
}

}  // namespace quarlen
