// What the two object trees of the main window share: nodes with their
// level and image, the browser's own items in front of the wizard entries
// of the tree's popup menu (added once), filling under the hourglass, the
// selected object, and the request to view an object's data.
#pragma once

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

namespace quarlen {

class TObjectBrowser : public QObject {
public:
    // The image index of a node, kept in its first column under this role.
    static constexpr int kImageRole = Qt::UserRole + 1;

    TObjectBrowser(QTreeWidget& tree, QMenu& popup);

    // Raised by a double-click and by the view item: the main window shows the data.
    std::function<void()> OnViewData;
    QTreeWidget& Tree() const { return tree_; }
    QMenu& Popup() const { return popup_; }
    // The browser's popup item of that caption; null when it has none.
    QAction* MenuItem(const QString& caption) const;

protected:
    // Adds the item once, before the entries the menu held at creation.
    QAction* AddMenuItem(const QString& caption, const QString& hint,
                         const std::function<void()>& action);
    void SetMenuItemsEnabled(bool enabled);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, int image,
                             bool hasChildren = false);
    // The children of the node become the names, each with the image.
    static void ReplaceChildren(QTreeWidgetItem& node, const std::vector<std::string>& names,
                                int image);
    // The text of the selected node when it is at level 2 below the node; empty otherwise.
    std::string SelectedChildOf(const QTreeWidgetItem* node) const;
    static int Level(const QTreeWidgetItem* item);
    // Runs fill with the hourglass; then the root is expanded and the tree scrolled to the top.
    void FillShown(const std::function<void()>& fill);
    void Clear();

    virtual void SelectionChanged() = 0;

private:
    QTreeWidget& tree_;
    QMenu& popup_;
    QAction* firstForeignItem_;
    std::vector<QAction*> items_;
};

// The database images: database, tables folder, views folder, table, view.
const std::vector<QIcon>& DatabaseImages();

}  // namespace quarlen
