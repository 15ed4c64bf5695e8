/*
 * Serves as the shared base of the object trees. It attaches to a tree and its popup menu, opens
 * the popup where the user right-clicks, and routes selection changes to the subclass's
 * SelectionChanged and double-clicks to OnViewData, each through RunReported. Subclasses add popup
 * items with AddMenuItem, which places them ahead of the entries the menu held when the browser
 * was made. They build nodes with AddNode and ReplaceChildren and refill under a wait cursor with
 * FillShown. Each node keeps its image index under kImageRole, and DatabaseImages maps that index
 * to a style icon.
 */
#include "ui/main/object_browser.h"

#include <QApplication>
#include <QStyle>

#include "ui/logon_form.h"

namespace quarlen {

TObjectBrowser::TObjectBrowser(QTreeWidget& tree, QMenu& popup)
    : QObject(&tree), tree_(tree), popup_(popup) {
    // The menu's first existing entry is remembered so later items go in front of it; with an
    // empty menu it is null, and insertAction then appends.
    firstForeignItem_ = popup_.actions().isEmpty() ? nullptr : popup_.actions().front();
    tree_.setHeaderHidden(true);
    tree_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { popup_.popup(tree_.viewport()->mapToGlobal(point)); });
    connect(&tree_, &QTreeWidget::currentItemChanged, this,
            [this] { RunReported([this] { SelectionChanged(); }); });
    connect(&tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OnViewData) RunReported(OnViewData);
    });
}

QAction* TObjectBrowser::MenuItem(const QString& caption) const {
    // Only the browser's own items are searched, and the first one whose caption matches is
    // answered.
    for (QAction* item : items_)
        if (item->text() == caption) return item;
    return nullptr;
}

QAction* TObjectBrowser::AddMenuItem(const QString& caption, const QString& hint,
                                     const std::function<void()>& action) {
    auto* item = new QAction(caption, &popup_);
    item->setStatusTip(hint);
    item->setToolTip(hint);
    // The callback is captured by value, so it outlives the caller's argument.
    connect(item, &QAction::triggered, this, [action] { RunReported(action); });
    // Successive items keep the order in which they were added, all ahead of the foreign entries;
    // the Mongo view, for example, gets Refresh, Drop Collection and View Collection in that
    // order.
    popup_.insertAction(firstForeignItem_, item);
    items_.push_back(item);
    return item;
}

void TObjectBrowser::SetMenuItemsEnabled(bool enabled) {
    for (QAction* item : items_) item->setEnabled(enabled);
}

QTreeWidgetItem* TObjectBrowser::AddNode(QTreeWidgetItem* parent, const QString& text, int image,
                                         bool hasChildren) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree_);
    node->setText(0, text);
    node->setData(0, kImageRole, image);
    // at() throws for an image index outside 0 to 4.
    node->setIcon(0, DatabaseImages().at(image));
    if (hasChildren) node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return node;
}

void TObjectBrowser::ReplaceChildren(QTreeWidgetItem& node, const std::vector<std::string>& names,
                                     int image) {
    // takeChildren detaches the old children and qDeleteAll frees them, including a selected one,
    // so the current item can change here.
    qDeleteAll(node.takeChildren());
    for (const std::string& name : names) {
        auto* child = new QTreeWidgetItem(&node);
        child->setText(0, QString::fromStdString(name));
        child->setData(0, kImageRole, image);
        child->setIcon(0, DatabaseImages().at(image));
    }
}

int TObjectBrowser::Level(const QTreeWidgetItem* item) {
    int level = 0;
    // A root counts as level 0, so a collection under Collections under the database root is at
    // level 2.
    for (; item && item->parent(); item = item->parent()) ++level;
    return level;
}

std::string TObjectBrowser::SelectedChildOf(const QTreeWidgetItem* node) const {
    const QTreeWidgetItem* selected = tree_.currentItem();
    // Only a level-2 node qualifies, and when a node is given the selection's parent must be that
    // node; a null node accepts any level-2 node.
    if (!selected || Level(selected) != 2) return {};
    if (node && selected->parent() != node) return {};
    return selected->text(0).toStdString();
}

void TObjectBrowser::FillShown(const std::function<void()>& fill) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        fill();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    if (QTreeWidgetItem* root = tree_.topLevelItem(0)) root->setExpanded(true);
    QApplication::restoreOverrideCursor();
    tree_.scrollToTop();
}

void TObjectBrowser::Clear() { tree_.clear(); }

const std::vector<QIcon>& DatabaseImages() {
    // The icons are built once, on the first call, which needs the application's style to exist;
    // their order gives the image indices 0 to 4.
    static const std::vector<QIcon> images = [] {
        QStyle* style = QApplication::style();
        return std::vector<QIcon>{
            style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_DirIcon),
            style->standardIcon(QStyle::SP_DirLinkIcon), style->standardIcon(QStyle::SP_FileIcon),
            style->standardIcon(QStyle::SP_FileLinkIcon)};
    }();
    return images;
}

}  // namespace quarlen
