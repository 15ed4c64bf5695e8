// The child windows of the main window and their tabs: every child window
// opens maximised in the window area, and one tab of the tab bar above it
// stands for it. Closing, renaming and choosing a tab act on
// its window; closing a window removes its tab and shows a neighbour.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <functional>

namespace quarlen {

// "Rename Tab Name": the current name and an edit prefilled with it.
class TTabRenameDlg : public QDialog {
public:
    explicit TTabRenameDlg(QWidget* parent = nullptr);
    // Shows the dialog modally; on "OK" answers the name as typed, else nothing.
    bool Ask(const QString& current, QString& newName);
    // Shows the current name and puts it into the edit.
    void Prefill(const QString& current);
    QLineEdit& NewNameEdit() const { return *edtNewName_; }

private:
    QLabel* lblCurrentName_;
    QLineEdit* edtNewName_;
};

class TMDIPager : public QObject {
public:
    // The tab bar stands above the area; both belong to the main window.
    TMDIPager(QMdiArea& area, QTabBar& tabs);

    // Creates the window with make (in a sub-window of the area), maximises
    // it and adds its tab. A failure to create it is shown in the
    // "System Error" box and answers null; no tab is added then.
    QWidget* OpenChild(const std::function<QWidget*()>& make, const QString& caption);
    // Activates the tab of the index and brings its window to the front.
    void ShowPage(int index);
    int PageCount() const { return tabs_.count(); }
    // Closes every child window, last to first.
    void CloseAllPages();
    // The child window of the tab; null for an index out of range.
    QWidget* Page(int index) const;
    QMenu& TabMenu() const { return *tabMenu_; }
    TTabRenameDlg& RenameDialog() const { return *renameDlg_; }
    // The tab under the point becomes the one the popup items act on.
    void TabContextPopup(const QPoint& point);
    void CloseRemembered();
    void RenameRemembered();

    static QString FormCreateErrorText();

private:
    friend class TMDIChildFrame;
    QMdiSubWindow* SubWindowOfTab(int index) const;
    int TabOf(const QMdiSubWindow* window) const;
    // After the area let the window go: its tab goes, a neighbour comes to the front.
    void ChildClosed(QMdiSubWindow* window);
    void TabChanged(int index);
    void SubWindowActivated(QMdiSubWindow* window);

    QMdiArea& area_;
    QTabBar& tabs_;
    QMenu* tabMenu_;
    TTabRenameDlg* renameDlg_;
    int popupIndex_ = -1;
};

}  // namespace quarlen
